// The render worker: file naming, block sizes, per-track splits, target
// formats checked with real tools, write failures and the mixer's settings.
#include "RecordingTestSupport.h"
#include "TestEnv.h"
#include "mixer/MixPassSupport.h"

#include "fileutil/CRegKey.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CRenderWorker.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/CConv2WaveFile.h"
#include "tonehub/sounds/ConverterAvailability.h"
#include "tonehub/sounds/CSoundGroup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using rectest::FillingWaveWriter;
using rectest::Pcm16;

// A worker whose "mixer" is a 1 kHz sine at half scale in the target format, in the blocks it is asked for.
class SineRenderWorker : public CRenderWorker
{
public:
    int blockBytes = 0;
    int mixerRateDuringRender = 0;

protected:
    int RenderThroughMixer(tWAVEFORMATEX* format, double endTime, LONG bytesPerBuffer, double startTime) override
    {
        blockBytes = bytesPerBuffer;
        mixerRateDuringRender = static_cast<int>(mMixer->GetFormat().nSamplesPerSec);
        const int channels = format->nChannels;
        const int frames = bytesPerBuffer / format->nBlockAlign;
        std::vector<std::int16_t> block(static_cast<size_t>(frames * channels));
        long frame = static_cast<long>(startTime * 0.001 * format->nSamplesPerSec);
        const long last = static_cast<long>(endTime * 0.001 * format->nSamplesPerSec);
        while (frame < last)
        {
            for (int i = 0; i < frames; ++i, ++frame)
                for (int c = 0; c < channels; ++c)
                    block[static_cast<size_t>(i * channels + c)] = static_cast<std::int16_t>(
                        16383.0 * std::sin(2.0 * M_PI * 1000.0 * frame / format->nSamplesPerSec));
            LONG length = bytesPerBuffer;
            if (MixCallback(reinterpret_cast<char*>(block.data()), length) != DATAWRITE_Continue)
                break;
        }
        return 1;
    }
};

// Renders into a writer whose disk fills after 250 ms of 16-bit stereo at 44100 Hz.
class FillingRenderWorker : public SineRenderWorker
{
protected:
    int RenderThroughMixer(tWAVEFORMATEX* format, double endTime, LONG bytesPerBuffer, double startTime) override
    {
        Lock();
        const std::string path = mWriter->FilePath();
        mWriter->Close();
        DeleteRefObject(&mWriter);
        auto* filling = new FillingWaveWriter(11025 * 4);
        tWAVEFORMATEX input = mFormat->wfx;
        filling->Create(path.c_str(), mFormat, &input, nullptr);
        mWriter = filling;
        Unlock();
        return SineRenderWorker::RenderThroughMixer(format, endTime, bytesPerBuffer, startTime);
    }
};

class RenderWorker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        strings = dir.file("strings.ini");
        std::ofstream(strings) << "RW_UnknownAlbum = Unknown Album\nRW_ErrFile = Cannot create %s\n"
                                  "RW_Creating = Creating\n";
        SetEngineStringFilePath(strings.c_str());
        setup.bufferCount = 4;
        setup.bufferSize = 512 * 4;
        setup.format = Pcm16(2, 48000);
        mixer = std::make_unique<CPCMMixer>(&setup);
    }
    void TearDown() override
    {
        mixer.reset();
        SetEngineStringFilePath(nullptr);
    }

    // Renders `ms` of sine into the target; returns Start's answer after the render ended.
    int Render(SineRenderWorker& worker, _tFileConversionTypedef type, int rate, int channels, const std::string& path,
               CTrackRenderList* tracks = nullptr, int perTrack = 0, double endTime = 1000.0)
    {
        CConv2FileFormat* format = worker.FormatDetails(type);
        format->wfx.nSamplesPerSec = static_cast<DWORD>(rate);
        format->wfx.nChannels = static_cast<WORD>(channels);
        format->wfx.wBitsPerSample = 16;
        format->wfx.nBlockAlign = static_cast<WORD>(2 * channels);
        format->wfx.nAvgBytesPerSec = format->wfx.nBlockAlign * static_cast<DWORD>(rate);
        const int started = worker.Start(perTrack, nullptr, tracks, path.c_str(), mixer.get(), type, format, 1, 1,
                                         perTrack, 1, 1, 0, 0.0, 0, tracks ? -1.0 : endTime);
        while (worker.Working())
            Sleep(5);
        worker.CleanUp();
        return started;
    }

    pvtest::IsolatedHome home;
    pvtest::TempDir dir;
    std::string strings;
    _tInitMixer setup{};
    std::unique_ptr<CPCMMixer> mixer;
};

std::string Trim(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}
} // namespace

TEST_F(RenderWorker, PerTrackFileNames)
{
    struct Case
    {
        const char* artist;
        const char* album;
        int number;
        const char* title;
        int artistInName, artistFolder, albumInName, numberInName;
        _tFileConversionTypedef type;
        const char* expected; // relative to the folder
    };
    const Case cases[] = {
        {"Blue/Green", "Live", 3, "Intro", 1, 1, 1, 1, kConvMp3, "Blue Green - Live/Blue Green - Live - 03. Intro.MP3"},
        {"", "Unknown Album 7", 1, "Song", 1, 1, 0, 0, kConvWav, "Unknown Album 7 - Song.WAV"},
        {"", "Live", 1, "Song", 1, 1, 0, 0, kConvWav, "Song.WAV"},
        {"", "", 0, "  Intro. ", 0, 0, 0, 0, kConvWav, "Intro.WAV"},
        {"Who?", "", 12, "A:B", 1, 0, 0, 1, kConvOgg, "Who  - 12. A B.OGG"},
    };
    SineRenderWorker worker;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        CTrackRenderList list;
        list.AddTrackInfo(0.0, 1000.0, c.title, c.artist, c.album, "", 0, 2024, "", "", c.number);
        char out[1024];
        worker.DetermineFilePath(0, dir.path().c_str(), out, &list, c.type, 1, c.artistInName, c.artistFolder,
                                 c.albumInName, c.numberInName);
        EXPECT_EQ(dir.path() + "/" + c.expected, out);
    }

    // Existing files get "~2", then "~3".
    CTrackRenderList list;
    list.AddTrackInfo(0.0, 1000.0, "Intro", "", "", "", 0, 0, "", "", 1);
    char out[1024];
    std::ofstream(dir.file("Intro.FLAC")) << "x";
    worker.DetermineFilePath(0, dir.path().c_str(), out, &list, kConvFlac, 1, 1, 1, 1, 0);
    EXPECT_EQ(dir.file("Intro~2.FLAC"), out);
    std::ofstream(dir.file("Intro~2.FLAC")) << "x";
    worker.DetermineFilePath(0, dir.path().c_str(), out, &list, kConvFlac, 1, 1, 1, 1, 0);
    EXPECT_EQ(dir.file("Intro~3.FLAC"), out);

    // A long folder drops the artist and album but keeps the number and the title.
    const std::string longFolder = dir.path() + "/" + std::string(200 - dir.path().size() - 1, 'f');
    ASSERT_EQ(0, mkdir(longFolder.c_str(), 0700));
    CTrackRenderList longList;
    longList.AddTrackInfo(0.0, 1.0, "Title", std::string(40, 'a').c_str(), std::string(40, 'b').c_str(), "", 0, 0,
                          "", "", 5);
    worker.DetermineFilePath(0, longFolder.c_str(), out, &longList, kConvWav, 1, 1, 0, 1, 1);
    EXPECT_EQ(longFolder + "/05. Title.WAV", out);
}

TEST_F(RenderWorker, RendersEachAvailableFormat)
{
    struct Case
    {
        _tFileConversionTypedef type;
        const char* name;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {kConvWav, "mix.wav", 44100, 2}, {kConvWav, "low.wav", 22050, 1}, {kConvFlac, "mix.flac", 48000, 2},
        {kConvOgg, "mix.ogg", 44100, 2}, {kConvMp3, "mix.mp3", 44100, 2}, {kConvWma, "mix.wma", 44100, 2},
    };
    if (!pvtest::haveTool("soxi"))
        GTEST_SKIP() << "sox is not installed";
    DetermineConvertersAvailable(kMP3EncoderLame, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.type == kConvWma)
        {
            if (CConv2FileObj* probe = NewCConv2FileObj(c.type, -1))
                DeleteRefObject(&probe);
            else
                continue;
            if (!pvtest::haveTool("ffprobe"))
                continue;
            SineRenderWorker worker;
            const std::string path = dir.file(c.name);
            ASSERT_EQ(1, Render(worker, c.type, c.rate, c.channels, path));
            EXPECT_EQ(RWERR_None, worker.LastError());
            EXPECT_EQ("44100,2", Trim(pvtest::capture("ffprobe -v error -show_entries stream=sample_rate,channels "
                                                      "-of csv=p=0 '" + path + "'")));
            const double seconds = std::stod(Trim(pvtest::capture(
                "ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'")));
            EXPECT_NEAR(1.0, seconds, 0.1);
            continue;
        }
        if (CConv2FileObj* probe = NewCConv2FileObj(c.type, -1))
            DeleteRefObject(&probe);
        else
            continue; // that writer is not built here yet
        SineRenderWorker worker;
        const std::string path = dir.file(c.name);
        ASSERT_EQ(1, Render(worker, c.type, c.rate, c.channels, path));
        EXPECT_EQ(RWERR_None, worker.LastError());
        EXPECT_EQ(std::to_string(c.rate), Trim(pvtest::capture("soxi -r '" + path + "'")));
        EXPECT_EQ(std::to_string(c.channels), Trim(pvtest::capture("soxi -c '" + path + "'")));
        const double seconds = std::stod(Trim(pvtest::capture("soxi -D '" + path + "'")));
        EXPECT_NEAR(1.0, seconds, c.type == kConvMp3 ? 0.06 : 0.001);
        // A half-scale sine peaks near 0.5.
        const std::string stat = pvtest::capture("sox '" + path + "' -n stat 2>&1 | grep 'Maximum amplitude'");
        ASSERT_FALSE(stat.empty());
        EXPECT_NEAR(0.5, std::stod(stat.substr(stat.find(':') + 1)), 0.05);
        if (c.type == kConvFlac && pvtest::haveTool("flac"))
        {
            EXPECT_EQ(0, pvtest::run("flac -t -s '" + path + "'"));
        }
        if (c.type == kConvOgg && pvtest::haveTool("ogginfo"))
        {
            EXPECT_EQ(0, pvtest::run("ogginfo -q '" + path + "' >/dev/null"));
        }
        if (c.type == kConvMp3 && pvtest::haveTool("mpg123"))
        {
            EXPECT_EQ(0, pvtest::run("mpg123 -q -t '" + path + "'"));
        }
    }
}

TEST_F(RenderWorker, BlockSizesFollowTheTargetRate)
{
    struct Case
    {
        int rate;
        int mixerRate;
        int blockFrames;
    };
    const Case cases[] = {{44100, 44100, 441}, {48000, 48000, 480}, {22050, 44100, 441}, {8000, 44100, 80}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        SineRenderWorker worker;
        ASSERT_EQ(1, Render(worker, kConvWav, c.rate, 1, dir.file("b" + std::to_string(c.rate) + ".wav")));
        EXPECT_EQ(c.blockFrames * 2, worker.blockBytes);
        EXPECT_EQ(c.mixerRate, worker.mixerRateDuringRender);
    }
}

TEST_F(RenderWorker, MixerSettingsComeBackAfterTheRender)
{
    const WAVEFORMATEX before = mixer->GetFormat();
    const int bufferBefore = mixer->GetCurrentBufferSize();
    SineRenderWorker worker;
    ASSERT_EQ(1, Render(worker, kConvWav, 22050, 2, dir.file("restore.wav")));
    EXPECT_EQ(44100, worker.mixerRateDuringRender);
    EXPECT_EQ(before.nSamplesPerSec, mixer->GetFormat().nSamplesPerSec);
    EXPECT_EQ(before.nAvgBytesPerSec, mixer->GetFormat().nAvgBytesPerSec);
    EXPECT_EQ(bufferBefore, mixer->GetCurrentBufferSize());
}

TEST_F(RenderWorker, PerTrackModeSplitsAtTheTrackEnds)
{
    if (!pvtest::haveTool("soxi"))
        GTEST_SKIP() << "sox is not installed";
    CTrackRenderList tracks;
    tracks.AddTrackInfo(0.0, 250.0, "One", "Band", "Disc", "", 0, 2020, "", "", 1);
    tracks.AddTrackInfo(250.0, 600.0, "Two", "Band", "Disc", "", 0, 2020, "", "", 2);
    tracks.AddTrackInfo(600.0, 1000.0, "Three", "Band", "Disc", "", 0, 2020, "", "", 3);
    SineRenderWorker worker;
    ASSERT_EQ(1, Render(worker, kConvWav, 44100, 2, dir.file("unused.wav"), &tracks, 1));
    const std::string folder = dir.path() + "/Band - Disc/";
    const char* names[] = {"Band - Disc - 01. One.WAV", "Band - Disc - 02. Two.WAV", "Band - Disc - 03. Three.WAV"};
    const char* frames[] = {"11025", "15435", "17640"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i], Trim(pvtest::capture("soxi -s '" + folder + names[i] + "'"))) << names[i];

    // One target path with several records: one file holding everything.
    SineRenderWorker single;
    ASSERT_EQ(1, Render(single, kConvWav, 44100, 2, dir.file("all.wav"), &tracks, 0));
    EXPECT_EQ("44100", Trim(pvtest::capture("soxi -s '" + dir.file("all.wav") + "'")));
}

TEST_F(RenderWorker, FailuresAreReported)
{
    SineRenderWorker worker;
    EXPECT_EQ(0.0, worker.Progress());
    // A folder that does not exist: the file cannot be created.
    Render(worker, kConvWav, 44100, 2, dir.file("missing/out.wav"));
    EXPECT_EQ(RWERR_File, worker.LastError());
    EXPECT_NE(std::string::npos, std::string(worker.LastErrorStr()).find("Cannot create"));
    EXPECT_EQ(0, worker.Working());

    // A disk that fills up after a quarter of a second: the render stops with the error and the
    // partial file stays readable.
    FillingRenderWorker full;
    Render(full, kConvWav, 44100, 2, dir.file("full.wav"));
    EXPECT_EQ(RWERR_File, full.LastError());
    EXPECT_EQ(0, full.Working());
    if (pvtest::haveTool("soxi"))
    {
        EXPECT_EQ("11025", Trim(pvtest::capture("soxi -s '" + dir.file("full.wav") + "'")));
    }
}

TEST_F(RenderWorker, AbortDeletesTheCreatedFiles)
{
    CTrackRenderList tracks;
    tracks.AddTrackInfo(0.0, 500.0, "A", "", "", "", 0, 0, "", "", 1);
    tracks.AddTrackInfo(500.0, 1000.0, "B", "", "", "", 0, 0, "", "", 2);
    SineRenderWorker worker;
    CConv2FileFormat* format = worker.FormatDetails(kConvWav);
    ASSERT_EQ(1, worker.Start(1, nullptr, &tracks, dir.file("x.wav").c_str(), mixer.get(), kConvWav, format, 0, 0, 0,
                              0, 0, 0, 0.0, 0, -1.0));
    while (worker.Working())
        Sleep(5);
    ASSERT_TRUE(pvtest::haveTool("ls"));
    EXPECT_EQ(0, access(dir.file("A.WAV").c_str(), F_OK));
    worker.Abort(1);
    EXPECT_NE(0, access(dir.file("A.WAV").c_str(), F_OK));
    EXPECT_NE(0, access(dir.file("B.WAV").c_str(), F_OK));
    worker.CleanUp();
}

TEST_F(RenderWorker, FormatPreferencesRoundTrip)
{
    SineRenderWorker worker;
    EXPECT_FALSE(worker.SaveFormatPrefs("Software\\Missing\\Key", nullptr));
    EXPECT_FALSE(worker.ReadFormatPrefs("Software\\Missing\\Key", nullptr));
    CRegKey root(HKEY_CURRENT_USER);
    CRegKey* key = root.CreateSubKey("Software\\Test\\Prefs");
    ASSERT_NE(nullptr, key);
    DeleteRegKey(&key);
    worker.SetLastFormatUsed(kConvFlac);
    worker.SetLastFormatUsed(static_cast<_tFileConversionTypedef>(7));
    EXPECT_EQ(kConvFlac, worker.GetLastFormat());
    worker.FormatDetails(kConvWav)->wfx.nSamplesPerSec = 22050;
    ASSERT_TRUE(worker.SaveFormatPrefs("Software\\Test\\Prefs", "mixStems"));
    SineRenderWorker other;
    ASSERT_TRUE(other.ReadFormatPrefs("Software\\Test\\Prefs", "mixStems"));
    EXPECT_EQ(kConvFlac, other.GetLastFormat());
    EXPECT_EQ(22050u, other.FormatDetails(kConvWav)->wfx.nSamplesPerSec);
}

TEST_F(RenderWorker, RendersASessionThroughTheMixer)
{
    if (!pvtest::haveTool("soxi"))
        GTEST_SKIP() << "sox is not installed";
    mixer.reset();
    _tInitMixer offlineSetup = mixpass::setup16(44100, 441);
    mixpass::OfflineMixer offline(&offlineSetup, true);
    CPCMTrack* a = offline.AddTrack();
    CPCMTrack* b = offline.AddTrack();
    mixpass::Project project;
    const std::string clipA = dir.file("a.wav");
    const std::string clipB = dir.file("b.wav");
    ASSERT_TRUE(mixpass::writeWave(clipA, 44100, 22050, [](int i) { return static_cast<int>(8000 * std::sin(i * 0.05)); }));
    ASSERT_TRUE(mixpass::writeWave(clipB, 44100, 22050, [](int i) { return static_cast<int>(6000 * std::sin(i * 0.02)); }));
    ASSERT_NE(nullptr, project.addClip(clipA, a, 0.0));
    ASSERT_NE(nullptr, project.addClip(clipB, b, 250.0));

    CRenderWorker worker;
    CConv2FileFormat* format = worker.FormatDetails(kConvWav);
    format->wfx = Pcm16(2, 44100);
    const std::string path = dir.file("session.wav");
    ASSERT_EQ(1, worker.Start(0, project.group(), nullptr, path.c_str(), &offline, kConvWav, format, 0, 0, 0, 0, 0, 0,
                              0.0, 0, 600.0));
    while (worker.Working())
        Sleep(5);
    worker.CleanUp();
    EXPECT_EQ(RWERR_None, worker.LastError());
    EXPECT_EQ("26460", Trim(pvtest::capture("soxi -s '" + path + "'")));
    EXPECT_EQ("2", Trim(pvtest::capture("soxi -c '" + path + "'")));
    EXPECT_EQ(44100u, offline.GetFormat().nSamplesPerSec);
    EXPECT_EQ(441 * 4, offline.GetCurrentBufferSize());

    // The file holds what the mix gives.
    const std::vector<std::int16_t> mix = mixpass::renderToSink(offline, project.group(), 600.0, 441 * 4);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t data = bytes.find("data");
    ASSERT_NE(std::string::npos, data);
    std::uint32_t dataBytes = 0;
    std::memcpy(&dataBytes, bytes.data() + data + 4, 4);
    const size_t samples = dataBytes / 2;
    ASSERT_LE(samples, mix.size());
    ASSERT_EQ(26460u * 2, samples);
    EXPECT_EQ(0, std::memcmp(bytes.data() + data + 8, mix.data(), samples * 2));
    bool heard = false;
    for (size_t i = 0; i < samples && !heard; ++i)
        heard = mix[i] != 0;
    EXPECT_TRUE(heard);
}
