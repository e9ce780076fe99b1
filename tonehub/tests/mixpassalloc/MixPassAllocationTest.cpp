// Counts the heap allocations of the thread that runs mix passes: once the
// clips play and every buffer is warm, a pass allocates nothing. A test
// program of its own: it links the counting allocator of alloccount/.
#include "../mixer/MixPassSupport.h"
#include "TestEnv.h"

#include "alloccount/CountingAllocator.h"
#include "tonehub/mixer/FXSend.h"

#include <gtest/gtest.h>

#include <vector>

using alloccount::allocationsDuring;
using namespace mixpass;

TEST(MixPassAllocations, NoneWhileClipsPlayThroughTracksSendsAndTheMaster)
{
    pvtest::IsolatedHome home;
    pvtest::TempDir dir;
    constexpr DWORD rate = 48000;
    constexpr int frames = 128;
    const std::string clip = dir.file("clip.wav");
    ASSERT_TRUE(writeWave(clip, rate, static_cast<int>(rate) * 4, [](int i) { return (i % 300) * 40 - 6000; }));

    _tInitMixer setup = setup16(rate, frames);
    OfflineMixer mixer(&setup, true);
    Project project;
    CPCMTrack* aux = mixer.AddFXSend();
    for (int i = 0; i < 4; ++i)
    {
        CPCMTrack* track = mixer.AddTrack();
        track->SetVolume(0.5 + 0.1 * i);
        track->SetPan(-0.4 + 0.2 * i);
        ASSERT_NE(project.addClip(clip, track, 3.0 * i), nullptr);
        if (i == 1)
            mixer.CreateSendInfo(track, aux, kReaderPostFader)->level = 0.5;
    }
    std::vector<BYTE> buffer(static_cast<size_t>(mixer.GetOutputBufferSize()));
    MixRequest request{0, -1, nullptr, nullptr, buffer.data()};
    mixer.Play(project.group(), 0.0, 0.0, 0.0, 0);
    for (int i = 0; i < 200; ++i)
        mixer.Mix(&request, false);
    const long allocations = allocationsDuring([&] {
        for (int i = 0; i < 200; ++i)
            mixer.Mix(&request, false);
    });
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(mixer.Playing(), 1);
    mixer.Stop(0);
}
