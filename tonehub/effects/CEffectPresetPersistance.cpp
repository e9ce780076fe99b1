#include "tonehub/effects/CEffectPresetPersistance.h"

#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/EffectsFactory.h"
#include "utilities/CSmartLock.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

namespace fs = std::filesystem;

namespace
{
constexpr size_t kPathLimit = 1039;

void copyPath(char* out, const std::string& path)
{
    std::snprintf(out, kPathLimit + 1, "%s", path.c_str());
}

std::string trim(const std::string& s)
{
    const size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    const size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// A name usable as one path element: separators and the characters Windows
// refuses become '_', and names made only of dots cannot climb folders.
std::string validFileName(const std::string& name)
{
    std::string out;
    for (char c : name)
        out += (std::strchr("/\\:*?\"<>|", c) != nullptr || static_cast<unsigned char>(c) < 32) ? '_' : c;
    if (out.find_first_not_of('.') == std::string::npos)
        out = std::string(out.size(), '_');
    return out;
}

bool endsWithNoCase(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && strcasecmp(s.c_str() + s.size() - tail.size(), tail.c_str()) == 0;
}
} // namespace

void CEffectPresetPersistance::FormatGUID(const GUID& g, char* out, int size)
{
    std::snprintf(out, static_cast<size_t>(size), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3],
                  g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
}

CEffectPresetPersistance::CEffectPresetPersistance(CAudioEffect* effect, float version)
    : mEffect(effect), mVersion(version)
{
    GenerateUserPresetPaths();
}

CEffectPresetPersistance::~CEffectPresetPersistance() = default;

bool CEffectPresetPersistance::GenerateUserPresetPaths()
{
    mV1Path[0] = 0;
    mV2Path[0] = 0;
    if (mEffect == nullptr)
        return false;
    const GUID guid = mEffect->GetEffectGUID();
    if (IsNullGUID(guid))
        return false;
    char text[40];
    FormatGUID(guid, text, sizeof(text));
    char folder[260];
    EffectsFactory::GetInstance()->GetUserPresetPath(folder);
    copyPath(mV1Path, std::string(folder) + text + ".presets");

    // An existing file keeps its name when the effect's name changes: the GUID decides.
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        const fs::path& p = it->path();
        if (strcasecmp(p.extension().string().c_str(), ".presetsv2") == 0 &&
            endsWithNoCase(p.stem().string(), text))
        {
            copyPath(mV2Path, p.string());
            return true;
        }
    }
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    const char* name = mEffect->GetEffectName();
    const std::string trimmed = name ? trim(name) : "";
    if (!trimmed.empty())
        path += validFileName(trimmed) + "_";
    copyPath(mV2Path, path + text + ".presetsv2");
    return true;
}

bool CEffectPresetPersistance::PersistPresets(void* records, int recordSize, int count)
{
    CSmartLock guard(this);
    std::FILE* f = std::fopen(mV1Path, "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(&mVersion, sizeof(float), 1, f) == 1;
    const std::int32_t stored = count;
    ok = ok && std::fwrite(&stored, sizeof(stored), 1, f) == 1;
    if (ok && count > 0 && recordSize > 0 && records)
        ok = std::fwrite(records, static_cast<size_t>(recordSize), static_cast<size_t>(count), f) ==
             static_cast<size_t>(count);
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool CEffectPresetPersistance::ReadPresets(float& version, int& count, unsigned char*& data, int* dataBytes)
{
    CSmartLock guard(this);
    version = 0.0f;
    count = 0;
    data = nullptr;
    if (dataBytes)
        *dataBytes = 0;

    std::string candidates[3] = {mV1Path};
    if (mEffect && !IsNullGUID(mEffect->GetEffectGUID()))
    {
        char text[40];
        FormatGUID(mEffect->GetEffectGUID(), text, sizeof(text));
        char folder[260];
        EffectsFactory::GetInstance()->GetEffectsPath(folder);
        candidates[1] = std::string(folder) + text + ".presets";
        EffectsFactory::GetInstance()->GetFactoryPresetPath(folder);
        candidates[2] = std::string(folder) + text + ".presets";
    }
    std::FILE* f = nullptr;
    for (const std::string& path : candidates)
        if (!path.empty() && (f = std::fopen(path.c_str(), "rb")) != nullptr)
            break;
    if (f == nullptr)
        return true; // no file is an empty list

    bool ok = std::fread(&version, sizeof(float), 1, f) == 1;
    std::int32_t stored = 0;
    ok = ok && std::fread(&stored, sizeof(stored), 1, f) == 1;
    long size = -1;
    if (ok && std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    // A file shorter than its header is damaged; so is an unknown size.
    if (!ok || size < 8 || size == 0xFFFFFFFFL)
        ok = false;
    else if (size > 8)
    {
        const size_t bytes = static_cast<size_t>(size - 8);
        auto* block = static_cast<unsigned char*>(std::malloc(bytes));
        if (block && std::fseek(f, 8, SEEK_SET) == 0 && std::fread(block, 1, bytes, f) == bytes)
        {
            data = block;
            if (dataBytes)
                *dataBytes = static_cast<int>(bytes);
        }
        else
            std::free(block);
    }
    std::fclose(f);
    if (ok)
    {
        // No more records than bytes, whatever the header says.
        const int held = data && dataBytes ? *dataBytes : (data ? static_cast<int>(size - 8) : 0);
        count = stored < 0 ? 0 : (stored > held ? held : stored);
    }
    return ok;
}

void CEffectPresetPersistance::DeleteMemory(void* data)
{
    std::free(data);
}

void CEffectPresetPersistance::DeletePresetsFile()
{
    CSmartLock guard(this);
    std::error_code ec;
    fs::remove(mV1Path, ec);
    fs::remove(mV2Path, ec);
}

char* CEffectPresetPersistance::GetUserPresetDirectory()
{
    EffectsFactory::GetInstance()->GetUserPresetPath(mDirectory);
    return mDirectory;
}

char* CEffectPresetPersistance::GetFactoryPresetDirectory()
{
    EffectsFactory::GetInstance()->GetFactoryPresetPath(mDirectory);
    return mDirectory;
}

char* CEffectPresetPersistance::GetPresetDirectory()
{
    EffectsFactory::GetInstance()->GetEffectsPath(mDirectory);
    return mDirectory;
}

char* CEffectPresetPersistance::GetPalaveen6Directory()
{
    return EffectsFactory::GetInstance()->GetPalaveen6Path();
}
