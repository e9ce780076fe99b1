#include "tonehub/effects/COscilloscope.h"

#include "support/DspTestSupport.h"
#include "support/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Reaches the lock the audio thread takes.
class ScopeProbe : public COscilloscope
{
public:
    CLock& lock() { return mLock; }
};

std::vector<float> ramp(int frames, float step)
{
    std::vector<float> v(2 * static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[2 * i] = v[2 * i + 1] = static_cast<float>(i + 1) * step;
    return v;
}
} // namespace

TEST(COscilloscope, NewScopeAndPixelPeaks)
{
    auto mixer = enginetest::makeMixer(44100);
    COscilloscope scope;
    EXPECT_FALSE(scope.isActive());
    EXPECT_EQ(scope.GetSamplesPerPixel(), 22);
    EXPECT_EQ(scope.GetWindowSize(), 128);
    EXPECT_NEAR(scope.GetMilsPerPixel(), 0.4989, 1e-4);
    EXPECT_NEAR(scope.GetEffectTailLength(), 0.9977, 1e-4);

    // Both channels are compared with the peak held before the frame.
    scope.setActive(true);
    scope.SetSamplesPerPixel(100);
    dsptest::runV2(scope, {0.1f, 0.0f}, 1);
    EXPECT_FLOAT_EQ(scope.GetHeldPeak(), 0.1f);
    dsptest::runV2(scope, {0.9f, -0.5f}, 1);
    EXPECT_FLOAT_EQ(scope.GetHeldPeak(), -0.5f);
}

TEST(COscilloscope, WindowsCompleteAndEachReaderTakesThemOnce)
{
    auto mixer = enginetest::makeMixer(44100);
    COscilloscope scope;
    scope.setActive(true);
    scope.SetWindowSize(4, false);
    scope.SetSamplesPerPixel(2);
    // 8 frames rising: pixel peaks are frames 2, 4, 6, 8.
    dsptest::runV2(scope, ramp(8, 0.1f), 8);
    std::vector<float> first(4, -1.0f), second(4, -1.0f);
    EXPECT_EQ(scope.ReadWindow(first.data(), 4, false), 4);
    EXPECT_NEAR(first[0], 0.2f, 1e-6f);
    EXPECT_NEAR(first[3], 0.8f, 1e-6f);
    EXPECT_EQ(scope.ReadWindow(second.data(), 4, true), 4);
    EXPECT_EQ(second, first);
    // Taken already: nothing copied, the count tells the display to redraw.
    std::vector<float> again(4, -1.0f);
    EXPECT_EQ(scope.ReadWindow(again.data(), 4, false), 4);
    EXPECT_EQ(again, std::vector<float>(4, -1.0f));
    // Never more points than the window holds.
    std::vector<float> big(10, -1.0f);
    dsptest::runV2(scope, ramp(8, 0.1f), 8);
    EXPECT_EQ(scope.ReadWindow(big.data(), 10, false), 4);
    EXPECT_EQ(big[4], -1.0f);

    // Hold: no further window completes, reads keep returning the count.
    scope.SetFreezeType(kFreezeOscHold);
    dsptest::runV2(scope, ramp(64, 0.01f), 64);
    EXPECT_EQ(scope.ReadWindow(again.data(), 4, false), 4);
    EXPECT_EQ(again, std::vector<float>(4, -1.0f));

    // The same value again changes nothing; another value clears the window.
    scope.SetFreezeType(kFreezeOscFreeRunning);
    scope.SetSamplesPerPixel(2);
    scope.SetSamplesPerPixel(3);
    EXPECT_EQ(scope.GetSamplesPerPixel(), 3);
}

TEST(COscilloscope, SilenceAndTriggers)
{
    auto mixer = enginetest::makeMixer(44100);
    COscilloscope scope;
    scope.setActive(true);
    scope.SetWindowSize(4, false);
    scope.SetSamplesPerPixel(2);
    // Silence: two windows with equal sums, then every pixel is dropped and reads return 0.
    const std::vector<float> silence(2 * 64, 0.0f);
    dsptest::runV2(scope, silence, 64);
    std::vector<float> dest(4, 9.0f);
    scope.ReadWindow(dest.data(), 4, false);
    EXPECT_EQ(dest, std::vector<float>(4, 0.0f));
    EXPECT_EQ(scope.ReadWindow(dest.data(), 4, false), 0);

    // Positive trigger: pixels of a negative signal are dropped while the last window's sum is not positive.
    COscilloscope trig;
    trig.setActive(true);
    trig.SetWindowSize(4, false);
    trig.SetSamplesPerPixel(2);
    trig.SetFreezeType(kFreezeOscPositiveTrigger);
    dsptest::runV2(trig, ramp(32, -0.01f), 32);
    std::vector<float> none(4, 9.0f);
    trig.ReadWindow(none.data(), 4, false);
    EXPECT_EQ(none, std::vector<float>(4, 0.0f)); // the window never filled
    dsptest::runV2(trig, ramp(8, 0.1f), 8);
    std::vector<float> got(4, 9.0f);
    EXPECT_EQ(trig.ReadWindow(got.data(), 4, false), 4);
    EXPECT_NEAR(got[3], 0.8f, 1e-6f);
}

TEST(COscilloscope, StopClearsAndABusyLockIsNotWaitedFor)
{
    auto mixer = enginetest::makeMixer(44100);
    ScopeProbe scope;
    scope.setActive(true);
    scope.SetWindowSize(4, false);
    scope.SetSamplesPerPixel(2);
    dsptest::runV2(scope, ramp(8, 0.1f), 8);

    mixer->SendNotification(4, nullptr);
    std::vector<float> dest(4, 9.0f);
    EXPECT_EQ(scope.ReadWindow(dest.data(), 4, true), 4);
    EXPECT_EQ(dest, std::vector<float>(4, 0.0f));
    EXPECT_EQ(scope.ReadWindow(dest.data(), 4, true), 0);

    // While the audio thread holds the scope's lock a read returns at once,
    // copying nothing, as if the window had been taken.
    dsptest::runV2(scope, ramp(8, 0.1f), 8);
    std::vector<float> untouched(4, 9.0f);
    std::atomic<bool> held{false}, done{false};
    std::thread audio([&] {
        scope.lock().Lock();
        held = true;
        while (!done)
            std::this_thread::yield();
        scope.lock().Unlock();
    });
    while (!held)
        std::this_thread::yield();
    EXPECT_EQ(scope.ReadWindow(untouched.data(), 4, false), 4);
    done = true;
    audio.join();
    EXPECT_EQ(untouched, std::vector<float>(4, 9.0f));
    EXPECT_EQ(scope.ReadWindow(untouched.data(), 4, false), 4);
    EXPECT_NEAR(untouched[3], 0.8f, 1e-6f);

    mixer->SendNotification(57, nullptr);
    EXPECT_FALSE(scope.isActive());
    mixer->SendNotification(58, nullptr);
    EXPECT_TRUE(scope.isActive());
}
