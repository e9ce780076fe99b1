#include "TimelineMenus.h"

#include "SnapSettings.h"

#include "menus/CButtonRowComponent.h"
#include "menus/VyoPopupMenu.h"
#include "text/GuiMenuBuilders.h"
#include "text/GuiTextHelpers.h"

#include <cmath>

namespace
{
constexpr int kSnapRowGrid = 1;
constexpr int kSnapRowNotes = 2;
constexpr int kSnapRowTriplets = 3;
constexpr int kSnapRowBars = 4;

MenuPresenter& Presenter()
{
    static MenuPresenter presenter = [](VyoPopupMenu& menu, juce::Point<int> screen, juce::Component* below) {
        return below != nullptr ? menu.ShowBelow(below) : menu.ShowAtPoint(screen);
    };
    return presenter;
}

juce::String Text(const char* key) { return LoadLocalStringNoMnemonic(key); }

// A command button; a plain button of the same id where the command has no target yet.
void AddButton(CButtonRowComponent& row, int command, const juce::String& section, const juce::String& label,
               const juce::String& overlay, bool on)
{
    if (!row.AddCommandButton(command, section, label, false, {}, {}, 0, overlay, false, 0, nullptr))
        row.AddImageButton(command, section, label, true, on, {}, {}, 0, overlay, false, 0, nullptr);
}

void AddSnapButton(CButtonRowComponent& row, int setting, int current, const char* background,
                   const char* overlay)
{
    const bool on = setting == current;
    juce::String section(background);
    if (on)
        section << " on";
    juce::String overlaySection(overlay != nullptr ? overlay : "");
    if (on && overlay != nullptr)
        overlaySection << " on";
    AddButton(row, snap::CommandForSetting(setting), section, {}, overlaySection, on);
}

void AddLabelledSnapButton(CButtonRowComponent& row, int setting, int current, const char* background,
                           const char* overlay, const juce::String& label)
{
    juce::String section(background);
    if (setting == current)
        section << " on";
    AddButton(row, snap::CommandForSetting(setting), section, label, overlay, setting == current);
}
} // namespace

void SetMenuPresenter(MenuPresenter presenter)
{
    Presenter() = presenter ? std::move(presenter) : MenuPresenter();
}

std::unique_ptr<VyoPopupMenu> BuildSnapMenu(int current, bool hideGrid, bool hideOff, bool hideBars)
{
    auto menu = std::make_unique<VyoPopupMenu>("snap_pop");
    if (!(hideGrid && hideOff))
    {
        auto* row = new CButtonRowComponent(kSnapRowGrid);
        if (!hideOff)
            AddLabelledSnapButton(*row, 0, current, "menu button: small", "menu overlay: off", Text("SSL0"));
        if (!hideGrid)
        {
            AddLabelledSnapButton(*row, 1, current, "menu button: small", "menu overlay: grid", Text("SSL1"));
            AddLabelledSnapButton(*row, 2, current, "menu button: large", "menu overlay: grid trips", Text("SSL2"));
        }
        menu->AddCustomComponent(row);
        menu->AddSeparator();
    }
    static const char* const overlays[] = {"menu overlay: 1/2",  "menu overlay: 1/4",  "menu overlay: 1/8",
                                           "menu overlay: 1/16", "menu overlay: 1/32", "menu overlay: 1/64"};
    auto* notes = new CButtonRowComponent(kSnapRowNotes);
    notes->SetTitle(Text("SS_Notes"), 60);
    for (int s = 8; s <= 13; ++s)
        AddSnapButton(*notes, s, current, "menu button: mini", overlays[s - 8]);
    menu->AddCustomComponent(notes);
    auto* triplets = new CButtonRowComponent(kSnapRowTriplets);
    triplets->SetTitle(Text("SS_Triplets"), 60);
    for (int s = 14; s <= 18; ++s)
        AddSnapButton(*triplets, s, current, "menu button: mini", overlays[s - 13]);
    menu->AddCustomComponent(triplets);
    if (!hideBars)
    {
        auto* bars = new CButtonRowComponent(kSnapRowBars);
        bars->SetTitle(Text("SS_Bars"), 60);
        static const char* const labels[] = {"8", "4", "2", "1"};
        for (int s = 4; s <= 7; ++s)
            AddLabelledSnapButton(*bars, s, current, "menu button: mini", "", labels[s - 4]);
        menu->AddCustomComponent(bars);
    }
    return menu;
}

int ShowSnapMenu(int current, juce::Point<int> screen, bool hideGrid, bool hideOff, bool hideBars,
                 juce::Component* parent)
{
    auto menu = BuildSnapMenu(current, hideGrid, hideOff, hideBars);
    const int chosen = Presenter() ? Presenter()(*menu, screen, parent) : 0;
    const int setting = snap::SettingForCommand(chosen);
    return setting >= 0 ? setting : current;
}

std::unique_ptr<VyoPopupMenu> BuildMarkerMenu(int index, bool recording)
{
    auto menu = std::make_unique<VyoPopupMenu>("marker_menu");
    menu->AddItem(kMarkerMenuGoTo, Text("MarkerMenuItem0"), {}, !recording, false);
    menu->AddCommandItem(kCmdSelectMarkerTime, Text("RC_TM_SelectTimeSpan"), {});
    menu->AddCommandItem(kCmdSetMarkerAsLoopRegion, Text("RC_TM_SetLoopRegion"), {});
    menu->AddItem(kMarkerMenuEdit, Text("MarkerMenuItem1"), {}, !recording, false);
    menu->AddSeparator();
    // The start marker stays: it cannot be deleted, nor any marker while recording.
    menu->AddItem(kMarkerMenuDelete, Text("MarkerMenuItem3"), {}, !recording && index > 0, false);
    menu->AddSeparator();
    menu->AddCommandItem(kCmdViewMarkersList, Text("MarkerMenu2_MarkerList"), {});
    return menu;
}

void ShowMarkerMenu(ITimelineMenuHost& host, int index, juce::Point<int> screen)
{
    const double time = host.GetMarkerTime(index);
    if (time < 0.0)
        return;
    auto menu = BuildMarkerMenu(index, host.IsRecording());
    const int chosen = Presenter() ? Presenter()(*menu, screen, nullptr) : 0;
    switch (chosen)
    {
    case kMarkerMenuGoTo:
        if (!host.IsRecording())
            host.GoToMarker(index);
        break;
    case kCmdSelectMarkerTime:
        host.SelectSpanBetweenMarkers(time + 10.0);
        break;
    case kCmdSetMarkerAsLoopRegion:
        host.LoopSpanBetweenMarkers(time + 10.0);
        break;
    case kMarkerMenuEdit:
        if (!host.IsRecording())
            host.OpenMarkerDialog(index, time);
        break;
    case kMarkerMenuDelete:
        if (!host.IsRecording() && index > 0)
            host.DeleteMarker(index);
        break;
    case kCmdViewMarkersList:
        host.ToggleMarkerList();
        break;
    default:
        break;
    }
}

std::unique_ptr<VyoPopupMenu> BuildTimelineMenu(bool measuresMode)
{
    auto menu = std::make_unique<VyoPopupMenu>("timeline");
    VyoPopupMenu insert("timeline_insert");
    int count = 0;
    const SharedMenuEntry* entries = InsertTrackMenuEntries(count);
    for (int i = 0; i < count; ++i)
    {
        if (entries[i].commandId == 0)
            insert.AddSeparator();
        else
            insert.AddCommandItem(entries[i].commandId, Text(entries[i].textKey),
                                  entries[i].iconElement != nullptr ? entries[i].iconElement : "");
    }
    menu->AddSubMenu(Text("MENUC_Track_Insert_Submenu"), &insert, {}, true, false, true, juce::Uuid());
    const std::pair<int, const char*> items[] = {
        {0, nullptr},
        {kCmdViewMarkersList, "MarkerMenu2_MarkerList"},
        {kCmdAddMarker, "MarkerMenu2Item0"},
        {kCmdAutoMarkerWizard, "MarkerMenu2Item1"},
        {0, nullptr},
        {kCmdPlayFromPreviousMarker, "MarkerMenu2Item3"},
        {kCmdPlayFromNextMarker, "MarkerMenu2Item4"},
        {0, nullptr},
        {kCmdSelectMarkerTime, "RC_TM_SelectTimeSpan"},
        {kCmdSetMarkerAsLoopRegion, "RC_TM_SetLoopRegion"},
        {0, nullptr},
        {kCmdToggleLoopMode, "MarkerMenu2ItemLoopMode"},
        {kCmdTogglePunchIn, "MarkerMenu2ItemPunchInOut"},
        {kCmdToggleTimeMode, measuresMode ? "MarkerMenu2ItemTime" : "MarkerMenu2ItemBeats"},
        {0, nullptr},
        {kCmdInsertTime, "MarkerMenu2Item9"},
        {kCmdRemoveTime, "MarkerMenu2Item10"},
    };
    for (const auto& [command, key] : items)
    {
        if (command == 0)
            menu->AddSeparator();
        else
            menu->AddCommandItem(command, Text(key), {});
    }
    return menu;
}

void ShowTimelineMenu(ITimelineMenuHost& host, double timeAdj, juce::Point<int> screen)
{
    if (!host.CanShowTimelineMenu())
        return;
    const double real = host.GetRealTime(timeAdj);
    host.SetContextTime(static_cast<int>(real));
    auto menu = BuildTimelineMenu(host.RulerShowsMeasures());
    const int chosen = Presenter() ? Presenter()(*menu, screen, nullptr) : 0;
    switch (chosen)
    {
    case 0:
        break;
    case kCmdAddMarker:
        host.OpenMarkerDialog(-1, host.SnapNearest(real));
        break;
    case kCmdSelectMarkerTime:
        host.SelectSpanBetweenMarkers(real);
        break;
    case kCmdSetMarkerAsLoopRegion:
        host.LoopSpanBetweenMarkers(real);
        break;
    default:
        host.HandleCommand(chosen);
        break;
    }
    host.SetContextTime(-1);
}
