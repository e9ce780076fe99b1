// Merging MIDI clips through the engine's render: the merged clip plays the
// same events as the clips at the same times, takes the common meter (4/4
// when they differ), lands on the lowest lane, is muted only when all clips
// were, and the clips' own mutes come back after the render.
#include "MidiTrackTestSupport.h"

#include "CLane.h"
#include "CMIDIClip.h"

#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiEvent.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using miditest::MidiWorld;

namespace
{
// A clip of a bar with notes (note, start ms, end ms) placed at a time.
CMIDIClip* MakeClip(CMIDITrack& track, double at, int lane, const std::vector<std::tuple<int, double, double>>& notes)
{
    auto* clip = new CMIDIClip();
    clip->IncrementRefCount();
    clip->SetObeyTempoMap(false, false);
    CMidiSound* sound = clip->GetSound();
    for (const auto& [note, on, off] : notes)
    {
        sound->AddMidiEvent(0x90u | (static_cast<std::uint32_t>(note) << 8) | (100u << 16), on, true, nullptr);
        sound->AddMidiEvent(0x80u | (static_cast<std::uint32_t>(note) << 8), off, true, nullptr);
    }
    sound->SortAllEvents(false);
    clip->SetMediaLength(2000.0, false);
    clip->SetLoopPoints(0.0, 2000.0, false, false);
    clip->SetLength(2000.0, false);
    track.AddClip(clip, at, false, lane);
    DeleteMyObject(clip);
    return clip;
}

// Note-on and note-off events as (message without velocity of offs, time ms).
std::vector<std::pair<std::uint32_t, double>> Notes(CMIDIClip* clip, double shift)
{
    std::vector<std::pair<std::uint32_t, double>> out;
    CMidiSound* sound = clip->GetSound();
    for (int i = 0; i < sound->GetMidiEventList()->NumNodes(); ++i)
    {
        const _tMIDIEvent* e = sound->GetMidiEventByIndex(i);
        const std::uint32_t status = e->message & 0xF0u;
        const bool on = status == 0x90u && ((e->message >> 16) & 0x7Fu) != 0;
        if (on)
            out.push_back({e->message & 0xFFFFFFu, e->time + shift});
        else if (status == 0x80u || status == 0x90u)
            out.push_back({0x80u | (e->message & 0xFF00u), e->time + shift});
    }
    return out;
}
} // namespace

TEST(ClipMergeMidi, TheMergedClipPlaysTheSameNotes)
{
    MidiWorld w;
    CMIDITrack& t = w.AddMidi();
    t.InsertLane(false, false, -1, false, -1, false, false);
    CMIDIClip* a = MakeClip(t, 0.0, 1, {{60, 0.0, 500.0}, {64, 250.0, 750.0}});
    CMIDIClip* b = MakeClip(t, 3000.0, 0, {{67, 100.0, 400.0}});
    a->SetTimeSig(3, 4, false);
    b->SetTimeSig(4, 4, false);
    b->SetMuted(true, false);
    std::vector<std::pair<std::uint32_t, double>> expected = Notes(a, 0.0);
    for (const auto& n : Notes(b, 3000.0))
        expected.push_back(n);

    std::vector<ITrackClip*> selection{a, b};
    CMIDIClip* merged = t.MergeClips({a, b}, &selection, true, true);
    ASSERT_NE(nullptr, merged);
    EXPECT_TRUE(selection.empty());
    ASSERT_EQ(1, t.GetClipCount());
    EXPECT_EQ(merged, t.GetClip(0));
    EXPECT_EQ(t.GetLane(0)->laneID, merged->GetLaneID());
    EXPECT_EQ(4, merged->GetTimeSigNumerator());
    EXPECT_FALSE(merged->IsMuted());
    // The merged-away clip keeps its own mute for undo.
    EXPECT_TRUE(b->IsMuted());

    const auto got = Notes(merged, 0.0);
    std::string listing;
    for (const auto& [m, time] : got)
        listing += std::to_string(m) + "@" + std::to_string(time) + " ";
    ASSERT_EQ(expected.size(), got.size()) << listing;
    auto sorted = [](std::vector<std::pair<std::uint32_t, double>> v) {
        std::sort(v.begin(), v.end(), [](const auto& x, const auto& y) {
            return x.second != y.second ? x.second < y.second : x.first < y.first;
        });
        return v;
    };
    const auto e = sorted(expected);
    const auto g = sorted(got);
    for (std::size_t i = 0; i < e.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].first, g[i].first);
        EXPECT_NEAR(e[i].second, g[i].second, 0.11);
    }

    // Muted clips only: a muted clip; kept apart from the track when not added.
    CMIDITrack& u = w.AddMidi();
    CMIDIClip* c = MakeClip(u, 0.0, 0, {{60, 0.0, 100.0}});
    c->SetMuted(true, false);
    CMIDIClip* alone = u.MergeClips({c}, nullptr, false, false);
    ASSERT_NE(nullptr, alone);
    EXPECT_TRUE(alone->IsMuted());
    EXPECT_TRUE(c->IsMuted());
    EXPECT_EQ(1, u.GetClipCount());
    EXPECT_EQ(nullptr, alone->GetTrack());
    DeleteMyObject(alone);
    EXPECT_EQ(nullptr, u.MergeClips({}, nullptr, true, true));
}
