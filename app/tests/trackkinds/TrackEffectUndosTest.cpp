// The added-effect undo records a new track (a duplicate) gets for its chain:
// undo takes every effect out, redo puts the very same effects back in their
// order, for every kind with an effects chain.
#include "MixTrackTestSupport.h"

#include "CAudioTrack.h"
#include "FXSendTrack.h"
#include "MasterTrack.h"
#include "OutputTrack.h"
#include "ReWireTrack.h"
#include "SubMixTrack.h"
#include "TrackEffectEdits.h"

#include "tonehub/effects/CChannels.h"
#include "tonehub/effects/CCompressor.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/CGain.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
template <typename Effect> Effect* Running()
{
    auto* effect = new Effect();
    effect->setActive(true);
    return effect;
}

std::vector<CAudioEffect*> Effects(CPCMAudTrack& t)
{
    std::vector<CAudioEffect*> out;
    if (CEffectChain* chain = t.GetEffectChain())
        for (int i = 0; i < chain->NumEffects(); ++i)
            out.push_back(chain->GetEffect(i));
    return out;
}
} // namespace

TEST(TrackEffectUndos, UndoTakesTheChainAwayAndRedoPutsTheSameEffectsBackForEveryKind)
{
    struct Case
    {
        const char* name;
        std::function<CPCMAudTrack&(mixkinds::MixWorld&)> make;
    };
    const std::vector<Case> cases = {
        {"send", [](mixkinds::MixWorld& w) -> CPCMAudTrack& { return w.Make<CFXSendTrack>(); }},
        {"submix", [](mixkinds::MixWorld& w) -> CPCMAudTrack& { return w.Make<CSubMixTrack>(); }},
        {"master", [](mixkinds::MixWorld& w) -> CPCMAudTrack& { return w.Make<CMasterTrack>(); }},
        {"output bus", [](mixkinds::MixWorld& w) -> CPCMAudTrack& { return w.Make<COutputTrack>(); }},
        {"audio", [](mixkinds::MixWorld& w) -> CPCMAudTrack& { return w.Make<CAudioTrack>(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mixkinds::MixWorld w;
        CPCMAudTrack& t = c.make(w);
        CEffectChain* chain = t.GetEffectChain();
        ASSERT_NE(chain, nullptr);
        chain->Insert(Running<CGain>());
        chain->Insert(Running<CCompressor>());
        chain->Insert(Running<CChannels>());
        const std::vector<CAudioEffect*> before = Effects(t);
        w.undo.NextUndoSet();
        const int steps = w.undo.CanUndo();

        // Through the track's own operation, as a duplicate calls it.
        static_cast<CTrack&>(t).AddEffectsUndo();
        EXPECT_EQ(w.undo.CanUndo(), steps + 1) << "one step for the whole chain";
        w.undo.Undo();
        EXPECT_TRUE(Effects(t).empty());
        w.undo.Redo();
        EXPECT_EQ(Effects(t), before);
        w.undo.Undo();
        EXPECT_TRUE(Effects(t).empty());
        w.undo.Redo();
        EXPECT_EQ(Effects(t), before);
    }
}

TEST(TrackEffectUndos, AnEmptyOrMissingChainRecordsNothing)
{
    mixkinds::MixWorld w;
    // A submix without effects, and a ReWire placeholder without a chain.
    for (CPCMAudTrack* t : {static_cast<CPCMAudTrack*>(&w.Make<CSubMixTrack>()),
                            static_cast<CPCMAudTrack*>(&w.Make<CReWireTrack>())})
    {
        w.undo.NextUndoSet();
        const int steps = w.undo.CanUndo();
        static_cast<CTrack*>(t)->AddEffectsUndo();
        EXPECT_EQ(w.undo.CanUndo(), steps);
    }
}
