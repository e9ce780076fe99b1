// The PCM device layer against an ALSA configuration made by the test, the
// clocked null device, and the mixer's catalogue and WaveRT format rules.
#include "DeviceTestSupport.h"
#include "support/EngineTestSupport.h"
#include "platform/audio/pcm.h"
#include "platform/audio/waveapi.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/CMyList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
const char* kTestAlsaConfig = R"(
pcm.pvtest_sink { type null }
pcm.pvtest_int {
    type linear
    slave { pcm "pvtest_sink" format S16_LE }
    hint { show on description "Integer Only" }
}
pcm.pvtest_broken {
    type hw
    card 97
    hint { show on description "Missing Card" }
}
)";

pv::audio::PcmFormat Pcm(unsigned rate, unsigned channels, unsigned bytes, bool isFloat)
{
    pv::audio::PcmFormat f;
    f.rate = rate;
    f.channels = channels;
    f.containerBytes = bytes;
    f.validBits = bytes * 8;
    f.isFloat = isFloat;
    return f;
}

int IndexOf(const std::vector<pv::audio::PcmDeviceInfo>& devices, const std::string& id)
{
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].id == id)
            return static_cast<int>(i);
    return -1;
}
} // namespace

TEST(PcmDevices, ListsTheHintedDevicesOfATestConfiguration)
{
    devicetest::AlsaConfig config(kTestAlsaConfig);
    const auto devices = pv::audio::ListPcmDevices(false);
    const int integer = IndexOf(devices, "pvtest_int");
    ASSERT_GE(integer, 0);
    EXPECT_EQ(devices[static_cast<size_t>(integer)].name, "Integer Only");
    EXPECT_GE(IndexOf(devices, "pvtest_broken"), 0);
    EXPECT_EQ(IndexOf(devices, "pvtest_sink"), -1) << "a PCM without a hint is not listed";
    EXPECT_EQ(IndexOf(devices, pv::audio::kNullPcmId), -1);
}

TEST(PcmDevices, FormatProbesFollowWhatTheDeviceAccepts)
{
    devicetest::AlsaConfig config(kTestAlsaConfig);
    struct Case
    {
        const char* id;
        pv::audio::PcmFormat format;
        bool accepted;
    } cases[] = {
        {"pvtest_int", Pcm(48000, 2, 2, false), true},
        {"pvtest_int", Pcm(96000, 2, 3, false), true},
        {"pvtest_int", Pcm(44100, 1, 4, false), true},
        {"pvtest_int", Pcm(48000, 2, 4, true), false},
        {"pvtest_broken", Pcm(48000, 2, 2, false), false},
    };
    for (const Case& c : cases)
    {
        int error = 0;
        EXPECT_EQ(pv::audio::TestPcmFormat(c.id, false, false, c.format, &error), c.accepted)
            << c.id << " " << c.format.rate << " Hz " << c.format.containerBytes << " bytes";
        EXPECT_EQ(error < 0, !c.accepted);
    }
    pv::audio::PcmFormat mix;
    ASSERT_TRUE(pv::audio::GetPcmMixFormat("pvtest_int", false, mix));
    EXPECT_EQ(mix.rate, 48000u);
    EXPECT_EQ(mix.channels, 2u);
    EXPECT_FALSE(mix.isFloat) << "the device refuses floats";
    EXPECT_EQ(mix.containerBytes, 4u);
}

TEST(PcmDevices, ExclusiveAccessOpensHardwareWithoutThePlugLayer)
{
    EXPECT_EQ(pv::audio::DeviceIdForMode("plughw:CARD=PCH,DEV=0", true), "hw:CARD=PCH,DEV=0");
    EXPECT_EQ(pv::audio::DeviceIdForMode("plughw:CARD=PCH,DEV=0", false), "plughw:CARD=PCH,DEV=0");
    EXPECT_EQ(pv::audio::DeviceIdForMode("default", true), "default");
}

TEST(PcmDevices, TheNullDeviceStandsInWhenNothingElseIsListed)
{
    devicetest::AlsaConfig config("pcm.pvtest_hidden { type null }\n");
    EXPECT_TRUE(pv::audio::ListPcmDevices(false).empty());
    pv::audio::SetNullDeviceMode(pv::audio::NullDeviceMode::Auto);
    const auto devices = pv::audio::ListPcmDevices(false);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].id, pv::audio::kNullPcmId);
    EXPECT_EQ(pv::audio::DefaultPcmDevice(true), 0);
}

TEST(PcmDevices, TheNullDeviceDrainsAtItsClockRate)
{
    const pv::audio::PcmFormat format = Pcm(48000, 2, 4, true);
    auto stream = pv::audio::OpenPcmStream(pv::audio::kNullPcmId, false, false, format, 480, 4);
    ASSERT_NE(stream, nullptr);
    std::vector<float> block(480 * 2, 0.0f);
    ASSERT_TRUE(stream->Start());
    const auto start = std::chrono::steady_clock::now();
    long frames = 0;
    // Fill the buffer, then every period written waits for one to drain.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(300))
    {
        ASSERT_EQ(stream->Wait(1000), 1);
        frames += stream->Write(block.data(), 480);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double expected = seconds * 48000.0 + stream->BufferFrames();
    // Never faster than its clock; a writer starved by a busy machine may fall
    // behind it, so the lower bound only catches a device that stalls.
    EXPECT_LE(static_cast<double>(frames), expected + 48000 * 0.05);
    EXPECT_GE(static_cast<double>(frames), expected * 0.5);
}

TEST(PcmDevices, TheNullCaptureDeviceWaitsOnlyWhileItRuns)
{
    const pv::audio::PcmFormat format = Pcm(44100, 2, 2, false);
    auto stream = pv::audio::OpenPcmStream(pv::audio::kNullPcmId, true, false, format, 441, 4);
    ASSERT_NE(stream, nullptr);
    std::vector<std::int16_t> block(441 * 2, 1);
    struct Phase
    {
        const char* name;
        bool running;
    } phases[] = {{"before the start", false}, {"started", true}, {"stopped", false}, {"started again", true}};
    for (const Phase& phase : phases)
    {
        if (phase.running)
            ASSERT_TRUE(stream->Start());
        else
            stream->Stop();
        const auto start = std::chrono::steady_clock::now();
        const int ready = stream->Wait(60);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (phase.running)
        {
            // A period of 10 ms comes in well within the wait.
            EXPECT_EQ(ready, 1) << phase.name;
            EXPECT_EQ(stream->Read(block.data(), 441), 441) << phase.name;
            EXPECT_EQ(block[0], 0) << "the null device captures silence";
        }
        else
        {
            // Nothing comes in: the wait lasts its time and says so.
            EXPECT_EQ(ready, 0) << phase.name;
            EXPECT_GE(ms, 55.0) << phase.name;
            EXPECT_EQ(stream->Avail(), 0) << phase.name;
        }
    }
}

TEST(WaveApi, MaxPlaybackFormatProbesFromTheHighestAndEndsOnTheLastProbe)
{
    devicetest::AlsaConfig config(kTestAlsaConfig);
    auto mixer = enginetest::makeMixer();
    const auto devices = pv::audio::ListPcmDevices(false);
    const int integer = IndexOf(devices, "pvtest_int");
    const int broken = IndexOf(devices, "pvtest_broken");
    ASSERT_GE(integer, 0);
    ASSERT_GE(broken, 0);

    const WAVEFORMATEX best = mixer->GetMaxPlaybackFormat(integer);
    EXPECT_EQ(best.wFormatTag, WAVE_FORMAT_PCM) << "24 bits is probed extensible but reported plain";
    EXPECT_EQ(best.wBitsPerSample, 24);
    EXPECT_EQ(best.nSamplesPerSec, 192000u);
    EXPECT_EQ(best.nBlockAlign, 6);
    EXPECT_EQ(best.nAvgBytesPerSec, 192000u * 6);

    const WAVEFORMATEX none = mixer->GetMaxPlaybackFormat(broken);
    EXPECT_EQ(none.wBitsPerSample, 8);
    EXPECT_EQ(none.nSamplesPerSec, 8000u);
    EXPECT_EQ(none.nChannels, 2);
}

TEST(WaveRTFormats, CandidateListRunsFromTheLastAcceptedCandidate)
{
    devicetest::NullDevicesOnly nullDevices;
    auto mixer = enginetest::makeMixer();
    CMyList list;
    WAVEFORMATEX mix{};
    ASSERT_TRUE(mixer->GetAvailWaveRTFormat(0, true, true, &mix, &list));
    EXPECT_EQ(mix.nSamplesPerSec, 48000u);
    // 2 channel counts x 4 kinds x 9 rates (the mix rate is one of them).
    ASSERT_EQ(list.NumNodes(), 72);
    auto at = [&](int i) { return *static_cast<WAVEFORMATEX*>(list.Index(i)); };
    const DWORD ascending[] = {8000, 11025, 22050, 32000, 44100, 48000, 88200, 96000, 192000};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(at(i).nSamplesPerSec, ascending[i]);
        EXPECT_EQ(at(i).nChannels, 2);
        EXPECT_EQ(at(i).wBitsPerSample, 16);
    }
    EXPECT_EQ(at(9).wBitsPerSample, 24);
    EXPECT_EQ(at(9).nBlockAlign, 6);
    EXPECT_EQ(at(18).wBitsPerSample, 32);
    EXPECT_EQ(at(18).wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(at(27).wFormatTag, WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(at(36).nChannels, 1);
    EXPECT_EQ(at(71).nChannels, 1);
    EXPECT_EQ(at(71).wFormatTag, WAVE_FORMAT_IEEE_FLOAT);
    EXPECT_EQ(at(71).nSamplesPerSec, 192000u);
    mixer->FreeWaveRTExclusiveFormatList(&list);
    EXPECT_EQ(list.NumNodes(), 0);

    ASSERT_TRUE(mixer->GetAvailWaveRTFormat(0, true, false, nullptr, &list));
    ASSERT_EQ(list.NumNodes(), 1) << "shared mode offers the mix format";
    EXPECT_EQ(static_cast<WAVEFORMATEX*>(list.Index(0))->wFormatTag, WAVE_FORMAT_IEEE_FLOAT);
    mixer->FreeWaveRTExclusiveFormatList(&list);
}

namespace
{
// Fills the format cache the way a probe would.
class CachingMixer : public CPCMMixer
{
public:
    using CPCMMixer::CPCMMixer;
    void Store(int device, const std::vector<WAVEFORMATEX>& formats)
    {
        CMyList list;
        for (const WAVEFORMATEX& f : formats)
            list.AppendToTail(new WAVEFORMATEX(f), 0);
        SaveSampleFormatsForDevice(device, true, true, &list, kMixerDriverWaveRT);
        FreeWaveRTExclusiveFormatList(&list);
    }
};

WAVEFORMATEX Format(WORD tag, WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = tag;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}
} // namespace

TEST(WaveRTFormats, ClosestFormatRules)
{
    devicetest::NullDevicesOnly nullDevices;
    _tInitMixer setup{};
    setup.bufferCount = 2;
    setup.format = Format(WAVE_FORMAT_PCM, 2, 48000, 16);
    setup.bufferSize = 4000;
    CachingMixer mixer(&setup);
    EXPECT_FALSE(mixer.SetMixerDriverType(kMixerDriverWaveRT, 0, 20.0, true, 480, false));

    struct Case
    {
        const char* situation;
        std::vector<WAVEFORMATEX> list;
        WAVEFORMATEX wished;
        DWORD rate;
        WORD bits;
    } cases[] = {
        {"16-bit 44100 and 48000, wish 96000: the highest rate below",
         {Format(1, 2, 44100, 16), Format(1, 2, 48000, 16)}, Format(1, 2, 96000, 16), 48000, 16},
        {"the same list in the other order", {Format(1, 2, 48000, 16), Format(1, 2, 44100, 16)}, Format(1, 2, 96000, 16),
         48000, 16},
        {"an exact match wins over higher rates before it",
         {Format(1, 2, 192000, 24), Format(1, 2, 96000, 24), Format(1, 2, 44100, 24)}, Format(1, 2, 44100, 24), 44100,
         24},
        {"one entry is the answer", {Format(3, 2, 48000, 32)}, Format(1, 2, 44100, 16), 48000, 32},
    };
    for (const Case& c : cases)
    {
        mixer.Store(0, c.list);
        const WAVEFORMATEX got = mixer.GetClosestWaveRTFormat(0, c.wished, true, true);
        EXPECT_EQ(got.nSamplesPerSec, c.rate) << c.situation;
        EXPECT_EQ(got.wBitsPerSample, c.bits) << c.situation;
    }
}

TEST(WaveRTFormats, ChangingTheDriverTypeEmptiesTheCache)
{
    devicetest::NullDevicesOnly nullDevices;
    _tInitMixer setup{};
    setup.bufferCount = 2;
    setup.format = Format(WAVE_FORMAT_PCM, 2, 48000, 16);
    setup.bufferSize = 4000;
    CachingMixer mixer(&setup);
    mixer.SetMixerDriverType(kMixerDriverWaveRT, 0, 20.0, true, 480, false);
    mixer.Store(0, {Format(1, 2, 22050, 8)});
    EXPECT_EQ(mixer.GetClosestWaveRTFormat(0, Format(1, 2, 48000, 16), true, true).nSamplesPerSec, 22050u);
    mixer.SetMixerDriverType(kMixerDriverMME, 0, 0, false, 0, false);
    mixer.SetMixerDriverType(kMixerDriverWaveRT, 0, 20.0, true, 480, false);
    // Probed again: the null device takes the wished format itself.
    const WAVEFORMATEX got = mixer.GetClosestWaveRTFormat(0, Format(1, 2, 48000, 16), true, true);
    EXPECT_EQ(got.nSamplesPerSec, 48000u);
    EXPECT_EQ(got.wBitsPerSample, 16);
}

TEST(DeviceCatalogue, FindsDevicesByNameWithTheHintFirst)
{
    devicetest::AlsaConfig config(R"(
pcm.pvsink { type null }
pcm.pvtest_a { type linear slave { pcm "pvsink" format S16_LE } hint { show on description "Studio Out" } }
pcm.pvtest_b { type linear slave { pcm "pvsink" format S16_LE } hint { show on description "Studio Out" } }
)");
    auto mixer = enginetest::makeMixer();
    char name[] = "Studio Out";
    char part[] = "udio";
    const int count = mixer->QueryNumPlaybackDevices(kMixerDriverWaveRT);
    ASSERT_GE(count, 2);
    const int first = mixer->FindPlaybackDevice(kMixerDriverWaveRT, name, -1, false);
    ASSERT_GE(first, 0);
    EXPECT_EQ(mixer->FindPlaybackDevice(kMixerDriverWaveRT, name, first + 1, false), first + 1)
        << "the hint wins when its name matches";
    EXPECT_EQ(mixer->FindPlaybackDevice(kMixerDriverWaveRT, part, -1, false), -1);
    EXPECT_EQ(mixer->FindPlaybackDevice(kMixerDriverWaveRT, part, -1, true), first);
    char buffer[6];
    ASSERT_TRUE(mixer->QueryPlaybackDeviceInfo(kMixerDriverWaveRT, first, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "Studi");
    EXPECT_FALSE(mixer->QueryPlaybackDeviceInfo(kMixerDriverWaveRT, count, buffer, sizeof(buffer)));
    EXPECT_EQ(mixer->GetDefaultWaveRTPlaybackDevice(), 0);
}
