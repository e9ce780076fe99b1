#include "DeferredEventQueue.h"
#include "DetailsPanelModel.h"
#include "ProjectLayout.h"
#include "UndoSets.h"

#include "utilities/CUndoAtom.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <thread>

namespace
{
// Undo texts from a string file of the test's own.
class UndoTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_file.getFile().replaceWithText("UNDO_SplitSelClips = Split clips\nUNDO_EditMarker = Edit marker\n"
                                         "UNDO_AddSynth = Add instrument %s\n");
        std::string path = m_file.getFile().getFullPathName().toStdString();
        SetStringFile(path.data());
    }
    void TearDown() override { SetStringFile(const_cast<char*>("")); }
    juce::TemporaryFile m_file;
};
}

TEST_F(UndoTexts, EmptySetIsReusedAndNamedByTheLaterCall)
{
    CUndoMgr manager;
    NewUndoSet(manager, "UNDO_SplitSelClips");
    NewUndoSet(manager, "UNDO_EditMarker");
    manager.AddUndoNode(new CUndoAtom());
    ASSERT_NE(manager.GetUndoSetName(), nullptr);
    EXPECT_STREQ(manager.GetUndoSetName(), "Edit marker");
    EXPECT_EQ(manager.NumUndoNodes(), 1);

    // An empty key gives an unnamed set.
    NewUndoSet(manager, "");
    manager.AddUndoNode(new CUndoAtom());
    const char* name = manager.GetUndoSetName();
    EXPECT_TRUE(name == nullptr || name[0] == 0);

    // A null key renames nothing.
    SetUndoSetName(manager, nullptr);
    name = manager.GetUndoSetName();
    EXPECT_TRUE(name == nullptr || name[0] == 0);
    SetUndoSetName(manager, "UNDO_EditMarker");
    EXPECT_STREQ(manager.GetUndoSetName(), "Edit marker");
}

TEST_F(UndoTexts, FrozenSetsIgnoreNewNames)
{
    CUndoMgr manager;
    NewUndoSet(manager, "UNDO_SplitSelClips");
    manager.AddUndoNode(new CUndoAtom());
    {
        CUndoSetFreezer freezer(&manager);
        EXPECT_FALSE(NewUndoSet(manager, "UNDO_EditMarker"));
        manager.AddUndoNode(new CUndoAtom());
        SetUndoSetName(manager, "UNDO_EditMarker");
        NewUndoSetFmtOn(manager, "UNDO_AddSynth", "Organ");
    }
    EXPECT_STREQ(manager.GetUndoSetName(), "Split clips");
    manager.Undo();
    EXPECT_FALSE(manager.CanUndo()) << "both records were one set";
}

TEST_F(UndoTexts, FormattedNamesAreCutAt2047Characters)
{
    CUndoMgr manager;
    NewUndoSetFmtOn(manager, "UNDO_AddSynth", "Organ");
    manager.AddUndoNode(new CUndoAtom());
    EXPECT_STREQ(manager.GetUndoSetName(), "Add instrument Organ");
    const std::string longName(5000, 'x');
    NewUndoSetFmtOn(manager, "UNDO_AddSynth", longName.c_str());
    manager.AddUndoNode(new CUndoAtom());
    EXPECT_EQ(std::string(manager.GetUndoSetName()).size(), 2047u);
}

TEST(DeferredQueue, DuplicatesOrderOwnedPayloadsAndReentrancy)
{
    int wakes = 0;
    CDeferredEventQueue queue([&] { ++wakes; });
    int token = 0;
    queue.QueueDeferredEvent(1152, &token, false, false);
    queue.QueueDeferredEvent(1152, &token, false, false); // dropped
    queue.QueueDeferredEvent(1152, &token, false, true);  // differs in the panel flag
    void* owned = std::malloc(16);
    queue.QueueDeferredEvent(1049, owned, true, false);
    queue.QueueDeferredEvent(1203, nullptr, true, false); // owned null: not freed
    EXPECT_EQ(wakes, 4);
    EXPECT_EQ(queue.QueuedCount(), 4);

    std::vector<std::pair<char, int>> seen;
    const int delivered = queue.Drain([&](int kind, void*) { seen.push_back({'P', kind}); },
                                      [&](int kind, void*) {
                                          seen.push_back({'O', kind});
                                          if (kind == 1203)
                                              queue.QueueDeferredEvent(1058, nullptr, false, false);
                                      });
    EXPECT_EQ(delivered, 4);
    const std::vector<std::pair<char, int>> expected = {{'O', 1152}, {'P', 1152}, {'O', 1152}, {'O', 1049}, {'O', 1203}};
    EXPECT_EQ(seen, expected);
    // The event queued during delivery waits for the next drain.
    EXPECT_EQ(queue.QueuedCount(), 1);
    seen.clear();
    EXPECT_EQ(queue.Drain(nullptr, [&](int kind, void*) { seen.push_back({'O', kind}); }), 1);
    EXPECT_EQ(seen, (std::vector<std::pair<char, int>>{{'O', 1058}}));
    // After a drain the same borrowed event is delivered again.
    queue.QueueDeferredEvent(1152, &token, false, false);
    EXPECT_EQ(queue.Drain(nullptr, [](int, void*) {}), 1);
    EXPECT_EQ(queue.Drain(nullptr, [](int, void*) {}), 0) << "nothing pending";
}

TEST(DeferredQueue, EventsFromSeveralThreadsKeepTheirOrderPerThread)
{
    CDeferredEventQueue queue([] {});
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                queue.QueueDeferredEvent(t, reinterpret_cast<void*>(static_cast<intptr_t>(i + 1)), false, false);
        });
    for (auto& thread : threads)
        thread.join();
    std::vector<int> last(4, 0);
    int count = 0;
    queue.Drain(nullptr, [&](int kind, void* payload) {
        const int value = static_cast<int>(reinterpret_cast<intptr_t>(payload));
        EXPECT_GT(value, last[static_cast<size_t>(kind)]);
        last[static_cast<size_t>(kind)] = value;
        ++count;
    });
    EXPECT_EQ(count, 800);
}

TEST(ProjectLayout, Numbers)
{
    EXPECT_DOUBLE_EQ(pvlayout::MsPerPixel(10), 20.0);
    EXPECT_DOUBLE_EQ(pvlayout::MsPerPixel(0), 1.0);
    EXPECT_DOUBLE_EQ(pvlayout::MsPerPixel(34), 5000.0);
    EXPECT_DOUBLE_EQ(pvlayout::MsPerPixel(99), 5000.0);
    EXPECT_EQ(pvlayout::TrackHeaderWidth(0, true, true), 423);
    EXPECT_EQ(pvlayout::TrackHeaderWidth(2, false, true), 343);
    EXPECT_EQ(pvlayout::TrackHeaderWidth(1, true, false), 425);
    const pvlayout::Size size = pvlayout::ClampArrangementSize(100, 100);
    EXPECT_EQ(size.width, 330);
    EXPECT_EQ(size.height, 214);

    // 1000-pixel content, 100-pixel status bar, details asked for 800: 686 and 214.
    pvlayout::MainSplit split = pvlayout::SplitMainContent(1000, 100, 800);
    EXPECT_EQ(split.arrangementHeight, 214);
    EXPECT_EQ(split.detailsHeight, 686);
    EXPECT_EQ(split.statusBarY, 900);
    split = pvlayout::SplitMainContent(1000, 24, 250);
    EXPECT_EQ(split.arrangementHeight, 726);
    EXPECT_EQ(split.detailsY, 726);

    // The time grid keeps 150 pixels; the performance panel gives way.
    pvlayout::PaneWidths widths = pvlayout::SharePaneWidths(1000, 323, 270, 300);
    EXPECT_EQ(widths.timeGrid, 150);
    EXPECT_EQ(widths.performancePanel, 257);
    widths = pvlayout::SharePaneWidths(1600, 323, 270, 300);
    EXPECT_EQ(widths.timeGrid, 707);

    EXPECT_EQ(pvlayout::MinimumMainWidth(0, 0, false), 1260);
    EXPECT_EQ(pvlayout::MinimumMainWidth(0, 1300, true), 1348);
    EXPECT_EQ(pvlayout::MinimumMainHeight(false, 0, 0, 0), 736);
    EXPECT_EQ(pvlayout::MinimumMainHeight(true, 30, 24, 250), 600);
}

TEST(DetailsPanel, PagesHeightsAndDockingNames)
{
    pvdetails::DetailsPanelModel model;
    EXPECT_EQ(model.DockedHeight(), 250);
    model.SetCollapsedMode(true);
    EXPECT_EQ(model.DockedHeight(), 20);
    model.SetUndocked(true);
    EXPECT_EQ(model.DockedHeight(), 0);
    model.ShowPage(7);
    EXPECT_EQ(model.CurrentPage(), pvdetails::kPageStore);
    EXPECT_EQ(pvdetails::PageButtonId(pvdetails::kPageMixer), 121);
    EXPECT_EQ(pvdetails::UndockedPreferenceName("Details"), "bDetailsUndocked");
    EXPECT_EQ(pvdetails::WindowStatePreferenceName("Details"), "DetailswindowState");
    EXPECT_EQ(pvdetails::RectPreferenceName("Details", "left"), "DetailsRect.left");
}

TEST(DetailsPanel, DockingRulesAndMinimumSizes)
{
    using namespace pvdetails;
    DetailsPanelModel model;
    model.ShowPage(-3);
    EXPECT_EQ(model.CurrentPage(), kPageProject);
    EXPECT_EQ(DetailsPanelModel::RememberedPage(9), 0);
    EXPECT_EQ(DetailsPanelModel::RememberedPage(3), 3);

    model.SetCollapsedMode(true);
    model.SetDetached(true);
    EXPECT_FALSE(model.IsCollapsed()) << "an undocked panel is always expanded";
    model.SetDetached(false);
    EXPECT_TRUE(model.IsCollapsed()) << "and collapses again when docked back";

    EXPECT_EQ(MinContentHeight({}, true), 334);
    EXPECT_EQ(MinContentHeight({250, 420}, false), 420);
    EXPECT_EQ(MinContentWidth({}), 0);
    EXPECT_EQ(MinContentWidth({600, 900}), 908);

    // At construction no page exists: 334 high, any width.
    EXPECT_TRUE(IsDetachedRectUsable({0, 0, 10, 334}, true, 300, 0));
    EXPECT_FALSE(IsDetachedRectUsable({0, 0, 10, 333}, true, 300, 0));
    EXPECT_FALSE(IsDetachedRectUsable({0, 0, 1000, 1000}, false, 300, 0));
    EXPECT_FALSE(IsDetachedRectUsable({0, 0, 911, 1000}, true, 300, 908));
    EXPECT_TRUE(IsDetachedRectUsable({0, 0, 912, 1000}, true, 300, 908));
}
