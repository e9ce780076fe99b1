// The engine's life: start-up and shut-down once per process, the engine lock
// before, during and after, and what the mixing thread does each cycle. Every
// case that starts the engine runs in a child process of its own.
#include "support/EngineTestSupport.h"
#include "tonehub/mixer/EngineStringFile.h"
#include "tonehub/mixer/SoundEngine.h"
#include "tonehub/sounds/CSoundLoaded.h"
#include "tonehub/sounds/SoundMixerLinks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace
{
using namespace std::chrono_literals;

// Runs body in a re-executed child; the child exits 0 when it recorded no failure.
void inChild(const std::function<void()>& body)
{
    body();
    std::fflush(nullptr);
    std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
}

// True when another thread can take and leave the engine lock within the time
// (the lock must not be held by anyone for long: the future waits for the thread).
bool otherThreadGetsTheLock(CPCMMixer* mixer, std::chrono::milliseconds within)
{
    auto other = std::async(std::launch::async, [mixer] {
        mixer->Lock();
        mixer->Unlock();
    });
    const bool done = other.wait_for(within) == std::future_status::ready;
    return done;
}

// Waits (polling) until the condition holds or the limit passes.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 2000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return condition();
}

// A mixer that counts what the mixing thread asks of it.
class CountingMixer : public CPCMMixer
{
public:
    explicit CountingMixer(_tInitMixer* setup) : CPCMMixer(setup, true) {}
    void SetDriver(MixerDriverType type) { mDriverType = type; }
    void SetPlayingFlag(int playing) { mPlaying = playing; }
    void Idle() override { ++idles; }
    int PreMix() override
    {
        ++preMixes;
        return 1;
    }
    void MixWaveBuffers() override { ++waveBufferMixes; }
    int Mix(MixRequest*, bool) override
    {
        ++mixes;
        return 0;
    }

    std::atomic<int> idles{0};
    std::atomic<int> preMixes{0};
    std::atomic<int> waveBufferMixes{0};
    std::atomic<int> mixes{0};
};

class SoundEngineLife : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};
} // namespace

TEST(SoundEngineLock, DoesNothingBeforeStartUp)
{
    auto mixer = enginetest::makeMixer();
    EXPECT_FALSE(IsSoundEngineRunning());
    mixer->Lock();
    // Another thread is not held up: no lock was taken.
    EXPECT_TRUE(otherThreadGetsTheLock(mixer.get(), 2000ms));
    mixer->Unlock();
    // An unmatched Unlock is harmless.
    mixer->Unlock();
}

TEST_F(SoundEngineLife, StartsOnceAndShutsDownTwice)
{
    EXPECT_EXIT(inChild([] {
                    ASSERT_EQ(SoundEngineStartup(nullptr, false, nullptr, nullptr), 1);
                    EXPECT_TRUE(IsSoundEngineRunning());
                    EXPECT_NE(GetSoundEngineModule(), nullptr);
                    EXPECT_NE(GetSoundRegistry(), nullptr);
                    EXPECT_TRUE(SoundEngineStarted());
                    // The sound items reach the mixer through the installed links.
                    EXPECT_NE(GetSoundMixerLinks().play, nullptr);
                    EXPECT_NE(GetSoundMixerLinks().stopAtom, nullptr);

                    auto mixer = enginetest::makeMixer();
                    mixer->Lock();
                    mixer->Lock(); // recursive for its owner
                    std::atomic<bool> got{false};
                    std::thread other([&] {
                        mixer->Lock();
                        got = true;
                        mixer->Unlock();
                    });
                    std::this_thread::sleep_for(30ms);
                    EXPECT_FALSE(got.load());
                    mixer->Unlock();
                    mixer->Unlock();
                    other.join();
                    EXPECT_TRUE(got.load());
                    mixer.reset();

                    SoundEngineShutdown();
                    EXPECT_FALSE(IsSoundEngineRunning());
                    EXPECT_EQ(GetSoundRegistry(), nullptr);
                    EXPECT_FALSE(SoundEngineStarted());
                    SoundEngineShutdown();

                    // The engine starts once per process.
                    EXPECT_EQ(SoundEngineStartup(nullptr, false, nullptr, nullptr), 0);
                    auto after = enginetest::makeMixer();
                    after->Lock();
                    EXPECT_TRUE(otherThreadGetsTheLock(after.get(), 2000ms));
                    after->Unlock();
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(SoundEngineLife, ASoundRegistryMadeEarlierIsNoStartedEngine)
{
    EXPECT_EXIT(inChild([] {
                    // Tests and tools make the registry alone; a start-up
                    // afterwards must still start the mixing thread and the links.
                    CreateSoundRegistry();
                    CSoundLoaded* registry = GetSoundRegistry();
                    ASSERT_NE(registry, nullptr);
                    EXPECT_FALSE(IsSoundEngineRunning());
                    ASSERT_EQ(SoundEngineStartup(nullptr, false, nullptr, nullptr), 1);
                    EXPECT_TRUE(IsSoundEngineRunning());
                    EXPECT_TRUE(SoundEngineStarted());
                    EXPECT_EQ(GetSoundRegistry(), registry) << "the registry is kept";
                    EXPECT_NE(GetSoundMixerLinks().play, nullptr);
                    // The mixing thread serves the current mixer.
                    _tInitMixer setup = enginetest::mixerSetup16(44100, 1024);
                    auto mixer = std::make_unique<CountingMixer>(&setup);
                    mixer->Lock();
                    mixer->SetDriver(kMixerDriverASIO);
                    mixer->SetPlayingFlag(1);
                    mixer->Unlock();
                    SignalEngineWakeEvent();
                    EXPECT_TRUE(eventually([&] { return mixer->idles >= 3; }));
                    mixer->Lock();
                    mixer->SetPlayingFlag(0);
                    mixer->Unlock();
                    SoundEngineShutdown();
                    mixer.reset();
                    EXPECT_FALSE(IsSoundEngineRunning());
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(SoundEngineLife, StringFileFallsBackToTheProgramFolder)
{
    EXPECT_EXIT(inChild([] {
                    ASSERT_EQ(SoundEngineStartup(nullptr, false, nullptr, "/x/fx-strings.ini"), 1);
                    const std::string path = GetEngineStringFilePath();
                    EXPECT_NE(path.find("tonehub-strings.ini"), std::string::npos) << path;
                    EXPECT_STREQ(GetEffectsStringFilePath(), "/x/fx-strings.ini");
                    SoundEngineShutdown();
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(SoundEngineLife, MixingThreadOnlyReadsAheadForDeviceThreads)
{
    EXPECT_EXIT(inChild([] {
                    ASSERT_EQ(SoundEngineStartup(nullptr, false, nullptr, nullptr), 1);
                    _tInitMixer setup = enginetest::mixerSetup16(44100, 1024);
                    auto mixer = std::make_unique<CountingMixer>(&setup);
                    mixer->Lock();
                    mixer->SetDriver(kMixerDriverASIO);
                    mixer->SetPlayingFlag(1);
                    mixer->Unlock();
                    SignalEngineWakeEvent();
                    EXPECT_TRUE(eventually([&] { return mixer->idles >= 3 && mixer->preMixes >= 3; }));
                    EXPECT_EQ(mixer->waveBufferMixes, 0);
                    EXPECT_EQ(mixer->mixes, 0);

                    // MME output, stopped but open: the thread feeds the wave buffers.
                    mixer->Lock();
                    mixer->SetDriver(kMixerDriverMME);
                    mixer->SetPlayingFlag(0);
                    mixer->Open();
                    mixer->Unlock();
                    EXPECT_TRUE(eventually([&] { return mixer->waveBufferMixes >= 5; }));

                    // Rendering to a file: the thread runs the mix passes itself.
                    mixer->Lock();
                    mixer->SetDriver(kMixerDriverWaveRT);
                    mixer->SetRenderingToFile(1);
                    mixer->SetPlayingFlag(1);
                    mixer->Unlock();
                    EXPECT_TRUE(eventually([&] { return mixer->mixes >= 5; }));
                    mixer->Lock();
                    mixer->SetPlayingFlag(0);
                    mixer->SetRenderingToFile(0);
                    mixer->Close();
                    mixer->Unlock();
                    SoundEngineShutdown();
                    mixer.reset();
                }),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(SoundEngineLife, ExitWithoutShutDownStopsTheMixingThread)
{
    // The library's unload runs the shut-down: the process ends normally.
    EXPECT_EXIT(
        {
            if (SoundEngineStartup(nullptr, false, nullptr, nullptr) != 1)
                std::_Exit(3);
            auto* mixer = enginetest::makeMixer().release();
            SignalEngineWakeEvent();
            delete mixer;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SoundEngineCrashGlobals, TextsAreCutAndTheDumpFlagStays)
{
    const std::string longName(400, 'm');
    SetCrashModule(longName.c_str());
    char out[MAX_PATH + 20];
    GetCrashModule(out, sizeof(out));
    EXPECT_EQ(std::strlen(out), 259u);
    SetCrashModuleFullPath("/usr/lib/x.so");
    GetCrashModuleFullPath(out, sizeof(out));
    EXPECT_STREQ(out, "/usr/lib/x.so");
    char small[4];
    GetCrashModuleFullPath(small, sizeof(small));
    EXPECT_STREQ(small, "/us");
    SetCrashDumpFileWritten();
    EXPECT_TRUE(HasCrashDumpFileBeenWritten());
}
