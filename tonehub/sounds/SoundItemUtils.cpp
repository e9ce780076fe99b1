#include "tonehub/sounds/SoundItemUtils.h"

#include "fileutil/CFileObj.h"
#include "fileutil/PathHelpers.h"
#include "platform/lasterror.h"
#include "platform/text.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/SoundMixerLinks.h"
#include "tonehub/sounds/SoundTypes.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace
{
std::mutex gNameMutex;
int gNameCounter = 1;
std::string gNamePrefix;

constexpr DWORD kFmtID = MakeChunkID('f', 'm', 't', ' ');
// Largest "fmt " chunk read; real ones are a few dozen bytes.
constexpr DWORD kMaxFmtChunk = 65536;

int waveVerdict(CFileObj* file, _formatSupportedInfo* info)
{
    CRIFF riff;
    _chunkInfo header;
    if (riff.Open(file, &header) == 0)
        return 0;
    if (info != nullptr)
        info->verdict = 1;
    if (riff.SeekToChunk(kFmtID, 0, 0) == 0)
    {
        SetLastError(SND_RIFF_NO_FMT_CHUNK);
        return 0;
    }
    if (info != nullptr)
        info->riffHeader = header;
    _chunkInfo master;
    _subChunk current;
    riff.GetCurrentChunkInfo(&master, &current);
    if (current.chunkSize > kMaxFmtChunk)
    {
        SetLastError(SND_RIFF_FMT_SHORT);
        return 0;
    }
    std::vector<BYTE> bytes(current.chunkSize < 18 ? 18 : current.chunkSize, 0);
    const int got = riff.ReadCurrentSubChunk(bytes.data(), static_cast<int>(current.chunkSize));
    if (got < static_cast<int>(current.chunkSize) || current.chunkSize < 16)
    {
        SetLastError(SND_RIFF_FMT_SHORT);
        return 0;
    }
    auto* format = reinterpret_cast<WAVEFORMATEX*>(bytes.data());
    if (current.chunkSize < 18)
        format->cbSize = 0;
    if (info != nullptr)
        info->format = *format;
    const WORD tag = format->wFormatTag;
    if (tag == WAVE_FORMAT_PCM || tag == WAVE_FORMAT_IEEE_FLOAT || !SoundEngineStarted())
        return 1;
    if (info != nullptr)
        info->compressed = 1;
    if (tag == WAVE_FORMAT_MPEGLAYER3 || tag == WAVE_FORMAT_WMAUDIO2 || tag == WAVE_FORMAT_WMAUDIO3 || tag == 9 ||
        tag == WAVE_FORMAT_FLAC_TAG)
    {
        if (info != nullptr)
            info->decodable = 1;
        return 1;
    }
    // The extra bytes must really follow the header before a decoder copies them.
    if (sizeof(WAVEFORMATEX) + format->cbSize > bytes.size())
        format->cbSize = static_cast<WORD>(bytes.size() - sizeof(WAVEFORMATEX));
    ACMObject decoder(format, 1);
    const int installed = decoder.ACMDriverInstalled();
    if (info != nullptr)
        info->driverInstalled = installed;
    if (installed == 0)
        return 0;
    const int suggested = decoder.SuggestPCMFormat();
    if (suggested != 0 && info != nullptr)
        info->decodable = 1;
    return suggested != 0 ? 1 : 0;
}
}

void GenerateUniqueName(char* out, LONG length)
{
    if (out == nullptr)
        return;
    std::lock_guard<std::mutex> guard(gNameMutex);
    const size_t size = length > 0 ? static_cast<size_t>(length) : 1024;
    std::snprintf(out, size < 1024 ? size : 1024, "%s%d", gNamePrefix.c_str(), gNameCounter);
    ++gNameCounter;
}

void SetNewNamePrefix(const char* prefix)
{
    std::lock_guard<std::mutex> guard(gNameMutex);
    gNamePrefix = prefix != nullptr ? std::string(prefix, strnlen(prefix, 2047)) : std::string();
}

void GetCurrentTimeString(char* out)
{
    if (out == nullptr)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::snprintf(text, sizeof(text), "%02d/%02d/%02d  %02d:%02d:%02d", (local.tm_mon + 1) % 100,
                  local.tm_mday % 100, local.tm_year % 100, local.tm_hour % 100, local.tm_min % 100,
                  local.tm_sec % 100);
    std::memcpy(out, text, 18);
    out[18] = 0;
}

void GetFileName(const char* path, char* out)
{
    if (path == nullptr || out == nullptr)
        return;
    const size_t length = std::strlen(path);
    if (length < 2)
        return;
    for (size_t i = length - 1; i >= 1; --i)
    {
        if (path[i] == '\\' || path[i] == '/')
        {
            std::strcpy(out, path + i + 1);
            return;
        }
    }
}

int FileFormatSupported(const char* path, _formatSupportedInfo* info)
{
    if (path == nullptr)
        return 0;
    static const char* const kDirect[] = {"mp3", "mp2", "mp1", "wma", "ogg", "aif", "aiff", "flac"};
    for (const char* extension : kDirect)
        if (HasFileExtension(path, extension) != 0)
            return 1;
    if (HasFileExtension(path, "wav") == 0)
        return 0;
    auto* file = new (std::nothrow) CFileObj();
    if (file == nullptr || file->Open(path, 0, 0) == 0)
    {
        if (file != nullptr)
            DeleteRefObject(&file);
        return 0;
    }
    const int verdict = waveVerdict(file, info);
    if (info != nullptr)
        info->verdict = verdict;
    file->Close();
    DeleteRefObject(&file);
    return 1;
}
