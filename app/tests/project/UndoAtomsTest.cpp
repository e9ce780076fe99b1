// The document's undo records: editor views, effect-parameter mappings, project
// settings and the clip selection, applied through the undo manager.
#include "EditorStateUndo.h"
#include "EffectMappingUndo.h"
#include "ProjectUndo.h"

#include "utilities/CUndoMgr.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
class FakeClip : public IEditorViewClip
{
public:
    FakeClip(int id, int kind) : m_id(id), m_kind(kind)
    {
        for (auto& block : m_blocks)
            std::memset(block, 0, sizeof block);
    }
    int GetClipID() const override { return m_id; }
    int GetClipKind() const override { return m_kind; }
    int GetEditorPage() const override { return page; }
    void SetEditorPage(int p) override { page = p; }
    std::uint8_t* ViewStateBlock(Block block) override { return m_blocks[block]; }
    int GetStepGrid() const override { return stepGrid; }
    void SetStepGrid(int grid) override { stepGrid = grid; }
    void SetEditorStateChanged() override { ++changedFlags; }

    int page = 0;
    int stepGrid = 0;
    int changedFlags = 0;

private:
    int m_id;
    int m_kind;
    std::uint8_t m_blocks[3][kViewStateSize];
};

struct EditorFixture : ::testing::Test
{
    void SetUp() override
    {
        SetEditorStateContext({[this] { return shownClip; }, [this] { return timeMode; }});
    }
    void TearDown() override { SetEditorStateContext({}); }
    int shownClip = 7;
    bool timeMode = false;
};
} // namespace

TEST_F(EditorFixture, OneEditorRecordPerSetAndOnlyForTheShownClip)
{
    CUndoMgr undo;
    FakeClip clip(7, 0);
    FakeClip other(8, 0);
    undo.NextUndoSet("first");
    AddEditorStateUndo(undo, &clip);
    AddEditorStateUndo(undo, &clip);
    AddEditorStateUndo(undo, &other);
    EXPECT_EQ(undo.NumUndoNodes(), 1);
    undo.NextUndoSet("second");
    AddEditorStateUndo(undo, &clip);
    EXPECT_EQ(undo.NumUndoNodes(), 2);
    // The manager holds copies: each keeps a reference on the clip.
    EXPECT_EQ(clip.GetRefCount(), 3);
    undo.ClearUndoHistory();
    EXPECT_EQ(clip.GetRefCount(), 1);
}

TEST_F(EditorFixture, UndoRestoresTheAudioEditorViewAndUnchangedViewsWriteNothing)
{
    // The clip outlives the history, which holds a reference to it.
    FakeClip clip(7, 0);
    CUndoMgr undo;
    clip.ViewStateBlock(IEditorViewClip::kPrimaryBlock)[3] = 11;
    undo.NextUndoSet("zoom");
    AddEditorStateUndo(undo, &clip);
    // Undo with the view as recorded: nothing written, no flag.
    undo.Undo();
    EXPECT_EQ(clip.changedFlags, 0);
    undo.Redo();
    clip.ViewStateBlock(IEditorViewClip::kPrimaryBlock)[3] = 99;
    undo.Undo();
    EXPECT_EQ(clip.ViewStateBlock(IEditorViewClip::kPrimaryBlock)[3], 11);
    EXPECT_EQ(clip.changedFlags, 1);
}

TEST_F(EditorFixture, StepEditorRecordRestoresPageAndBlockButOnlyGridsOfSevenOrMore)
{
    const struct
    {
        int recordedGrid;
        int expectedGrid;
    } cases[] = {{6, 9}, {7, 7}, {12, 12}};
    CUndoMgr undo;
    for (const auto& c : cases)
    {
        FakeClip clip(7, 1);
        clip.page = 2;
        clip.stepGrid = c.recordedGrid;
        clip.ViewStateBlock(IEditorViewClip::kStepBlock)[0] = 5;
        undo.NextUndoSet("step");
        AddEditorStateUndo(undo, &clip);
        clip.page = 0;
        clip.stepGrid = 9;
        clip.ViewStateBlock(IEditorViewClip::kStepBlock)[0] = 1;
        undo.Undo();
        EXPECT_EQ(clip.page, 2) << c.recordedGrid;
        EXPECT_EQ(clip.ViewStateBlock(IEditorViewClip::kStepBlock)[0], 5) << c.recordedGrid;
        EXPECT_EQ(clip.stepGrid, c.expectedGrid) << c.recordedGrid;
        undo.ClearUndoHistory();
    }
}

TEST_F(EditorFixture, TheCapturedBlockCarriesTheProjectTimeMode)
{
    FakeClip clip(7, 1);
    clip.page = 1;
    timeMode = true;
    CEditorStateUndo record(&clip);
    EXPECT_EQ(record.GetEditorKind(), 3);
    EXPECT_EQ(record.GetViewState()[kViewStateTimeModeOffset], 1);
    // Switching the time mode alone makes the view differ: applying writes it back.
    timeMode = false;
    record.Apply(false);
    EXPECT_EQ(clip.changedFlags, 1);
    EXPECT_EQ(clip.ViewStateBlock(IEditorViewClip::kScoreBlock)[kViewStateTimeModeOffset], 1);
}

namespace
{
struct Mapping
{
    int parameterIndex;
    juce::Uuid id;
    TEffectMappingState state;
};

class FakeMappings : public IEffectMappingManager
{
public:
    void* FindEffect(int effectId) override { return effectExists && effectId == 3 ? &effect : nullptr; }
    void Lock() override { ++locks; }
    void Unlock() override { --locks; }
    void RemoveParamControl(void*, int, int parameterIndex) override
    {
        for (auto it = mappings.begin(); it != mappings.end(); ++it)
            if (it->parameterIndex == parameterIndex)
            {
                mappings.erase(it);
                return;
            }
    }
    void RemoveControlWithID(void*, int, const juce::Uuid& id) override
    {
        for (auto it = mappings.begin(); it != mappings.end(); ++it)
            if (it->id == id)
            {
                mappings.erase(it);
                return;
            }
    }
    void* AddParamControl(void*, int, const TEffectMappingState& state, const juce::Uuid& id) override
    {
        mappings.push_back({state.parameterIndex, id, state});
        return &mappings.back();
    }

    int effect = 0;
    bool effectExists = true;
    int locks = 0;
    std::vector<Mapping> mappings;
};

class NotificationLog : public Observer
{
public:
    void Notify(int code, void*, Observable*) override { codes.push_back(code); }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, 1125, 1126, 1127, -1); }
    std::vector<int> codes;
};

TEffectMappingState State(int parameter, double minimum, double maximum, int order)
{
    TEffectMappingState s;
    s.parameterIndex = parameter;
    s.minimum = minimum;
    s.maximum = maximum;
    s.displayOrder = order;
    s.active = 1;
    s.controller = 21;
    return s;
}
} // namespace

struct MappingFixture : ::testing::Test
{
    void SetUp() override
    {
        project.AddObserver(&log);
        SetEffectMappingServices(&manager, &project);
    }
    void TearDown() override
    {
        SetEffectMappingServices(nullptr, nullptr);
        project.RemoveObserver(&log);
    }
    FakeMappings manager;
    Observable project;
    NotificationLog log;
};

TEST_F(MappingFixture, UndoOfAnAddedMappingThenRedoLeavesOneWithTheRecordedValues)
{
    const juce::Uuid id;
    const TEffectMappingState added = State(4, 0.25, 0.75, 2);
    manager.mappings.push_back({4, id, added});
    CUndoMgr undo;
    undo.NextUndoSet("learn");
    CEffectMappingUndo record(CEffectMappingUndo::kMappingAdded, 3, 1000, &added, id);
    undo.AddUndoNode(record);
    undo.Undo();
    EXPECT_TRUE(manager.mappings.empty());
    undo.Redo();
    ASSERT_EQ(manager.mappings.size(), 1u);
    EXPECT_EQ(manager.mappings[0].id, id);
    EXPECT_EQ(manager.mappings[0].state.displayOrder, 2);
    EXPECT_DOUBLE_EQ(manager.mappings[0].state.minimum, 0.25);
    EXPECT_DOUBLE_EQ(manager.mappings[0].state.maximum, 0.75);
    EXPECT_EQ(log.codes, (std::vector<int>{1127, 1126}));
    EXPECT_EQ(manager.locks, 0);
}

TEST_F(MappingFixture, AChangedMappingSwapsStatesAndSends1125)
{
    const juce::Uuid id;
    const TEffectMappingState before = State(4, 0.0, 1.0, 0);
    const TEffectMappingState after = State(4, 0.5, 1.0, 0);
    manager.mappings.push_back({4, id, after});
    CEffectMappingUndo record(3, 1000, &before, &after, id);
    record.Apply(false);
    ASSERT_EQ(manager.mappings.size(), 1u);
    EXPECT_DOUBLE_EQ(manager.mappings[0].state.minimum, 0.0);
    record.Apply(true);
    ASSERT_EQ(manager.mappings.size(), 1u);
    EXPECT_DOUBLE_EQ(manager.mappings[0].state.minimum, 0.5);
    EXPECT_EQ(log.codes, (std::vector<int>{1125, 1125}));
}

TEST_F(MappingFixture, ARecordOfADeletedEffectDoesNothing)
{
    const TEffectMappingState state = State(1, 0.0, 1.0, 0);
    manager.effectExists = false;
    CEffectMappingUndo record(CEffectMappingUndo::kMappingRemoved, 3, 1000, &state, juce::Uuid());
    record.Apply(false);
    record.Apply(true);
    EXPECT_TRUE(manager.mappings.empty());
    EXPECT_TRUE(log.codes.empty());
    EXPECT_EQ(manager.locks, 0);
}

TEST(EffectMappingState, IsAllZeroWithoutAState)
{
    TEffectMappingState zero{};
    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(&zero);
    for (size_t i = 0; i < sizeof zero; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(offsetof(TEffectMappingState, mapType), 80u);
    EXPECT_EQ(offsetof(TEffectMappingState, minimum), 88u);
    EXPECT_EQ(offsetof(TEffectMappingState, displayOrder), 108u);
}

namespace
{
class FakeProject : public IProjectUndoTarget
{
public:
    bool GetTimeMode() const override { return timeMode; }
    void SetTimeMode(bool t) override { timeMode = t; }
    int GetAutomationMode() const override { return automation; }
    void SetAutomationMode(int m) override { automation = m; }
    void ShowEnvelopeKind(int kind) override { envelope = kind; }
    void DeselectAllClips() override { selected.clear(); }
    void ToggleTrackHeaderEffectArea() override { effectsShown = !effectsShown; }
    void SetVerticalScroll(int p) override { scroll = p; }
    void ClearClipSelection() override { selected.clear(); }
    void SelectClip(IEditorViewClip* c) override { selected.push_back(c); }
    void SetEditorClip(IEditorViewClip* c) override { editor = c; }
    void MarkClipSelectionRecorded() override { ++recorded; }

    bool timeMode = false;
    int automation = 0;
    int envelope = 0;
    bool effectsShown = true;
    int scroll = 0;
    std::vector<IEditorViewClip*> selected;
    IEditorViewClip* editor = nullptr;
    int recorded = 0;
};

struct ProjectUndoFixture : ::testing::Test
{
    void SetUp() override { SetProjectUndoTarget(&project); }
    void TearDown() override { SetProjectUndoTarget(nullptr); }
    FakeProject project;
    FakeClip a{1, 0};
    FakeClip b{2, 1};
};
} // namespace

TEST_F(ProjectUndoFixture, ClipRemovingEditsDeselectOnUndoOrRedoByKind)
{
    project.selected = {&a};
    CProjectUndo end(CProjectUndo::kClipsRemovedEnd);
    end.Apply(true);
    EXPECT_EQ(project.selected.size(), 1u);
    end.Apply(false);
    EXPECT_TRUE(project.selected.empty());

    project.selected = {&a};
    CProjectUndo start(CProjectUndo::kClipsRemovedStart);
    start.Apply(false);
    EXPECT_EQ(project.selected.size(), 1u);
    start.Apply(true);
    EXPECT_TRUE(project.selected.empty());
}

TEST_F(ProjectUndoFixture, SettingsComeFromTheBlockOfTheDirection)
{
    project.timeMode = true;
    CProjectUndo time(CProjectUndo::kTimeMode);
    time.Apply(false);
    EXPECT_FALSE(project.timeMode);
    time.Apply(true);
    EXPECT_TRUE(project.timeMode);

    CProjectUndo automation(CProjectUndo::kAutomationMode);
    automation.Before().automationMode = 0;
    automation.After().automationMode = 1;
    automation.Apply(true);
    EXPECT_EQ(project.automation, 1);
    automation.Apply(false);
    EXPECT_EQ(project.automation, 0);

    CProjectUndo scroll(CProjectUndo::kVerticalScroll);
    scroll.Before().verticalScroll = 40;
    scroll.After().verticalScroll = 400;
    scroll.Apply(false);
    EXPECT_EQ(project.scroll, 40);

    std::unique_ptr<CUndoAtom> copy(automation.Clone());
    copy->Apply(true);
    EXPECT_EQ(project.automation, 1);
}

TEST_F(ProjectUndoFixture, EffectsAreaTogglesFromThePresentStateBothWays)
{
    CProjectUndo record(CProjectUndo::kEffectsArea);
    record.Apply(false);
    EXPECT_FALSE(project.effectsShown);
    record.Apply(true);
    EXPECT_TRUE(project.effectsShown);
    record.Apply(true);
    EXPECT_FALSE(project.effectsShown);
}

TEST_F(ProjectUndoFixture, ClipSelectionRecordReselectsAndHoldsReferences)
{
    {
        CAllClipSelectionStateUndo record({&a, &b}, &b);
        EXPECT_EQ(a.GetRefCount(), 2);
        EXPECT_EQ(b.GetRefCount(), 3);
        std::unique_ptr<CUndoAtom> copy(record.Clone());
        EXPECT_EQ(b.GetRefCount(), 5);
        project.selected = {&a};
        copy->Apply(false);
        EXPECT_EQ(project.selected, (std::vector<IEditorViewClip*>{&a, &b}));
        EXPECT_EQ(project.editor, &b);
        EXPECT_EQ(project.recorded, 1);
    }
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(b.GetRefCount(), 1);
}
