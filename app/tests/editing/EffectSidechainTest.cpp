// Side-chain routing on real tracks with an effect that takes a side chain:
// connecting, clearing, refusing a feedback loop, undo both ways, the host of
// an effect, and the effect windows queued to be built again.
#include "EditTestSupport.h"

#include "EffectSidechain.h"
#include "TrackEffectEdits.h"

#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{
// An effect with a side-chain input (as compressors and gates have).
class Ducker : public CAudioEffectV3
{
public:
    Ducker() { setActive(true); }
    GUID GetEffectGUID() override { return GUID{0x5D0C4E11, 1, 2, {3}}; }
    const char* GetEffectName() override { return "Ducker"; }
    const char* GetEffectTipName() override { return "Ducker"; }
    const char* GetEffectDescription() override { return ""; }
    const char* GetEffectManufacturer() override { return ""; }
    int GetEffectMajorVersion() override { return 3; }
    int GetEffectMinorVersion() override { return 0; }
    PresetDescription* GetPresetList(int& count) override
    {
        count = 0;
        return nullptr;
    }
    void DeletePresetList(PresetDescription* list) override { delete[] list; }
    void ProcessV2(InterlacedAudioBuffer*) override {}
    bool SetSideChain(CPCMTrack* track, TAudioReaderType type, double time) override
    {
        mAcceptsSideChainAudio = true;
        mSideChainTrack = track;
        mSideChainType = type;
        startTime = time;
        return true;
    }
    bool ReleaseSideChain() override
    {
        mSideChainTrack = nullptr;
        ++releases;
        return true;
    }
    double startTime = -1.0;
    int releases = 0;
};

struct SideWorld : edittest::EditWorld
{
    SideWorld()
    {
        EditUserHooks hooks;
        hooks.showError = [this](const char* title, const std::string&) { errors.emplace_back(title); };
        editor.SetUserHooks(hooks);
    }
    Ducker* AddDucker(CTrack* track)
    {
        auto* effect = new Ducker();
        EXPECT_TRUE(InsertTrackEffect(*static_cast<CPCMAudTrack*>(track), effect, 0));
        return effect;
    }
    static CPCMTrack* Engine(CTrack* t) { return static_cast<CPCMAudTrack*>(t)->GetEngineTrack(); }
    std::vector<std::string> errors;
};
} // namespace

TEST(EffectSidechain, ConnectingAndClearingAreUndoneBothWays)
{
    SideWorld w;
    CTrack* host = w.Append(kTrackAudio);
    CTrack* voice = w.Append(kTrackAudio);
    CTrack* drums = w.Append(kTrackAudio);
    Ducker* effect = w.AddDucker(host);
    CEffectChain* chain = static_cast<CPCMAudTrack*>(host)->GetEffectChain();

    struct Step
    {
        CTrack* source;
        int type;
    } steps[] = {{voice, kReaderPostFader}, {drums, kReaderDry}, {nullptr, 0}};
    CPCMTrack* previous = nullptr;
    TAudioReaderType previousType = effect->GetSideChainType();
    for (const Step& step : steps)
    {
        ASSERT_TRUE(w.editor.RouteEffectSidechain(effect, host, chain, 0, step.source, step.type));
        EXPECT_STREQ("UNDO_SetEffectSidechain", w.undo.GetUndoSetName());
        CPCMTrack* now = step.source != nullptr ? SideWorld::Engine(step.source) : nullptr;
        EXPECT_EQ(now, effect->GetSideChainTrack());
        w.undo.Undo();
        EXPECT_EQ(previous, effect->GetSideChainTrack()) << "undo gives back the earlier source";
        if (previous != nullptr)
        {
            EXPECT_EQ(previousType, effect->GetSideChainType());
        }
        w.undo.Redo();
        EXPECT_EQ(now, effect->GetSideChainTrack());
        previous = now;
        previousType = effect->GetSideChainType();
    }
    EXPECT_TRUE(w.errors.empty());
}

TEST(EffectSidechain, ClearingAnEffectWithoutSideChainStillRecordsAStep)
{
    SideWorld w;
    CTrack* host = w.Append(kTrackAudio);
    Ducker* effect = w.AddDucker(host);
    const int nodes = w.undo.NumUndoNodes();
    w.editor.SetEffectSidechain(effect, host, static_cast<CPCMAudTrack*>(host)->GetEffectChain(), 0, nullptr, 0, true);
    ASSERT_EQ(nodes + 1, w.undo.NumUndoNodes());
    auto* record = dynamic_cast<CEffectSidechainUndo*>(w.undo.GetLastNode());
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(6, record->GetKind());
    EXPECT_EQ(0u, record->Before().sourceTrackID);
    EXPECT_EQ(0u, record->After().sourceTrackID);
    EXPECT_EQ(effect->ID(), record->After().effectID);
    EXPECT_EQ(0, record->GetHostTrackIndex());
}

TEST(EffectSidechain, ARouteThatWouldFeedBackIsRefused)
{
    SideWorld w;
    CTrack* folder = w.Append(kTrackSubmix);
    CTrack* inside = w.Append(kTrackAudio);
    ASSERT_TRUE(folder->AddChildTrack(inside, -1, false));
    CTrack* other = w.Append(kTrackAudio);
    Ducker* effect = w.AddDucker(inside);
    CEffectChain* chain = static_cast<CPCMAudTrack*>(inside)->GetEffectChain();

    struct Case
    {
        const char* what;
        CTrack* source;
        bool refused;
    } cases[] = {
        {"the host itself", inside, true},
        {"the folder the host plays into", folder, true},
        {"an unrelated track", other, false},
    };
    for (const Case& c : cases)
    {
        w.errors.clear();
        const int nodes = w.undo.NumUndoNodes();
        CPCMTrack* before = effect->GetSideChainTrack();
        EXPECT_EQ(!c.refused, w.editor.RouteEffectSidechain(effect, inside, chain, 0, c.source, kReaderPostFader))
            << c.what;
        if (c.refused)
        {
            EXPECT_EQ(before, effect->GetSideChainTrack()) << c.what;
            EXPECT_EQ(nodes, w.undo.NumUndoNodes()) << c.what;
            EXPECT_EQ(std::vector<std::string>{"SIDECHAIN_FeedbackTitle"}, w.errors) << c.what;
        }
        else
        {
            EXPECT_EQ(SideWorld::Engine(c.source), effect->GetSideChainTrack()) << c.what;
        }
    }
}

TEST(EffectSidechain, TheHostOfAnEffectIsTheTrackThatHoldsIt)
{
    SideWorld w;
    CTrack* first = w.Append(kTrackAudio);
    w.Append(kTrackAudio);
    CTrack* third = w.Append(kTrackAudio);
    w.AddDucker(first);
    Ducker* onThird = w.AddDucker(third);
    EXPECT_EQ(third, w.editor.FindTrackOfEffect(onThird));
    EXPECT_EQ(nullptr, w.editor.FindTrackOfEffect(nullptr));
    Ducker loose;
    EXPECT_EQ(nullptr, w.editor.FindTrackOfEffect(&loose));
}

namespace
{
struct Windows : IEffectWindows
{
    bool HasEditor(CAudioEffect&) override { return true; }
    bool HasWindow(CAudioEffect& e) override { return open.count(&e) != 0; }
    void DeleteEffectDialog(CAudioEffect& e, bool doAsync) override
    {
        open.erase(&e);
        log.push_back(std::string("delete") + (doAsync ? " async" : ""));
    }
    bool OpenEffectDialog(CAudioEffect& e, CPCMAudTrack&, std::intptr_t owner, int mode) override
    {
        open.insert(&e);
        log.push_back("open " + std::to_string(owner) + " " + std::to_string(mode));
        return true;
    }
    bool IsWindowOnScreen(CAudioEffect&) override { return false; }
    void ShowWindow(CAudioEffect&, bool owned) override { log.push_back(owned ? "show owned" : "show"); }
    std::set<CAudioEffect*> open;
    std::vector<std::string> log;
};
} // namespace

TEST(EffectSidechain, QueuedEffectWindowsAreBuiltAgainOnceAndStaleEntriesSkipped)
{
    SideWorld w;
    CTrack* host = w.Append(kTrackAudio);
    Ducker* effect = w.AddDucker(host);
    Windows windows;
    windows.open.insert(effect);
    CEffectWindowQueue queue(w.editor, &windows);
    const auto id = static_cast<std::int32_t>(host->GetTrackID());
    queue.Append({effect->ID(), id, 7, 2});
    queue.Append({effect->ID() + 1000, id, 7, 2}); // effect gone
    queue.Append({effect->ID(), id + 1000, 7, 2}); // track gone
    EXPECT_EQ(1, queue.ProcessEffectWindowQueue());
    EXPECT_EQ((std::vector<std::string>{"delete async", "open 7 2", "show"}), windows.log);
    EXPECT_TRUE(queue.Entries().empty());
    EXPECT_EQ(0, queue.ProcessEffectWindowQueue()) << "each entry is processed once";
}
