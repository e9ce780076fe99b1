// Which MIDI tracks hear the live input, on tracks of the MIDI kind whose
// engine tracks carry the monitoring, arming and live-input flags.
#include "EditTestSupport.h"

#include "../tracks/AudioTrackTestSupport.h"

#include "tonehub/mixer/CPCMTrack.h"

#include <gtest/gtest.h>

namespace
{
// Monitoring switched on the engine track (what the MIDI track kind does).
class MidiKindTrack : public audiotest::AudioTrack
{
public:
    MidiKindTrack() : AudioTrack(kTrackMIDI) {}
    void SetMonitoring(bool on, bool) override { GetEngineTrack()->SetIsMonitoring(on ? 1 : 0); }
};

struct LiveWorld : edittest::SoundWorld
{
    LiveWorld() : SoundWorld("Keys", "-c 1", "synth 0.5 sine 440")
    {
        EditSelectionHooks hooks;
        hooks.focusedSoundPageMidiClip = [this] { return edited; };
        editor.SetSelectionHooks(hooks);
    }
    CPCMAudTrack* Midi()
    {
        auto* track = new MidiKindTrack();
        track->SetMixerTrack(std::make_unique<audiotest::EngineStrip>(*track));
        editList.InsertTrack(track, -1);
        track->GetEngineTrack()->SetIsMonitoringLiveMIDI(1);
        return track;
    }
    static void Arm(CPCMAudTrack* t) { t->GetEngineTrack()->SetArmed(1, 0, 1); }
    static bool Hears(CPCMAudTrack* t) { return t->GetEngineTrack()->IsMonitoringLiveMIDI() != 0; }
    CClip* edited = nullptr;
};
} // namespace

TEST(LiveMidiTracks, AnUnselectedUnarmedTrackMonitorsWhenNothingElseDecides)
{
    LiveWorld w;
    CPCMAudTrack* only = w.Midi();
    ASSERT_FALSE(only->IsMonitoring());
    w.editor.UpdateLiveMIDITracks();
    EXPECT_TRUE(only->IsMonitoring());
}

TEST(LiveMidiTracks, TheArmedTrackTakesTheLiveInputFromASelectedOne)
{
    LiveWorld w;
    CPCMAudTrack* armed = w.Midi();
    CPCMAudTrack* selected = w.Midi();
    CPCMAudTrack* other = w.Midi();
    other->SetMonitoring(true, false);
    LiveWorld::Arm(armed);
    w.editor.SelectTrack(1, false, -1, true, false);
    w.editor.UpdateLiveMIDITracks();
    EXPECT_TRUE(armed->IsMonitoring());
    EXPECT_TRUE(LiveWorld::Hears(armed));
    EXPECT_TRUE(selected->IsMonitoring());
    EXPECT_FALSE(LiveWorld::Hears(selected)) << "the selected track no longer hears the live input";
    EXPECT_FALSE(other->IsMonitoring());
}

TEST(LiveMidiTracks, TheSelectionDecidesWithoutArmedTracks)
{
    struct Case
    {
        const char* what;
        std::vector<int> selected; // list indexes
        std::vector<bool> monitoring;
    } cases[] = {
        {"a selected MIDI track", {2}, {false, false, true, false}},
        {"a selected folder: its first MIDI child", {0}, {false, true, false, false}},
        {"two selected tracks", {1, 3}, {false, true, false, true}},
    };
    for (const Case& c : cases)
    {
        LiveWorld w;
        CTrack* folder = w.Append(kTrackSubmix);
        CPCMAudTrack* first = w.Midi();
        CPCMAudTrack* second = w.Midi();
        ASSERT_TRUE(folder->AddChildTrack(first, -1, false));
        ASSERT_TRUE(folder->AddChildTrack(second, -1, false));
        CPCMAudTrack* outside = w.Midi();
        outside->SetMonitoring(true, false);
        for (int index : c.selected)
            w.editor.SelectTrack(index, false, -1, false, false);
        w.editor.UpdateLiveMIDITracks();
        const std::vector<bool> monitoring{false, first->IsMonitoring(), second->IsMonitoring(),
                                           outside->IsMonitoring()};
        EXPECT_EQ(c.monitoring, monitoring) << c.what;
    }
}

TEST(LiveMidiTracks, TheClipInTheFocusedSoundPageDecides)
{
    LiveWorld w;
    ASSERT_TRUE(w.ok);
    CPCMAudTrack* a = w.Midi();
    CPCMAudTrack* edited = w.Midi();
    CPCMAudTrack* armed = w.Midi();
    a->SetMonitoring(true, false);
    LiveWorld::Arm(armed);
    w.edited = w.Clip(edited, 0);
    w.editor.UpdateLiveMIDITracks();
    EXPECT_TRUE(edited->IsMonitoring());
    EXPECT_FALSE(LiveWorld::Hears(edited)) << "an armed track holds the live input";
    EXPECT_FALSE(a->IsMonitoring()) << "an unarmed other track stops";
    EXPECT_TRUE(armed->IsMonitoring());
}

TEST(LiveMidiTracks, NoMidiTracksNothingChanges)
{
    LiveWorld w;
    CTrack* audio = w.Append(kTrackAudio);
    w.editor.UpdateLiveMIDITracks();
    EXPECT_FALSE(audio->IsMonitoring());
}
