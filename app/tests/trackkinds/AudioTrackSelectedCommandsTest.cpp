// The tuner and monitoring switched from one audio track reach every selected
// audio track whose state differs, in one undo step that undoes exactly.
#include "AudioTrackTestSupport.h"

#include "CAudioTrack.h"

#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using kindstest::KindsWorld;

TEST(AudioTrackSelectedCommands, TunerAndMonitoringFollowTheSelectionInOneUndoStep)
{
    struct Case
    {
        const char* name;
        std::function<void(CAudioTrack&)> invoke;
        std::function<bool(const CAudioTrack&)> state;
        std::function<void(CAudioTrack&)> preset;
    };
    const Case cases[] = {
        {"tuner command", [](CAudioTrack& t) { t.OnCommand(14062); },
         [](const CAudioTrack& t) { return t.IsTunerShown(); }, [](CAudioTrack& t) { t.SetTunerShown(true, false); }},
        {"tuner button",
         [](CAudioTrack& t) {
             t.Notify(1001, reinterpret_cast<void*>(static_cast<std::intptr_t>(CAudioTrack::kTunerButtonID)), nullptr);
         },
         [](const CAudioTrack& t) { return t.IsTunerShown(); }, [](CAudioTrack& t) { t.SetTunerShown(true, false); }},
        {"monitor button",
         [](CAudioTrack& t) {
             t.Notify(1001, reinterpret_cast<void*>(static_cast<std::intptr_t>(CAudioTrack::kMonitorButtonID)),
                      nullptr);
         },
         [](const CAudioTrack& t) { return t.IsMonitoring(); }, [](CAudioTrack& t) { t.SetMonitoring(true, false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KindsWorld w;
        CAudioTrack& a = w.AddAudio();
        CAudioTrack& b = w.AddAudio();
        CAudioTrack& c3 = w.AddAudio();
        CAudioTrack& unselected = w.AddAudio();
        for (CAudioTrack* selected : {&a, &b, &c3})
        {
            selected->selected = true;
            w.project.selectedIDs.push_back(selected->GetTrackID());
        }
        // b is on already: it stays on and records nothing of its own.
        c.preset(b);
        w.undo.NextUndoSet();

        c.invoke(a);
        EXPECT_TRUE(c.state(a));
        EXPECT_TRUE(c.state(b));
        EXPECT_TRUE(c.state(c3));
        EXPECT_FALSE(c.state(unselected));

        // One undo takes back every track that changed, and only those.
        w.undo.Undo();
        EXPECT_FALSE(c.state(a));
        EXPECT_TRUE(c.state(b));
        EXPECT_FALSE(c.state(c3));
        EXPECT_FALSE(c.state(unselected));
        EXPECT_FALSE(w.undo.CanUndo()) << "nothing else was recorded";
        w.undo.Redo();
        EXPECT_TRUE(c.state(a));
        EXPECT_TRUE(c.state(c3));

        // Switching off from a reaches all three, again as one step.
        c.invoke(a);
        EXPECT_FALSE(c.state(a));
        EXPECT_FALSE(c.state(b));
        EXPECT_FALSE(c.state(c3));
        w.undo.Undo();
        EXPECT_TRUE(c.state(a));
        EXPECT_TRUE(c.state(b));
        EXPECT_TRUE(c.state(c3));
    }
}
