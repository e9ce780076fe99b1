// The snap, marker and timeline menus as built (rows, current buttons,
// enabled items, item texts) and what a choice does.
#include "ArrangementGuiSupport.h"

#include "TimelineMenus.h"

#include "menus/VyoPopupMenu.h"
#include "text/GuiTextHelpers.h"

namespace
{
struct PresenterScope
{
    explicit PresenterScope(int choice, std::function<void()> whileOpen = {})
    {
        SetMenuPresenter([choice, whileOpen, this](VyoPopupMenu& menu, juce::Point<int>, juce::Component*) {
            shownName = menu.GetName();
            if (whileOpen)
                whileOpen();
            return choice;
        });
    }
    ~PresenterScope() { SetMenuPresenter({}); }
    juce::String shownName;
};

std::vector<CButtonRowComponent*> Rows(const VyoPopupMenu& menu)
{
    std::vector<CButtonRowComponent*> rows;
    for (int i = 0; i < menu.NumEntries(); ++i)
        if (menu.GetEntry(i).buttonRow != nullptr && menu.GetEntry(i).buttonRow != menu.GetOwnRow())
            rows.push_back(menu.GetEntry(i).buttonRow);
    return rows;
}

const TPopupMenuItem* Item(const VyoPopupMenu& menu, int id)
{
    for (int i = 0; i < menu.NumEntries(); ++i)
        if (menu.GetEntry(i).item != nullptr && menu.GetEntry(i).item->id == id)
            return menu.GetEntry(i).item;
    return nullptr;
}

struct MenuHost : ITimelineMenuHost
{
    bool recording = false, measures = true, canShow = true;
    std::vector<int> contextTimes, commands, gone, deleted;
    std::vector<std::pair<int, double>> dialogs;
    std::vector<double> selects, loops;
    int listToggles = 0;
    bool IsRecording() override { return recording; }
    bool CanShowTimelineMenu() override { return canShow; }
    double GetMarkerTime(int index) override { return index < 3 ? 1000.0 * index : -1.0; }
    void GoToMarker(int index) override { gone.push_back(index); }
    void SelectSpanBetweenMarkers(double t) override { selects.push_back(t); }
    void LoopSpanBetweenMarkers(double t) override { loops.push_back(t); }
    void OpenMarkerDialog(int index, double t) override { dialogs.push_back({index, t}); }
    void DeleteMarker(int index) override { deleted.push_back(index); }
    void ToggleMarkerList() override { ++listToggles; }
    double GetRealTime(double adj) override { return adj / 2.0; }
    double SnapNearest(double real) override { return std::round(real / 250.0) * 250.0; }
    bool RulerShowsMeasures() override { return measures; }
    void SetContextTime(int ms) override { contextTimes.push_back(ms); }
    void HandleCommand(int command) override { commands.push_back(command); }
};
} // namespace

TEST(TimelineMenusGui, SnapMenuRowsFollowWhatIsHidden)
{
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    auto full = BuildSnapMenu(10, false, false, false);
    EXPECT_EQ(full->GetName(), "snap_pop");
    auto rows = Rows(*full);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->NumButtons(), 3);
    EXPECT_EQ(rows[1]->NumButtons(), 6);
    EXPECT_EQ(rows[2]->NumButtons(), 5);
    EXPECT_EQ(rows[3]->NumButtons(), 4);
    EXPECT_EQ(rows[1]->GetEntry(2).section, "menu button: mini on") << "1/8 is current";
    EXPECT_EQ(rows[1]->GetEntry(2).iconSection, "menu overlay: 1/8 on");
    EXPECT_EQ(rows[1]->GetEntry(1).section, "menu button: mini");
    EXPECT_EQ(rows[1]->GetTitle(), LoadLocalStringNoMnemonic("SS_Notes"));

    auto noFirstRow = BuildSnapMenu(10, true, true, false);
    ASSERT_GT(noFirstRow->NumEntries(), 0);
    EXPECT_EQ(noFirstRow->GetEntry(0).item, nullptr) << "no separator at the top";
    EXPECT_EQ(Rows(*noFirstRow).size(), 3u);

    auto score = BuildSnapMenu(0, true, false, false); // off, notes, triplets, bars; no grid
    rows = Rows(*score);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0]->NumButtons(), 1);
    EXPECT_EQ(rows[0]->GetEntry(0).section, "menu button: small on");

    EXPECT_EQ(Rows(*BuildSnapMenu(0, false, false, true)).size(), 3u);
}

TEST(TimelineMenusGui, SnapMenuChoiceMapsToASettingAndNoChoiceKeepsTheCurrent)
{
    {
        PresenterScope chosen(17016);
        EXPECT_EQ(ShowSnapMenu(10, {}, false, false, false, nullptr), 9);
    }
    {
        PresenterScope chosen(17011);
        EXPECT_EQ(ShowSnapMenu(10, {}, false, false, false, nullptr), 4);
    }
    PresenterScope none(0);
    EXPECT_EQ(ShowSnapMenu(13, {}, false, false, false, nullptr), 13);
}

TEST(TimelineMenusGui, MarkerMenuItemsWhileRecordingAndForTheStartMarker)
{
    auto idle = BuildMarkerMenu(2, false);
    EXPECT_TRUE(Item(*idle, kMarkerMenuGoTo)->enabled);
    EXPECT_TRUE(Item(*idle, kMarkerMenuEdit)->enabled);
    EXPECT_TRUE(Item(*idle, kMarkerMenuDelete)->enabled);
    auto recording = BuildMarkerMenu(2, true);
    EXPECT_FALSE(Item(*recording, kMarkerMenuGoTo)->enabled);
    EXPECT_FALSE(Item(*recording, kMarkerMenuEdit)->enabled);
    EXPECT_FALSE(Item(*recording, kMarkerMenuDelete)->enabled);
    EXPECT_FALSE(Item(*BuildMarkerMenu(0, false), kMarkerMenuDelete)->enabled) << "the start marker stays";

    MenuHost host;
    {
        PresenterScope chosen(kCmdSelectMarkerTime);
        ShowMarkerMenu(host, 1, {});
        EXPECT_EQ(chosen.shownName, "marker_menu");
    }
    EXPECT_EQ(host.selects, (std::vector<double>{1010.0}));
    {
        PresenterScope chosen(kMarkerMenuDelete);
        ShowMarkerMenu(host, 0, {});
        ShowMarkerMenu(host, 2, {});
    }
    EXPECT_EQ(host.deleted, (std::vector<int>{2}));
    {
        PresenterScope chosen(kMarkerMenuGoTo);
        host.recording = true;
        ShowMarkerMenu(host, 1, {});
        host.recording = false;
        ShowMarkerMenu(host, 1, {});
        ShowMarkerMenu(host, 7, {}); // no such marker: no menu
    }
    EXPECT_EQ(host.gone, (std::vector<int>{1}));
}

TEST(TimelineMenusGui, TimelineMenuNamesTheModeItSwitchesToAndHoldsTheContextTime)
{
    auto measures = BuildTimelineMenu(true);
    EXPECT_EQ(measures->GetName(), "timeline");
    ASSERT_NE(Item(*measures, kCmdToggleTimeMode), nullptr);
    ASSERT_NE(Item(*BuildTimelineMenu(false), kCmdToggleTimeMode), nullptr);
    EXPECT_EQ(Item(*measures, kCmdToggleTimeMode)->text, LoadLocalStringNoMnemonic("MarkerMenu2ItemTime"));
    auto clock = BuildTimelineMenu(false);
    EXPECT_EQ(Item(*clock, kCmdToggleTimeMode)->text, LoadLocalStringNoMnemonic("MarkerMenu2ItemBeats"));
    EXPECT_NE(Item(*clock, kCmdInsertTime), nullptr);
    const TPopupMenuItem* first = nullptr;
    for (int i = 0; i < measures->NumEntries() && first == nullptr; ++i)
        first = measures->GetEntry(i).item;
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->subMenu, nullptr) << "the insert-track sub-menu comes first";
    EXPECT_EQ(first->text, LoadLocalStringNoMnemonic("MENUC_Track_Insert_Submenu"));

    MenuHost host;
    std::vector<int> whileOpen;
    {
        PresenterScope chosen(kCmdAddMarker, [&] { whileOpen = host.contextTimes; });
        ShowTimelineMenu(host, 2200.0);
    }
    EXPECT_EQ(whileOpen, (std::vector<int>{1100}));
    EXPECT_EQ(host.contextTimes, (std::vector<int>{1100, -1}));
    EXPECT_EQ(host.dialogs, (std::vector<std::pair<int, double>>{{-1, 1000.0}})) << "snapped to the nearest";
    {
        PresenterScope chosen(kCmdInsertTime);
        ShowTimelineMenu(host, 100.0);
        host.canShow = false;
        ShowTimelineMenu(host, 100.0);
    }
    EXPECT_EQ(host.commands, (std::vector<int>{kCmdInsertTime}));
}
