// Damaged and hostile sound files: each is refused with its code, or loads
// and plays without reading outside what it holds (run under the sanitizers).
#include "sounds/SoundTestSupport.h"

#include "fileutil/CFileObj.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/CInitialLoad.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/SoundTypes.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace soundtest;

namespace
{
std::string fmtWithExtra(WORD tag, WORD channels, DWORD rate, DWORD perSecond, WORD align, WORD bits,
                         const std::string& extra, WORD claimedExtra)
{
    std::string s;
    Put16(s, tag);
    Put16(s, channels);
    Put32(s, rate);
    Put32(s, perSecond);
    Put16(s, align);
    Put16(s, bits);
    Put16(s, claimedExtra);
    return s + extra;
}

std::string samples(size_t bytes)
{
    std::string s(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i)
        s[i] = static_cast<char>((i * 37) & 0xFF);
    return s;
}

struct Case
{
    const char* name;
    std::string bytes;
    DWORD code; // 0: the file loads
};

class HostileFiles : public ::testing::Test
{
protected:
    SoundEngineFixture engine;

    std::string write(const std::string& name, const std::string& bytes)
    {
        const std::string path = engine.file(name);
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
};
}

TEST_F(HostileFiles, RefusedWithTheirCodesOrPlayedSafely)
{
    const std::string pcm = PcmFmt(1, 2, 44100, 16);
    std::string truncated = WaveFile(pcm, {{"data", samples(4000)}});
    truncated.resize(30);
    std::string hugeFmt = "RIFF";
    Put32(hugeFmt, 100);
    hugeFmt += "WAVEfmt ";
    Put32(hugeFmt, 0xFFFFFF00u);
    hugeFmt += pcm;

    const std::vector<Case> cases = {
        {"truncated.wav", truncated, SND_RIFF_FMT_SHORT},
        {"hugefmt.wav", hugeFmt, SND_RIFF_FMT_SHORT},
        {"shortfmt.wav", WaveFile(pcm.substr(0, 10), {{"data", samples(400)}}), SND_RIFF_FMT_SHORT},
        {"nofmt.wav", std::string("RIFF\x0c\0\0\0WAVEdata\0\0\0\0", 20), SND_RIFF_NO_FMT_CHUNK},
        {"nodata.wav", WaveFile(pcm, {{"LIST", "INFOabcd"}}), SND_RIFF_NO_DATA_CHUNK},
        {"emptydata.wav", WaveFile(pcm, {{"data", ""}}), SND_ERR_EMPTY_DATA},
        {"zerorate.wav", WaveFile(PcmFmt(1, 2, 0, 16), {{"data", samples(400)}}), SND_ERR_UNSUPPORTED_PCM},
        {"hugerate.wav", WaveFile(PcmFmt(1, 2, 0xFFFFFFFFu, 16), {{"data", samples(400)}}), SND_ERR_UNSUPPORTED_PCM},
        {"manychannels.wav", WaveFile(PcmFmt(1, 65535, 44100, 16), {{"data", samples(400)}}),
         SND_ERR_UNSUPPORTED_PCM},
        {"zerochannels.wav", WaveFile(PcmFmt(1, 0, 44100, 16), {{"data", samples(400)}}), SND_ERR_UNSUPPORTED_PCM},
        {"12bit.wav", WaveFile(PcmFmt(1, 1, 44100, 12), {{"data", samples(400)}}), SND_ERR_UNSUPPORTED_PCM},
        {"zeroalign-adpcm.wav",
         WaveFile(fmtWithExtra(0x11, 1, 22050, 11100, 0, 4, std::string("\xf9\x01", 2), 2), {{"data", samples(4000)}}),
         SND_ERR_UNSUPPORTED_PCM},
        {"zerorate-adpcm.wav",
         WaveFile(fmtWithExtra(0x11, 1, 0, 0, 512, 4, std::string("\xf9\x03", 2), 2), {{"data", samples(4000)}}),
         SND_ERR_UNSUPPORTED_PCM},
        {"unknowncodec.wav", WaveFile(fmtWithExtra(0x7777, 2, 44100, 1000, 4, 16, "", 0), {{"data", samples(400)}}),
         SND_ERR_UNSUPPORTED_PCM},
        {"extensible-short.wav", WaveFile(fmtWithExtra(0xFFFE, 2, 44100, 176400, 4, 16, "", 0), {{"data", samples(400)}}),
         0xFFFFFFFF},
        // Loads: the extra size claims more than the chunk holds; the data is noise.
        {"adpcm-overclaim.wav",
         WaveFile(fmtWithExtra(0x11, 1, 22050, 11100, 256, 4, std::string("\xf9\x01", 2), 60000),
                  {{"data", samples(256 * 7 + 100)}}),
         0},
        {"adpcm-noise.wav",
         WaveFile(fmtWithExtra(0x02, 2, 22050, 22311, 1024, 4, samples(32), 32), {{"data", samples(5000)}}), 0},
        {"mulaw-odd.wav", WaveFile(fmtWithExtra(0x07, 2, 8000, 16000, 2, 8, "", 0), {{"data", samples(1001)}}), 0},
        {"riffsize-huge.wav", WaveFile(pcm, {{"data", samples(4000)}}, 0x7FFFFFFF), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.bytes);
        CFileObj* file = new CFileObj();
        ASSERT_EQ(file->Open(path.c_str(), 0, 0), 1);
        {
            CInitialLoad loader;
            const int result = loader.DoInitialLoad(file, 0, 1, 1, 1, 1, nullptr, nullptr, 0, 0);
            if (c.code == 0)
            {
                EXPECT_EQ(result, 1) << std::hex << GetLastError();
            }
            else
            {
                EXPECT_EQ(result, 0);
                if (c.code != 0xFFFFFFFF)
                {
                    EXPECT_EQ(GetLastError(), c.code) << std::hex << GetLastError();
                }
            }
        }
        DeleteRefObject(&file);

        CPCMSound sound;
        const int loaded = sound.EasyLoad(path.c_str(), 0, 0);
        EXPECT_EQ(loaded != 0, c.code == 0);
        if (loaded != 0)
            PlayWhole(sound);
    }
}

TEST_F(HostileFiles, DamagedAiffHeaders)
{
    auto be32 = [](std::string& s, std::uint32_t v) {
        for (int i = 3; i >= 0; --i)
            s += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto aiff = [&](WORD channels, std::uint32_t frames, WORD bits, const std::string& rate, std::uint32_t ssndSize,
                    size_t dataBytes) {
        std::string comm;
        comm += static_cast<char>(channels >> 8);
        comm += static_cast<char>(channels & 0xFF);
        be32(comm, frames);
        comm += static_cast<char>(bits >> 8);
        comm += static_cast<char>(bits & 0xFF);
        comm += rate;
        std::string body = "AIFFCOMM";
        be32(body, 18);
        body += comm;
        body += "SSND";
        be32(body, ssndSize);
        be32(body, 0);
        be32(body, 0);
        body += samples(dataBytes);
        std::string file = "FORM";
        be32(file, static_cast<std::uint32_t>(body.size()));
        return file + body;
    };
    const std::string rate44100("\x40\x0E\xAC\x44\0\0\0\0\0\0", 10);
    const std::string rateZero(10, '\0');
    struct AiffCase
    {
        const char* name;
        std::string bytes;
        bool loads;
    };
    const AiffCase cases[] = {
        {"ok.aiff", aiff(2, 1000, 16, rate44100, 8 + 4000, 4000), true},
        {"frames-past-end.aiff", aiff(2, 0x7FFFFFFF, 16, rate44100, 8 + 4000, 4000), true},
        {"zero-channels.aiff", aiff(0, 1000, 16, rate44100, 8 + 4000, 4000), false},
        {"six-channels.aiff", aiff(6, 1000, 16, rate44100, 8 + 4000, 4000), false},
        // A rate below 2 reads as 1 Hz.
        {"zero-rate.aiff", aiff(2, 1000, 16, rateZero, 8 + 4000, 4000), true},
        {"no-ssnd.aiff", aiff(2, 1000, 16, rate44100, 8, 0).substr(0, 38), false},
        {"huge-bits.aiff", aiff(2, 1000, 4000, rate44100, 8 + 4000, 4000), false},
    };
    for (const AiffCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.name, c.bytes);
        CPCMSound sound;
        const int loaded = sound.EasyLoad(path.c_str(), 0, 0);
        EXPECT_EQ(loaded != 0, c.loads);
        if (loaded != 0)
        {
            EXPECT_EQ(PlayWhole(sound).size(), 4000u);
        }
    }
}
