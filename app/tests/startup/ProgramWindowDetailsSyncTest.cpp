// The details panel's undo records: which direction refreshes the page, the
// sound page's record only while its clip is the first selected one, and a
// bracketed set refreshing once per undo and once per redo.
#include "ProgramWindowDetailsSync.h"

#include "utilities/CUndoMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
class RecordingSync : public IDetailsPageSync
{
public:
    void UpdateDetailsPage(int page) override { pages.push_back(page); }
    const IEditorViewClip* FirstSelectedClip() const override { return first; }
    std::vector<int> pages;
    const IEditorViewClip* first = nullptr;
};

// A record that only counts its applications (the editor's own change).
class CountingUndo : public CUndoAtom
{
public:
    explicit CountingUndo(std::vector<int>& log) : m_log(log) {}
    CUndoAtom* Clone() override { return new CountingUndo(m_log); }
    void Apply(bool redo) override { m_log.push_back(redo ? 100 : -100); }

private:
    std::vector<int>& m_log;
};

class DetailsSync : public ::testing::Test
{
protected:
    void SetUp() override { pvdetails::SetDetailsPageSync(&sync); }
    void TearDown() override { pvdetails::SetDetailsPageSync(nullptr); }
    RecordingSync sync;
};

const IEditorViewClip* FakeClip(int n) { return reinterpret_cast<const IEditorViewClip*>(static_cast<std::uintptr_t>(0x1000 * n)); }
} // namespace

TEST_F(DetailsSync, TheTimingDecidesWhichDirectionRefreshes)
{
    struct Case
    {
        int timing;
        bool onUndo, onRedo;
    };
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, true, true}, {3, false, false}, {-1, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.timing);
        EXPECT_EQ(c.onUndo, CDetailsSyncUndo::ActsOn(c.timing, false));
        EXPECT_EQ(c.onRedo, CDetailsSyncUndo::ActsOn(c.timing, true));
        CDetailsSyncUndo record(2, c.timing);
        sync.pages.clear();
        record.Apply(false);
        EXPECT_EQ(c.onUndo ? std::vector<int>{2} : std::vector<int>{}, sync.pages);
        sync.pages.clear();
        record.Apply(true);
        EXPECT_EQ(c.onRedo ? std::vector<int>{2} : std::vector<int>{}, sync.pages);
    }
    // No text of its own, and a copy keeps both fields.
    char text[8];
    std::memset(text, 'x', sizeof text);
    CDetailsSyncUndo record(3, 1);
    record.GetUndoText(text, sizeof text);
    EXPECT_EQ(0, std::memcmp(text, "xxxxxxxx", sizeof text));
    std::unique_ptr<CUndoAtom> copy(record.Clone());
    auto* same = dynamic_cast<CDetailsSyncUndo*>(copy.get());
    ASSERT_NE(nullptr, same);
    EXPECT_EQ(3, same->GetPage());
    EXPECT_EQ(1, same->GetTiming());
}

TEST_F(DetailsSync, TheSoundPagesRecordWaitsForItsClipToBeFirstSelected)
{
    CSoundDetailsSyncUndo record(1, CDetailsSyncUndo::kOnBoth, FakeClip(1));
    struct Case
    {
        const IEditorViewClip* first;
        bool refreshes;
    };
    for (const Case& c : {Case{nullptr, false}, Case{FakeClip(2), false}, Case{FakeClip(1), true}})
    {
        sync.pages.clear();
        sync.first = c.first;
        record.Apply(false);
        record.Apply(true);
        EXPECT_EQ(c.refreshes ? (std::vector<int>{1, 1}) : std::vector<int>{}, sync.pages);
    }
    std::unique_ptr<CUndoAtom> copy(record.Clone());
    auto* same = dynamic_cast<CSoundDetailsSyncUndo*>(copy.get());
    ASSERT_NE(nullptr, same);
    EXPECT_EQ(FakeClip(1), same->GetClip());
    EXPECT_EQ(CDetailsSyncUndo::kOnBoth, same->GetTiming());
    // Without a registered program nothing happens.
    pvdetails::SetDetailsPageSync(nullptr);
    sync.pages.clear();
    record.Apply(true);
    EXPECT_TRUE(sync.pages.empty());
}

TEST_F(DetailsSync, ABracketedSetRefreshesOnceAfterItsRecordsBothWays)
{
    sync.first = FakeClip(4);
    std::vector<int> log;
    CUndoMgr undo;
    undo.NextUndoSet("edit");
    undo.AddUndoNode(new CSoundDetailsSyncUndo(1, CDetailsSyncUndo::kOnUndo, FakeClip(4)));
    undo.AddUndoNode(new CountingUndo(log));
    undo.AddUndoNode(new CountingUndo(log));
    undo.AddUndoNode(new CSoundDetailsSyncUndo(1, CDetailsSyncUndo::kOnRedo, FakeClip(4)));
    // The refresh is logged among the edit's records as page number 1.
    struct Merge : IDetailsPageSync
    {
        std::vector<int>& log;
        const IEditorViewClip* clip;
        Merge(std::vector<int>& l, const IEditorViewClip* c) : log(l), clip(c) {}
        void UpdateDetailsPage(int page) override { log.push_back(page); }
        const IEditorViewClip* FirstSelectedClip() const override { return clip; }
    } merged(log, FakeClip(4));
    pvdetails::SetDetailsPageSync(&merged);
    undo.Undo();
    EXPECT_EQ((std::vector<int>{-100, -100, 1}), log);
    log.clear();
    undo.Redo();
    EXPECT_EQ((std::vector<int>{100, 100, 1}), log);
}
