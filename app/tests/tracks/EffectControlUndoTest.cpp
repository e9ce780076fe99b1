// A deleted effect loses its audio-control items and LFOs in one record of
// the undo step: undo brings each back as it was, redo takes them away again,
// and a record whose track has gone does nothing.
#include "AutomationTestSupport.h"

#include "EffectControlUndo.h"

#include "tonehub/effects/CGain.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace automationtest;

namespace
{
class EffectControls : public EngineLanesTest
{
protected:

    // Items on parameters 0.. (every second one fed by the source track), LFOs on parameters 10..
    static void AddControls(CEffectAudioControl& control, std::uint32_t owner, std::uint32_t source, int items, int lfos)
    {
        for (int i = 0; i < items; ++i)
        {
            _tAudControlStructBase item;
            item.parameterIndex = i;
            item.ownerTrackID = owner;
            item.sourceTrackID = i % 2 == 0 ? source : 0;
            item.scale = 0.25 * (i + 1);
            item.attack = 0.01 * (i + 1);
            item.release = 0.2;
            item.controllerID = juce::Uuid();
            ASSERT_TRUE(control.Add(item));
        }
        for (int i = 0; i < lfos; ++i)
        {
            TLFOInfo lfo;
            lfo.parameterIndex = 10 + i;
            lfo.waveform = i + 1;
            lfo.sync = false;
            lfo.frequency = 2.0 + i;
            lfo.controllerID = juce::Uuid();
            control.AddLFO(lfo);
        }
    }
    static std::vector<_tAudControlStructBase> Items(CEffectAudioControl& control)
    {
        std::vector<_tAudControlStructBase> out;
        for (int i = 0; i < control.NumItems(); ++i)
            if (_tAudControlStructBase item; control.GetItem(i, item))
                out.push_back(item);
        return out;
    }
    static std::vector<TLFOInfo> LFOs(CEffectAudioControl& control)
    {
        std::vector<TLFOInfo> out;
        for (int i = 0; i < control.GetNumLFOs(); ++i)
            if (TLFOInfo lfo; control.GetLFOInfo(i, lfo))
                out.push_back(lfo);
        return out;
    }
    static void ExpectSame(const std::vector<_tAudControlStructBase>& a, const std::vector<_tAudControlStructBase>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ(a[i].controllerID, b[i].controllerID) << i;
            EXPECT_EQ(a[i].parameterIndex, b[i].parameterIndex) << i;
            EXPECT_EQ(a[i].ownerTrackID, b[i].ownerTrackID) << i;
            EXPECT_EQ(a[i].sourceTrackID, b[i].sourceTrackID) << i;
            EXPECT_DOUBLE_EQ(a[i].scale, b[i].scale) << i;
            EXPECT_DOUBLE_EQ(a[i].attack, b[i].attack) << i;
        }
    }
    static void ExpectSame(const std::vector<TLFOInfo>& a, const std::vector<TLFOInfo>& b)
    {
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
        {
            EXPECT_EQ(a[i].controllerID, b[i].controllerID) << i;
            EXPECT_EQ(a[i].parameterIndex, b[i].parameterIndex) << i;
            EXPECT_EQ(a[i].waveform, b[i].waveform) << i;
            EXPECT_DOUBLE_EQ(a[i].frequency, b[i].frequency) << i;
        }
    }
};
} // namespace

TEST_F(EffectControls, DeletingAnEffectTakesItsControlsAwayInOneUndoableRecord)
{
    struct Case
    {
        const char* what;
        int items;
        int lfos;
        bool withUndo;
    };
    const Case cases[] = {
        {"items", 3, 0, true},       {"LFOs", 0, 2, true},  {"both", 2, 2, true},
        {"both without undo", 2, 2, false}, {"none", 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        undo.ClearUndoHistory();
        AudioTrack track(*mixer, kTrackAudio, true);
        AudioTrack source(*mixer, kTrackAudio, true);
        auto* gain = new CGain();
        track.chain.Insert(gain);
        CEffectAudioControl* control = gain->GetEffectAudioController(true);
        AddControls(*control, track.GetEngineTrack()->GetTrackID(), source.GetEngineTrack()->GetTrackID(), c.items,
                    c.lfos);
        const auto items = Items(*control);
        const auto lfos = LFOs(*control);
        ASSERT_EQ(static_cast<int>(items.size()), c.items);

        undo.NextUndoSet("UNDO_RemoveEffect");
        track.OnEffectDelete(gain, c.withUndo);
        EXPECT_EQ(control->NumItems(), 0);
        EXPECT_EQ(control->GetNumLFOs(), 0);
        const bool recorded = c.withUndo && c.items + c.lfos > 0;
        if (recorded)
            EXPECT_GT(undo.NumUndoNodes(), 0);

        undo.Undo();
        if (recorded)
        {
            ExpectSame(Items(*control), items);
            ExpectSame(LFOs(*control), lfos);
        }
        else
        {
            EXPECT_EQ(control->NumItems(), 0);
            EXPECT_EQ(control->GetNumLFOs(), 0);
        }
        undo.Redo();
        EXPECT_EQ(control->NumItems(), 0);
        EXPECT_EQ(control->GetNumLFOs(), 0);
        // And back once more: the record serves again.
        undo.Undo();
        EXPECT_EQ(control->NumItems(), recorded ? c.items : 0);
        EXPECT_EQ(control->GetNumLFOs(), recorded ? c.lfos : 0);
    }
}

TEST_F(EffectControls, AnIdThatNamesNoEffectChangesNothingAndARecordOfAGoneTrackDoesNothing)
{
    AudioTrack track(*mixer, kTrackAudio, true);
    EXPECT_FALSE(RemoveAllAudioControl(&track, 987654, true));
    EXPECT_FALSE(RemoveAllLFOControllers(&track, 987654, true));
    EXPECT_EQ(undo.NumUndoNodes(), 0);

    std::uint32_t goneID = 0;
    {
        AudioTrack gone(*mixer, kTrackAudio, true);
        goneID = gone.GetTrackID();
    }
    // The effect lives on in another track's chain under the same id: the record still leaves it alone.
    auto* gain = new CGain();
    track.chain.Insert(gain);
    TLFOInfo lfo;
    lfo.parameterIndex = 1;
    CEffectControlUndo record(goneID, gain->ID(), {}, {lfo});
    record.Apply(false);
    EXPECT_EQ(gain->GetEffectAudioController(false), nullptr);
}
