#include "valuecontrols/MIDIActivityLights.h"

#include "utilities/Observable.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
struct Clock
{
    std::int64_t now = 50000;
    MIDIActivityLightTracker::Clock Get()
    {
        return [this] { return now; };
    }
};

void Send(Observable& project, std::uint32_t message, int device, int kind)
{
    MIDIActivityEvent event{message, device, kind};
    project.SendNotification(kMidiActivityNotification, &event);
}
} // namespace

TEST(MIDIActivityLights, NoteOnChannelTenRoutesToItsLamps)
{
    Observable project;
    Clock clock;
    MIDIActivityLightTracker device2(&project, 2, false, clock.Get());
    MIDIActivityLightTracker anyInput(&project, -1, false, clock.Get());
    MIDIActivityLightTracker internal(&project, -1, true, clock.Get());
    MIDIActivityLightTracker device3(&project, 3, false, clock.Get());

    Send(project, 0x00403C99, 2, 0);   // note-on, channel 10, input device 2
    EXPECT_EQ(device2.GetGlow(2, 9), 1.0f);
    EXPECT_EQ(device2.GetGlow(2, -1), 1.0f);
    EXPECT_EQ(device2.GetGlow(2, 0), 0.0f);
    EXPECT_EQ(anyInput.GetGlow(-1, 9), 1.0f);
    EXPECT_EQ(internal.GetGlow(-1, -1), 0.0f);
    EXPECT_EQ(device3.GetGlow(3, -1), 0.0f);

    // An internal source 2 reaches only trackers of internal sources.
    Send(project, 0x90, 2, 1);
    EXPECT_EQ(internal.GetGlow(2, 0), 1.0f);
    EXPECT_EQ(device2.GetGlow(2, 0), 0.0f);
    project.SendNotification(1000, nullptr);   // other notifications are ignored
}

TEST(MIDIActivityLights, GlowFadesOverOneSecond)
{
    Observable project;
    Clock clock;
    MIDIActivityLightTracker t(&project, -1, false, clock.Get());
    Send(project, 0x91, 4, 0);
    clock.now += 500;
    EXPECT_FLOAT_EQ(t.GetGlow(4, 1), 0.5f);
    clock.now += 499;
    EXPECT_NEAR(t.GetGlow(4, 1), 0.001f, 1e-6);
    clock.now += 1;
    EXPECT_EQ(t.GetGlow(4, 1), 0.0f);

    // One record per device; the all-devices lamp shows the latest of any.
    Send(project, 0x92, 5, 0);
    Send(project, 0x93, 4, 0);
    EXPECT_EQ(t.GetRecordCount(), 2);
    clock.now += 200;
    Send(project, 0x95, 6, 0);
    const MIDIActivityRecord all = t.GetActivity(-1, false);
    EXPECT_EQ(all.lastMessage[5], clock.now);
    EXPECT_EQ(all.lastMessage[2], clock.now - 200);
    EXPECT_EQ(t.GetRecordCount(), 3);
    // A lookup of an unseen device gives it an empty record.
    EXPECT_EQ(t.GetActivity(9, false).lastMessage[0], 0);
    EXPECT_EQ(t.GetRecordCount(), 4);
}

TEST(MIDIActivityLights, LampPaintsAndLeavesTheObservable)
{
    Observable project;
    Clock clock;
    auto led = std::make_unique<MIDIActivityLightLED>(&project, 1, 0, false, clock.Get());
    EXPECT_EQ(led->getWidth(), 6);
    bool self = true, children = true;
    led->getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_FALSE(children);
    juce::Image dark(juce::Image::ARGB, 6, 6, true);
    {
        juce::Graphics g(dark);
        led->paint(g);
    }
    EXPECT_GT(dark.getPixelAt(3, 3).getAlpha(), 0);   // the body is drawn even when dark
    EXPECT_EQ(dark.getPixelAt(0, 0).getAlpha(), 0);   // inside a one-pixel margin
    led.reset();
    Send(project, 0x90, 1, 0);   // nobody left to notify

    EXPECT_EQ(MIDIDeviceComboItem::LampArea(8, 20).getX(), 0.0f);
    EXPECT_EQ(MIDIDeviceComboItem::LampArea(100, 20), juce::Rectangle<float>(89.0f, 7.0f, 6.0f, 6.0f));
}
