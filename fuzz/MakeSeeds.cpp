// Writes seed files with our own writers: peak files, seek maps, sound groups
// with the "sndc" list of a sound, "smap" maps, registry files, ".aum" clip
// art and an ini file. Usage: fuzz_make_seeds OUTDIR SOUND.wav PICTURE.png PICTURE.jpg
#include "FuzzSupport.h"

#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "imagetools/ClipArt.h"
#include "platform/registry.h"
#include "tonehub/sounds/CMap.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/CSeekMap.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/sounds/NewPeaks.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Writes bytes with a leading kind byte (the targets that read several kinds pick by it).
void writeSeed(const fs::path& path, int kind, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    if (kind >= 0)
        out.put(static_cast<char>(kind));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string memBytes(CMemObj* mem)
{
    std::string out(static_cast<size_t>(mem->Size()), '\0');
    mem->Seek(0, 0);
    mem->Read(out.data(), static_cast<int>(out.size()));
    return out;
}

template <typename Save>
std::string riffBytes(DWORD form, Save save)
{
    auto* mem = new CMemObj();
    mem->Create();
    {
        CRIFF riff;
        if (riff.Create(mem, form) != 0)
        {
            save(riff);
            riff.Close();
        }
    }
    std::string bytes = memBytes(mem);
    DeleteRefObject(&mem);
    return bytes;
}
}

int main(int argc, char** argv)
{
    if (argc < 5)
    {
        std::fprintf(stderr, "usage: %s OUTDIR SOUND.wav PICTURE.png PICTURE.jpg\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    const std::string wav = argv[2];
    fuzz::StartSoundEngine();

    // Peak file and seek map.
    {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = 44100;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = 44100 * 4;
        std::vector<short> frames(2 * 4096);
        for (size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<short>((i * 977) % 60000 - 30000);
        const std::string peakPath = fuzz::Scratch() + "/seed.mpk";
        NewPeaks peaks;
        if (peaks.CreatePeakFile(peakPath.c_str(), format))
        {
            peaks.WritePeakData(frames.data(), static_cast<DWORD>(frames.size() * sizeof(short)));
            peaks.FinishPeakFile();
            writeSeed(out / "sidecar_files" / "peaks", 0, readFile(peakPath));
        }
        CSeekMap* map = new CSeekMap();
        for (DWORD i = 0; i < 20; ++i)
            map->AddEntry(i * 417, i * 1152);
        const std::string seekPath = fuzz::Scratch() + "/seed.isk";
        if (map->SaveMapFile(seekPath.c_str()))
            writeSeed(out / "sidecar_files" / "seekmap", 1, readFile(seekPath));
        CSeekMap::Release(map);
    }

    // A sound in a group, the sound's own "sndc" list and an "smap" map.
    {
        auto* sound = new CPCMSound();
        if (sound->EasyLoad(wav.c_str(), 0, 0) != 0)
        {
            writeSeed(out / "sound_lists" / "sndc", 1,
                      riffBytes(MakeChunkID('t', 'e', 's', 't'), [&](CRIFF& riff) { sound->Save(&riff, 0); }));
            CSoundGroup group;
            group.AddSubAtom(sound, 0.0, 0, 1);
            writeSeed(out / "sound_lists" / "group", 0,
                      riffBytes(MakeChunkID('t', 'e', 's', 't'), [&](CRIFF& riff) { group.Save(&riff, 0); }));
        }
        else
        {
            delete sound;
        }
        CMap map;
        map.SetDefaultMap(10000, 0);
        map.AddSimpleEvent(0, 2500, 0.5);
        map.AddSimpleEvent(1, 5000, -0.25);
        writeSeed(out / "sound_lists" / "smap", 2,
                  riffBytes(MakeChunkID('t', 'e', 's', 't'), [&](CRIFF& riff) { map.WriteMap(&riff); }));
    }

    // Clip art wrapping a PNG and a JPEG.
    for (const char* picture : {argv[3], argv[4]})
    {
        const fs::path source = fuzz::Scratch() + "/art" + fs::path(picture).extension().string();
        fs::copy_file(picture, source, fs::copy_options::overwrite_existing);
        if (SaveAsOrvendaleImage(source.c_str(), "seed", 0x5A) == kSaveOrvendaleOK)
        {
            fs::path wrapped = source;
            wrapped.replace_extension(".aum");
            writeSeed(out / "image_aum" / ("art" + source.extension().string()), -1, readFile(wrapped));
        }
    }

    // A registry file with keys and values of every type.
    {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Seed\\Sub Key", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr) == ERROR_SUCCESS)
        {
            const char text[] = "C:\\Music\\song 1.wav";
            const BYTE dword[4] = {0x78, 0x56, 0x34, 0x12};
            const BYTE binary[6] = {0, 1, 2, 0xFF, '%', '\n'};
            RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
            RegSetValueExA(key, "Count", 0, REG_DWORD, dword, sizeof(dword));
            RegSetValueExA(key, "Blob", 0, REG_BINARY, binary, sizeof(binary));
            RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("default"), 8);
            RegCloseKey(key);
            writeSeed(out / "registry" / "hive", -1, readFile(pv::RegistryHiveFile(HKEY_CURRENT_USER)));
        }
    }

    // The recent project and template lists, as the program keeps them, of
    // files every machine has; and the crash records it writes.
    {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvendale\\Palaveen10", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr) == ERROR_SUCCESS)
        {
            const char* values[][2] = {
                {"mru.1", "/etc/passwd"},          {"mru-last-length.1", "61234"},
                {"mru-last-time.1", "133000000000000000"}, {"mru.2", "/bin/sh"},
                {"mru-last-length.2", "0"},          {"mru.3", "/no/such/project.pvp"},
                {"temp-mru.1", "/etc/hostname"},     {"temp-mru-last-time.1", "1"},
            };
            for (const auto& v : values)
                RegSetValueExA(key, v[0], 0, REG_SZ, reinterpret_cast<const BYTE*>(v[1]),
                               static_cast<DWORD>(std::strlen(v[1]) + 1));
            RegCloseKey(key);
            writeSeed(out / "startup_records" / "recent", 1, readFile(pv::RegistryHiveFile(HKEY_CURRENT_USER)));
        }
        writeSeed(out / "startup_records" / "running", 0, "crashed = 1\r\nbacked up logs = 0\r\n");
        writeSeed(out / "startup_records" / "clean", 0, "crashed = 0\r\nbacked up logs = 1\r\n");
    }
    return 0;
}
