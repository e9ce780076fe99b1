// A track that becomes selected asks the mixer view to bring its strip
// forward: once per selection, never when it was selected already, never on
// deselection.
#include "AudioTrackTestSupport.h"

#include "ITrackMixerStrip.h"

#include <gtest/gtest.h>

#include <vector>

using audiotest::AudioTrack;
using audiotest::World;

namespace
{
class SeenMixerView : public ITrackMixerView
{
public:
    SeenMixerView() { TrackMixerView() = this; }
    ~SeenMixerView() override
    {
        if (TrackMixerView() == this)
            TrackMixerView() = nullptr;
    }
    bool BringStripForward(ITrackMixerStrip& strip) override
    {
        brought.push_back(&strip);
        return true;
    }
    std::vector<ITrackMixerStrip*> brought;
};
} // namespace

TEST(MixerStripForward, ATrackBringsItsStripForwardWhenItBecomesSelected)
{
    World w;
    SeenMixerView view;
    AudioTrack& a = w.Add(kTrackAudio);
    AudioTrack& b = w.Add(kTrackMIDI);
    struct Step
    {
        CTrack* track;
        bool select;
        ITrackMixerStrip* brought; // null: nothing brought forward
    };
    const Step steps[] = {
        {&a, true, a.GetMixerTrack()},  {&a, true, nullptr},           {&b, true, b.GetMixerTrack()},
        {&a, false, nullptr},           {&a, false, nullptr},          {&a, true, a.GetMixerTrack()},
        {&b, true, nullptr},
    };
    int i = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(i++);
        view.brought.clear();
        s.track->SetSelected(s.select);
        EXPECT_EQ(s.select, s.track->IsSelected());
        if (s.brought == nullptr)
            EXPECT_TRUE(view.brought.empty());
        else
            EXPECT_EQ(std::vector<ITrackMixerStrip*>{s.brought}, view.brought);
    }
}

TEST(MixerStripForward, WithoutAMixerViewSelectingOnlySelects)
{
    World w;
    ASSERT_EQ(nullptr, TrackMixerView());
    AudioTrack& a = w.Add(kTrackAudio);
    a.SetSelected(true);
    EXPECT_TRUE(a.IsSelected());
}
