// The track's menus: the header's context menu and the small menus of the
// sliders, insert, properties and link sub-menus, the body's and the
// automation lane's menus, which items a track offers and what they do.
#include "TrackMenus.h"
#include "TrackViews.h"

#include "TrackViewsState.h"

#include "TrackBody.h"
#include "TrackHeader.h"
#include "TrackViewServices.h"

#include "AudioTrackServices.h"
#include "CGroupManager.h"
#include "ResizeMoveHelper.h"
#include "CTrack.h"
#include "IAutomationLane.h"
#include "IAutomationLaneControls.h"
#include "TrackServices.h"

#include "CProject.h"
#include "UndoSets.h"

#include "controls/GuiButton.h"
#include "menus/CButtonRowComponent.h"
#include "menus/CMenuColorComponentContainer.h"
#include "menus/VyoPopupMenu.h"
#include "valuecontrols/CPanSlider.h"
#include "valuecontrols/CSlidevil.h"
#include "text/GuiTextHelpers.h"
#include "text/GuiUtilities.h"

#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace
{
// Menus do not own their button rows: the rows of a menu live until a menu
// at the same place is filled again (the old one is gone by then).
std::vector<std::unique_ptr<CButtonRowComponent>>& MenuRows(const VyoPopupMenu& menu)
{
    static std::map<const VyoPopupMenu*, std::vector<std::unique_ptr<CButtonRowComponent>>> rows;
    return rows[&menu];
}

juce::String Text(const char* key) { return LoadLocalStringNoMnemonic(key); }

void AddCommand(VyoPopupMenu& menu, int id, const char* key, const char* icon = "")
{
    menu.AddItem(id, Text(key), icon, true, false);
}

struct RowButton
{
    int id;
    const char* look;
    const char* textKey;
    const char* icon;
};

// Row ids start at 27800 and grow by the heights of the rows above.
class RowBuilder
{
public:
    explicit RowBuilder(VyoPopupMenu& target) : menu(target) {}
    void Add(std::initializer_list<RowButton> buttons, bool upperCase, const char* titleKey = nullptr)
    {
        auto row = std::make_unique<CButtonRowComponent>(nextId);
        if (titleKey != nullptr)
            row->SetTitle(Text(titleKey));
        for (const RowButton& b : buttons)
        {
            juce::String caption = b.textKey[0] == '+' || b.textKey[0] == '-' ? juce::String(b.textKey) : Text(b.textKey);
            if (upperCase)
                caption = caption.toUpperCase();
            row->AddImageButton(b.id, b.look, caption, true, false, {}, {}, 0, b.icon, false, 0, nullptr);
        }
        nextId += std::max(1, row->GetMaxButtonHeight());
        menu.AddCustomComponent(row.get());
        MenuRows(menu).push_back(std::move(row));
    }

private:
    VyoPopupMenu& menu;
    int nextId = 27800;
};

void AddEditRow(RowBuilder& rows)
{
    rows.Add({{12002, "menu button: cut", "EditMenu:Cut", "menu button: cut"},
              {12003, "menu button: copy", "EditMenu:Copy", "menu button: copy"},
              {12004, "menu button: paste", "EditMenu:Paste", "menu button: paste"},
              {12005, "menu button: crop", "EditMenu:Crop", "menu button: crop"},
              {12006, "menu button: delete", "EditMenu:Delete", "menu button: delete"}},
             true);
}

void AddHelpMenu(CTrack& track, VyoPopupMenu& menu, std::initializer_list<std::pair<int, const char*>> before,
                 std::initializer_list<std::pair<int, const char*>> after)
{
    VyoPopupMenu help("Help");
    for (const auto& [id, key] : before)
    {
        if (id == 40001 && track.GetMenuHelpTopic().empty())
            continue;
        AddCommand(help, id, key);
    }
    if (!track.GetHelpTopic().empty() && !track.GetHelpLinkKey().empty())
        AddCommand(help, 40004, track.GetHelpLinkKey().c_str());
    AddCommand(help, 40005, "help.tracks");
    int n = 0;
    for (const TTrackHelpEntry& entry : track.extraHelpEntries)
        AddCommand(help, 40900 + n++, entry.textKey.c_str());
    for (const auto& [id, key] : after)
        AddCommand(help, id, key);
    menu.AddSubMenu(Text("Help"), &help, {}, true, false, true, juce::Uuid::null());
}

// Opens the help item's topic; false for an id that is no help item.
bool OpenHelp(CTrack& track, int id, const char* menuTopic)
{
    ITrackViewHost* host = TrackViewHost();
    if (id < 40000 || id > 41000)
        return false;
    if (host == nullptr)
        return true;
    if (id == 40001)
        host->OpenHelpTopic(menuTopic != nullptr ? menuTopic : track.GetMenuHelpTopic(),
                            menuTopic != nullptr ? std::string() : track.GetMenuHelpAnchor());
    else if (id == 40003)
        host->OpenHelpTopic("common-track-controls-and-commands", {});
    else if (id == 40004)
        host->OpenHelpTopic(track.GetHelpTopic(), track.GetHelpAnchor());
    else if (id == 40005)
        host->OpenHelpTopic("tracks-and-types", {});
    else if (id == 40007)
        host->OpenHelpTopic("track-automation", {});
    else if (id == 40016)
        host->OpenHelpTopic("performance-panel", {});
    else if (id >= 40900 && id - 40900 < static_cast<int>(track.extraHelpEntries.size()))
    {
        const TTrackHelpEntry& entry = track.extraHelpEntries[static_cast<std::size_t>(id - 40900)];
        host->OpenHelpTopic(entry.topic, entry.anchor);
    }
    return true;
}

constexpr double kVolumePresets[] = {2.0, 1.8, 1.6, 1.4, 1.2, 1.0, 0.8, 0.6, 0.4, 0.2};
constexpr double kPanPresets[] = {-1.0, -0.75, -0.5, -0.25, 0.0, 0.25, 0.5, 0.75, 1.0};
}

namespace
{
bool InRanges(double time, const std::vector<std::pair<double, double>>& ranges)
{
    for (const auto& [from, to] : ranges)
        if (time >= from && time <= to)
            return true;
    return false;
}
}

int RemovePointsInRanges(CTrack& track, int laneIndex, const std::vector<std::pair<double, double>>& ranges)
{
    IAutomationLane* lane =
        laneIndex >= 0 && laneIndex < track.GetAutomationLaneCount() ? track.GetAutomationLane(laneIndex) : nullptr;
    CTrackEnvelope* envelope = lane != nullptr ? lane->GetEnvelope() : nullptr;
    if (envelope == nullptr)
        return 0;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < envelope->GetNumPoints(); ++i)
        if (const CTrackEnvelopePoint* point = envelope->GetPointAtIndex(i); point != nullptr && InRanges(point->Time, ranges))
            ids.push_back(point->UniqueID);
    int removed = 0;
    const TAutomationTarget target = track.CurrentTargetOf(lane);
    for (std::int32_t id : ids)
        removed += track.RemoveEnvelopePointById(id, target) ? 1 : 0;
    lane->Invalidate();
    return removed;
}

int InvertLanePoints(CTrack& track, int laneIndex, const std::vector<std::pair<double, double>>& ranges)
{
    IAutomationLane* lane =
        laneIndex >= 0 && laneIndex < track.GetAutomationLaneCount() ? track.GetAutomationLane(laneIndex) : nullptr;
    CTrackEnvelope* envelope = lane != nullptr ? lane->GetEnvelope() : nullptr;
    if (envelope == nullptr)
        return 0;
    const TAutomationTarget target = track.CurrentTargetOf(lane);
    std::vector<std::unique_ptr<CTrackEnvelopePoint>> changed;
    for (int i = 0; i < envelope->GetNumPoints(); ++i)
    {
        const CTrackEnvelopePoint* point = envelope->GetPointAtIndex(i);
        if (point == nullptr || (!ranges.empty() && !InRanges(point->Time, ranges)))
            continue;
        // Mirrored in the value range; a curve's pivot mirrors with it.
        std::unique_ptr<CTrackEnvelopePoint> copy(point->Clone());
        copy->Value = envelope->GetMinValue() + envelope->GetMaxValue() - point->Value;
        copy->PivotY = 1.0 - point->PivotY;
        if (copy->Value != point->Value || copy->PivotY != point->PivotY)
            changed.push_back(std::move(copy));
    }
    for (auto& point : changed)
        track.AddOrEditEnvelopePoint(*point, target);
    lane->Invalidate();
    return static_cast<int>(changed.size());
}

bool IsBaseTrackCommandAvailable(int kind, bool acceptsClips, bool performancePanelFocused, int id)
{
    static const int everyKindButPreview[] = {1,     3,     4,     9,     10,    11,    13,    15,    18,    25,
                                              26,    27,    28,    29,    31,    12000, 12001, 12002, 12003, 12004,
                                              12006, 12007, 14014, 14017, 14018, 14019, 14020, 14025, 14053, 14063,
                                              14064, 14065, 14068, 14069, 14070, 14071, 14085};
    if (std::find(std::begin(everyKindButPreview), std::end(everyKindButPreview), id) != std::end(everyKindButPreview))
        return kind != kTrackPreview;
    if (id == 8)
        return acceptsClips;
    if (id == 12005)
        return !performancePanelFocused;
    if (id == 14038)
        return kind != kTrackVideo && kind != kTrackMaster && kind != kTrackOutput && kind != kTrackText;
    return false;
}

bool CTrackViews::IsCommandAvailable(CTrack& track, int commandID)
{
    const ITrackViewHost* host = TrackViewHost();
    return IsBaseTrackCommandAvailable(track.GetKind(), track.AcceptsClips(),
                                       host != nullptr && host->IsPerformancePanelFocused(), commandID);
}

// ---- filling menus ----

void CTrackViews::BuildMenu(CTrack& track, int which, VyoPopupMenu& menu)
{
    switch (which)
    {
    case 0:
        FillTrackMenu(track, menu);
        break;
    case 1:
        FillTrackBodyMenu(track, -1, false, menu);
        break;
    case 2:
        FillInsertTrackMenu(menu);
        break;
    case 3:
        FillPanSliderMenu(menu);
        break;
    case 4:
        FillVolumeSliderMenu(menu);
        break;
    case 5:
        FillTrackPropertiesMenu(track, menu, true);
        break;
    case 6:
        FillLinkMenu(menu);
        break;
    default:
        break;
    }
}

void CTrackViews::AddColourGrid(CTrack& track, VyoPopupMenu& menu)
{
    CMenuColorComponentContainer grid(22000, "color chooser");
    std::vector<juce::uint32> colours;
    for (const juce::Colour& c : TrackColourPalette())
        colours.push_back(c.getARGB());
    grid.SetColors(colours);
    grid.SetColumns(13);
    grid.SetSelectedIndex(GetPaletteIndex(track.colour));
    grid.SetDefaultSwatch(false, -2);
    menu.AddColorChooser(grid);
}

void CTrackViews::FillTrackMenu(CTrack& track, VyoPopupMenu& menu)
{
    MenuRows(menu).clear();
    const ITrackViewHost* host = TrackViewHost();
    struct Candidate
    {
        int id;
        const char* key;
    };
    static const Candidate candidates[] = {
        {1, nullptr},       {14015, "TrackMenu:ShowMasterTrack"}, {14014, "MENUC_TM_DeleteTrack"},
        {2, nullptr},       {3, nullptr},                         {4, nullptr},
        {8, nullptr},       {9, nullptr},                         {14063, "MENUC_TrackFX"},
        {14064, "SHOW_FX_ON_TRACK"}, {14065, "SHOW_REGION_CONTROLS"}, {14066, "MENUC_TrackShowAuto"},
        {10, nullptr},      {11, nullptr},                        {14084, "MENUC_TM_ChangeInst"},
        {12, nullptr},      {14068, "MENUC_TM_MixToNewTrack"},    {14069, "MENUC_TM_DuplicateTrack"},
        {14070, "MENUC_TM_FreezeTrack"}, {13, nullptr},           {14071, "MENUC_TM_SelectAllSounds"},
    };
    for (const Candidate& c : candidates)
    {
        if (!track.IsCommandAvailable(c.id))
            continue;
        switch (c.id)
        {
        case 1:
        {
            VyoPopupMenu insert("insert_tracks");
            FillInsertTrackMenu(insert);
            menu.AddSubMenu(Text("MENUC_Track_Insert_Submenu"), &insert, {}, true, false, true, juce::Uuid::null());
            break;
        }
        case 3:
        {
            VyoPopupMenu colours("track_color");
            AddColourGrid(track, colours);
            menu.AddSubMenu(Text("MENUC_TM_Color"), &colours, {}, true, false, true, juce::Uuid::null());
            break;
        }
        case 4:
        {
            VyoPopupMenu links("linkMenu");
            track.BuildLinkMenu(links);
            menu.AddSubMenu(Text("MENUC_TM_LinkSubmenu"), &links, {}, true, false, true, juce::Uuid::null());
            break;
        }
        case 8:
        {
            VyoPopupMenu lanes("lanes_menu");
            track.BuildLaneMenu(lanes);
            menu.AddSubMenu(Text("MENUC_TrackBody_LaneSubMenu"), &lanes, {}, true, false, true, juce::Uuid::null());
            break;
        }
        case 10:
        {
            if (track.GetKind() == kTrackPreview)
                break;
            VyoPopupMenu props("props_menu");
            FillTrackPropertiesMenu(track, props, true);
            menu.AddSubMenu(Text("MENUC_TrackProps"), &props, {}, true, false, true, juce::Uuid::null());
            break;
        }
        case 14014:
            AddCommand(menu, c.id,
                       host != nullptr && host->GetSelectedTrackCount() > 1 ? "MENUC_TM_DeleteTracks" : "MENUC_TM_DeleteTrack");
            break;
        case 14070:
            AddCommand(menu, c.id, track.IsFrozen() ? "MENUC_TM_UnfreezeTrack" : "MENUC_TM_FreezeTrack");
            break;
        default:
            if (c.key == nullptr)
                menu.AddSeparator();
            else
                AddCommand(menu, c.id, c.key);
            break;
        }
    }
    menu.AddSeparator();
    AddHelpMenu(track, menu, {{40001, "help.menu"}}, {});
}

void CTrackViews::FillInsertTrackMenu(VyoPopupMenu& menu)
{
    AddCommand(menu, 14007, "MENUC_TM_Insert_AudioTrack");
    AddCommand(menu, 14008, "MENUC_TM_InsertVirtual_InstTrack");
    AddCommand(menu, 14009, "MENUC_TM_InsertVocoderTrack");
    AddCommand(menu, 14010, "MENUC_TM_Insert_VideoTrack");
    menu.AddSeparator();
    AddCommand(menu, 14011, "MENUC_TM_Insert_SendTrack");
    AddCommand(menu, 14012, "MENUC_TM_SubMixTrack");
    AddCommand(menu, 14013, "MENUC_TM_OutputTrack");
    menu.AddSeparator();
    AddCommand(menu, 14064, "SHOW_FX_ON_TRACK");
}

void CTrackViews::FillVolumeSliderMenu(VyoPopupMenu& menu)
{
    AddCommand(menu, 14023, "MENUC_VolSliderTrackVolume");
    AddCommand(menu, 14024, "MENUC_VolSliderAutomation");
    menu.AddSeparator();
    AddCommand(menu, 14025, "MENUC_TrackVolume_Exact");
}

void CTrackViews::FillPanSliderMenu(VyoPopupMenu& menu)
{
    AddCommand(menu, 14036, "MENUC_PanSliderTrackPan");
    AddCommand(menu, 14037, "MENUC_PanSliderAutomation");
    menu.AddSeparator();
    AddCommand(menu, 14038, "MENUC_TrackPan_Exact");
}

void CTrackViews::FillTrackPropertiesMenu(CTrack& track, VyoPopupMenu& menu, bool check)
{
    auto offered = [&](int gate) { return !check || track.IsCommandAvailable(gate); };
    if (offered(14021))
        AddCommand(menu, 14021, "MENUC_Prop_Mute");
    if (offered(14022))
        AddCommand(menu, 14022, "MENUC_Prop_Solo");
    if (offered(15))
        AddCommand(menu, 14025, "MENUC_TrackVolume_Exact");
    if (offered(16))
        AddCommand(menu, 14038, "MENUC_TrackPan_Exact");
    if (offered(17))
        menu.AddSeparator();
    if (offered(18))
    {
        menu.AddSectionHeader(Text("MENUC_TM_Height"));
        AddCommand(menu, 14048, "MENUC_TM_HeightSmall");
        AddCommand(menu, 14049, "MENUC_TM_HeightNormal");
        AddCommand(menu, 14050, "MENUC_TM_HeightLarge");
        AddCommand(menu, 14051, "MENUC_TM_HeightXLarge");
        AddCommand(menu, 14052, "MENUC_TM_CycleSize");
    }
    if (offered(14053))
    {
        menu.AddSeparator();
        AddCommand(menu, 14053, "MENUC_TM_Image");
    }
}

void CTrackViews::FillLinkMenu(VyoPopupMenu& menu)
{
    AddCommand(menu, 14017, "MENUC_Track_LinkSelected", "menu icon: link clip");
    AddCommand(menu, 14018, "MENUC_Track_UnlinkSelected", "menu icon: unlink selected clip");
    AddCommand(menu, 14019, "MENUC_Track_UnlinkThis", "menu icon: unlink clip");
    menu.AddSeparator();
    AddCommand(menu, 14020, "MenuC_SelectAllTracksInGroup", "menu icon: select all tracks");
}

void CTrackViews::FillTrackBodyMenu(CTrack& track, int /*lane*/, bool performanceContext, VyoPopupMenu& menu)
{
    MenuRows(menu).clear();
    menu.SetStayOpenButton(true, bodyMenuPinned, "menu pin switch");
    RowBuilder rows(menu);
    AddEditRow(rows);

    bool separated = false;
    for (int id : {15000, 16000, 15001, 16001, 16004, 16005})
    {
        if (!track.IsCommandAvailable(id))
            continue;
        if (!separated)
            menu.AddSeparator();
        separated = true;
        menu.AddCommandItem(id, {}, id == 15000 ? "menu icon: add sound" : "");
    }
    if (performanceContext)
    {
        menu.AddSeparator();
        menu.AddCommandItem(14085, {}, "");
    }

    menu.AddSeparator();
    menu.AddSectionHeader(Text("MENUC_Track_Insert_Submenu"));
    rows.Add({{14007, "menu button: small", "NEW_TRACK_TYPE_AUDIO", "menu icon: track audio"},
              {14008, "menu button: med", "NEW_TRACK_TYPE_MIDI", "menu icon: track instrument"},
              {14010, "menu button: small", "NEW_TRACK_TYPE_VIDEO", "menu icon: track video"}},
             false);
    rows.Add({{14011, "menu button: small", "NEW_TRACK_TYPE_FXSEND", "menu icon: track send"},
              {14012, "menu button: small", "NEW_TRACK_TYPE_SUBMIX", "menu icon: track submix"},
              {14013, "menu button: small", "NEW_TRACK_Output", "menu icon: track output"}},
             false);
    rows.Add({{14009, "menu button: small", "NEW_TRACK_TYPE_VOCODER", "menu icon: track vocoder"}}, false);

    menu.AddSectionHeader(Text("TrackMenu:Lanes"));
    rows.Add({{27002, "menu button: small", "MENUC_TrackBody_Lane_Add", "menu icon: add lane"},
              {27003, "menu button: small", "MENUC_TrackBody_Lane_Remove", "menu icon: delete lane"},
              {27004, "menu button: large", "MENUC_TrackBody_Lane_RemoveUnused", "menu icon: delete empty lane"}},
             false);
    rows.Add({{27005, "menu button: small", "MENUC_TrackBody_Lane_MuteAll", "menu icon: mute all in lane"},
              {27006, "menu button: med", "MENUC_TrackBody_Lane_UnmuteAll", "menu icon: unmute all in lane"},
              {27007, "menu button: small", "MENUC_TrackBody_Lane_SelectAllInLane", "menu icon: select all in lane"}},
             false);

    if (track.IsCommandAvailable(35))
    {
        VyoPopupMenu channels("lane_channel");
        track.BuildLaneMenu(channels);
        menu.AddSubMenu(Text("MENUC_TrackBody_Lane_MIDI_Channel_SubMenu"), &channels, {}, true, false, true,
                        juce::Uuid::null());
    }

    menu.AddSeparator();
    menu.AddItem(12007, Text("EditMenu:SelectAll"), "menu icon: select all", true, false);
    menu.AddSeparator();
    if (performanceContext)
        AddHelpMenu(track, menu, {{40001, "help.menu"}}, {{40016, "help.perfPanel"}});
    else
        AddHelpMenu(track, menu, {{40001, "help.menu"}}, {});
}

void CTrackViews::FillAutomationLaneMenu(CTrack& track, int laneIndex, bool fromBody, VyoPopupMenu& menu)
{
    MenuRows(menu).clear();
    menu.SetStayOpenButton(true, laneMenuPinned, "menu pin switch");
    VyoPopupMenu insert("insert_sub");
    FillInsertTrackMenu(insert);
    menu.AddSubMenu(Text("MENUC_Track_Insert_Submenu"), &insert, {}, true, false, true, juce::Uuid::null());
    menu.AddSeparator();

    RowBuilder rows(menu);
    if (fromBody)
    {
        AddEditRow(rows);
        menu.AddSeparator();
        menu.AddSectionHeader(Text("clipMenu.envelopes"));
        rows.Add({{14056, "menu button: small", "ALRC_Invert", ""}, {14054, "menu button: small", "ALRC_Clear", ""}},
                 false);
        rows.Add({{15037, "menu button boost", "+5", ""},
                  {15038, "menu button boost", "+10", ""},
                  {15039, "menu button boost", "+25", ""},
                  {15040, "menu button boost", "+50", ""}},
                 false, "SoundMenu:Boost");
        rows.Add({{15041, "menu button boost", "-5", ""},
                  {15042, "menu button boost", "-10", ""},
                  {15043, "menu button boost", "-25", ""},
                  {15044, "menu button boost", "-50", ""}},
                 false, "SoundMenu:Reduce");
        menu.AddSeparator();
    }
    else
    {
        IAutomationLane* lane =
            laneIndex >= 0 && laneIndex < track.GetAutomationLaneCount() ? track.GetAutomationLane(laneIndex) : nullptr;
        if ((lane == nullptr || lane->GetTarget().type == kAutoSend) && track.CanHaveSends())
        {
            VyoPopupMenu sendKinds("send_kinds");
            AddCommand(sendKinds, 14088, "MENUC_SendVol_Dry");
            AddCommand(sendKinds, 14089, "MENUC_SendVol_Wet");
            AddCommand(sendKinds, 14090, "MENUC_SendVol_Post");
            menu.AddSubMenu(Text("MENUC_SendVolType_SubMenu"), &sendKinds, {}, true, false, true, juce::Uuid::null());
            menu.AddSeparator();
        }
    }

    VyoPopupMenu modes("record_modes");
    AddCommand(modes, 13035, "MixMenu:AutoRecord:Overwrite");
    AddCommand(modes, 13036, "MixMenu:AutoRecord:Touch");
    menu.AddSubMenu(Text("ALRC_RecordingMode"), &modes, {}, true, false, true, juce::Uuid::null());
    AddCommand(menu, 13037, "MixMenu:RecordAll");
    menu.AddSeparator();
    AddCommand(menu, 17039, "ALRC_Hide");
    menu.AddSeparator();
    AddHelpMenu(track, menu, {{40007, "help.trackAuto"}}, {});
}

// ---- showing menus ----

void CTrackViews::ShowTrackMenu(CTrack& track)
{
    ITrackViewHost* host = TrackViewHost();
    if (host == nullptr)
        return;
    const int lane = Tracks().projectServices != nullptr ? Tracks().projectServices->GetCaretLane() : -1;
    host->SetMenuTarget(static_cast<std::int32_t>(track.GetTrackID()), lane);
    VyoPopupMenu menu("track_menu");
    track.BuildTrackMenu(menu);
    const int result = host->ShowMenu(menu);
    if (result >= 22000 && result <= 22000 + 13 && result < 22000 + static_cast<int>(TrackColourPalette().size()))
        OnMenuComponentCommand(track, 22000, result - 22000);
    else if (result > 0 && !OpenHelp(track, result, nullptr))
        host->HandleCommand(result, &track);
    host->SetMenuTarget(-1, -1);
    if (CProject* project = Tracks().project)
        project->SetFocusedPane(0, true);
}

void CTrackViews::ShowTrackBodyMenu(CTrack& track, int lane, bool performanceContext)
{
    ITrackViewHost* host = TrackViewHost();
    if (host == nullptr)
        return;
    host->SetMenuTarget(static_cast<std::int32_t>(track.GetTrackID()), lane);
    if (!track.IsSelected())
        if (ITrackProjectServices* services = Tracks().projectServices)
            services->SelectTrack(track.GetTrackNumber());
    VyoPopupMenu menu("track_body");
    FillTrackBodyMenu(track, lane, performanceContext, menu);
    const int result = host->ShowMenu(menu);
    bodyMenuPinned = menu.GetStayOpen();
    if (result > 0 && !OpenHelp(track, result, "clip-grid-right-click-menu"))
        if (!DoInsertTrackCommand(track, result, false) && !track.OnLaneCommand(lane, result))
            host->HandleCommand(result, &track);
    host->SetMenuTarget(-1, -1);
}

void CTrackViews::ShowAutomationLaneMenu(CTrack& track, int screenY, bool fromBody)
{
    ITrackViewHost* host = TrackViewHost();
    if (host == nullptr)
        return;
    int laneIndex = 0;
    for (int i = 0; i < track.GetAutomationLaneCount(); ++i)
    {
        juce::Component* view = fromBody ? track.GetAutomationLane(i)->GetBodyView() : track.GetAutomationLane(i)->GetHeaderView();
        if (view != nullptr && view->isShowing())
        {
            const juce::Rectangle<int> bounds = view->getScreenBounds();
            if (screenY >= bounds.getY() && screenY < bounds.getBottom())
            {
                laneIndex = i;
                break;
            }
        }
    }
    host->SetMenuTarget(static_cast<std::int32_t>(track.GetTrackID()), laneIndex);
    VyoPopupMenu menu("auto_body");
    FillAutomationLaneMenu(track, laneIndex, fromBody, menu);
    const int result = host->ShowMenu(menu);
    laneMenuPinned = menu.GetStayOpen();
    if (result > 0)
    {
        if (!OpenHelp(track, result, "track-automation") && !OnAutomationCommand(track, result, laneIndex))
            host->HandleCommand(result, &track);
        host->ScheduleRefresh();
    }
    host->SetMenuTarget(-1, -1);
}

void CTrackViews::ShowHeaderMenuAt(CTrack& track, juce::Point<int> screen)
{
    auto hits = [&](juce::Component* view) {
        return view != nullptr && view->isShowing() && view->getScreenBounds().contains(screen);
    };
    // The first lane of a track without a clip body lies in the body; its controls are in the header.
    if (track.automationShown)
        for (int i = track.HasClipBody() ? 0 : 1; i < track.GetAutomationLaneCount(); ++i)
            if (IAutomationLane* lane = track.GetAutomationLane(i); lane != nullptr && hits(lane->GetHeaderView()))
            {
                ShowAutomationLaneMenu(track, screen.y, false);
                return;
            }
    const bool onVolume = hits(track.volumeSlider);
    const bool onPan = !onVolume && hits(track.panSlider);
    if (!onVolume && !onPan)
    {
        ShowTrackMenu(track);
        return;
    }
    ITrackViewHost* host = TrackViewHost();
    if (host == nullptr)
        return;
    host->SetMenuTarget(static_cast<std::int32_t>(track.GetTrackID()), -1);
    VyoPopupMenu menu(onVolume ? "track_volume" : "track_pan");
    if (onVolume)
        track.BuildVolumeSliderMenu(menu);
    else
        track.BuildPanSliderMenu(menu);
    const int result = host->ShowMenu(menu);
    if (result > 0)
        track.OnCommand(result);
    host->SetMenuTarget(-1, -1);
}

int ITrackViewHost::ShowMenuBelow(VyoPopupMenu& menu, juce::Component* anchor)
{
    return anchor != nullptr ? menu.ShowBelow(anchor) : ShowMenu(menu);
}

void CTrackViews::ShowArmMenu(CTrack& track)
{
    ITrackViewHost* host = TrackViewHost();
    if (host == nullptr)
        return;
    if (!track.IsSelected())
        SendClickRecord(track, 0);
    track.SnapshotState();
    VyoPopupMenu menu("arm_menu");
    menu.SetStayOpenButton(true, armMenuPinned, "menu pin switch");
    track.FillArmMenu(menu);
    const int result = host->ShowMenuBelow(menu, track.armChooserButton);
    armMenuPinned = menu.GetStayOpen();
    if (result > 0 && track.OnArmMenuCommand(result) && !track.IsSelected())
        SendClickRecord(track, 0);
}

// ---- carrying out commands ----

bool CTrackViews::DoInsertTrackCommand(CTrack& track, int commandID, bool atEnd)
{
    ITrackViewHost* host = TrackViewHost();
    const int position = atEnd || Tracks().trackList == nullptr ? -1 : track.GetTrackNumber() + 1;
    int kind = -1;
    switch (commandID)
    {
    case 14007: kind = kTrackAudio; break;
    case 14008: kind = kTrackMIDI; break;
    case 14010: kind = kTrackVideo; break;
    case 14011: kind = kTrackSend; break;
    case 14012: kind = kTrackSubmix; break;
    case 14013: kind = kTrackOutput; break;
    case 14009:
        if (host != nullptr)
            host->InsertVocoderTrack(position);
        return true;
    case 14064:
        NewUndoSet(TrackUndoManager(), "UNDO_ShowHideEffects");
        if (host != nullptr)
            host->ToggleEffectsOnHeaders();
        return true;
    default:
        return false;
    }
    if (host != nullptr)
        host->InsertTrack(kind, position);
    return true;
}

bool CTrackViews::OnLinkCommand(CTrack& track, int commandID)
{
    ITrackViewHost* host = TrackViewHost();
    switch (commandID)
    {
    case 14017:
        NewUndoSet(TrackUndoManager(), "UNDO_GroupTracks");
        if (host != nullptr)
            host->GroupSelectedTracks();
        return true;
    case 14018:
        if (IAudioTrackProject* project = AudioTracks().project)
            project->UngroupSelectedTracks();
        return true;
    case 14019:
    {
        {
            CUndoSetFreezer freezer(&TrackUndoManager(), Text("UNDO_UnlinkClips").toRawUTF8());
            track.SnapshotState();
            track.SetGroupID(0);
            track.AddStateUndo(false, nullptr, 0);
        }
        if (IAudioTrackProject* project = AudioTracks().project)
            project->DeselectTrack(track.GetTrackNumber());
        if (CTrackGroupManager* groups = Tracks().trackGroups)
            groups->RefreshLoneMembers(false);
        if (ITrackList* list = Tracks().trackList; list != nullptr && list->GroupsExist())
        {
            bool anyGroup = false;
            for (int i = 0; i < list->GetTrackCount() && !anyGroup; ++i)
                anyGroup = list->GetTrack(i) != nullptr && list->GetTrack(i)->GetGroupID() != 0;
            if (!anyGroup)
            {
                list->SetGroupsExist(false);
                list->LayoutArrangement();
            }
        }
        return true;
    }
    default:
        return false;
    }
}

bool CTrackViews::OnCommand(CTrack& track, int commandID)
{
    if (DoInsertTrackCommand(track, commandID, false))
        return true;
    if (OnLinkCommand(track, commandID))
        return true;
    ITrackViewHost* host = TrackViewHost();
    CProject* project = Tracks().project;
    IAudioTrackProject* audioProject = AudioTracks().project;
    switch (commandID)
    {
    case 13035:
    case 13036:
    {
        const int mode = commandID == 13035 ? 0 : 1;
        if (project != nullptr && project->GetAutomationMode() != mode)
        {
            NewUndoSet(TrackUndoManager(), mode == 0 ? "UNDO_AutoModeOverwrite" : "UNDO_AutoModeTouch");
            project->SetAutomationMode(mode, &TrackUndoManager());
        }
        return true;
    }
    case 14014:
        NewUndoSet(TrackUndoManager(), "UNDO_DeleteTrack");
        if (host != nullptr)
            host->DeleteSelectedTracks();
        return true;
    case 14015:
    {
        const bool shown = host != nullptr && host->IsMasterTrackShown();
        NewUndoSet(TrackUndoManager(), shown ? "UNDO_HideMasterTrack" : "UNDO_ShowMasterTrack");
        if (host != nullptr)
            host->ShowMasterTrack(!shown);
        return true;
    }
    case 14020:
        if (CTrackGroupManager* groups = Tracks().trackGroups)
            groups->SelectGroup(track.GetGroupID());
        return true;
    case 14021:
    case 14022:
    {
        const bool solo = commandID == 14022;
        const bool automated = solo ? track.HasSoloAutomation() : track.HasMuteAutomation();
        if (automated || track.IsRecordingAutomation(solo ? kAutoSolo : kAutoMute))
            return true;
        CUndoSetFreezer freezer(&TrackUndoManager(), nullptr);
        if (audioProject != nullptr)
        {
            if (solo)
                audioProject->SetTracksSoloed(!track.IsSolo(), track.GetGroupID());
            else
                audioProject->SetTracksMuted(!track.IsMute(), track.GetGroupID());
        }
        return true;
    }
    case 14023:
    case 14024:
        track.SetVolumeLocked(commandID == 14024, false, true, true);
        return true;
    case 14036:
    case 14037:
        track.SetPanLocked(commandID == 14037, false, true, true);
        return true;
    case 14025:
    case 14038:
    {
        const bool pan = commandID == 14038;
        double value = pan ? track.GetPan() : track.GetVolume();
        if (host != nullptr && host->AskExactValue(pan, value))
        {
            if (pan)
                host->SetSelectedTracksPan(std::clamp(value, -1.0, 1.0));
            else
                host->SetSelectedTracksVolume(std::clamp(value, 0.0, 2.0));
        }
        return true;
    }
    case 14048:
    case 14049:
    case 14050:
    case 14051:
    case 14052:
    {
        const int preset = commandID == 14052 ? NextHeightPresetCommand(track.GetBodyFrameHeight()) : commandID;
        NewUndoSet(TrackUndoManager(), "UNDO_TrackHeight");
        if (host != nullptr)
            host->SetSelectedTracksHeight(preset);
        if (!track.IsSelected() || host == nullptr)
            ApplyHeightPreset(track, preset, true);
        return true;
    }
    case 14053:
        track.Notify(1006, nullptr, nullptr);
        return true;
    case 14057:
        NewUndoSet(TrackUndoManager(), "UNDO_ArmTrack");
        if (audioProject != nullptr)
            audioProject->SetSelectedTracksArmed(!track.IsArmed());
        return true;
    case 14058:
        if (host != nullptr)
            host->SetSelectedTracksMonitor(!track.IsMonitoring());
        return true;
    case 14063:
        if (!track.IsEffectsDialogOpen())
            track.ToggleEffectsDialog();
        return true;
    case 14066:
        NewUndoSet(TrackUndoManager(), track.automationShown ? "UNDO_TrackHideAuto" : "UNDO_TrackShowAuto");
        if (host != nullptr)
            host->ShowTrackAutomation(!track.automationShown);
        else
            track.ShowAutomation(!track.automationShown, true, false);
        return true;
    case 14068:
        if (host != nullptr)
            host->BounceSelectedTrack();
        return true;
    case 14069:
        if (host != nullptr)
            host->DuplicateSelectedTrack();
        return true;
    case 14070:
        if (host != nullptr)
            host->FreezeOrThawSelectedTrack();
        return true;
    case 14071:
    {
        TrackClickNotice notice;
        notice.trackNumber = track.GetTrackNumber();
        track.SendNotification(1021, &notice);
        return true;
    }
    default:
        break;
    }
    if (commandID >= 14026 && commandID <= 14035)
    {
        if (host != nullptr)
            host->SetSelectedTracksVolume(kVolumePresets[commandID - 14026]);
        return true;
    }
    if (commandID >= 14039 && commandID <= 14047)
    {
        if (host != nullptr)
            host->SetSelectedTracksPan(kPanPresets[commandID - 14039]);
        return true;
    }
    if (commandID >= 22000 && commandID <= 22013)
    {
        const int index = commandID - 22000;
        if (host != nullptr)
            host->SetSelectedTracksColour(index);
        if (!track.IsSelected() && index < static_cast<int>(TrackColourPalette().size()))
        {
            NewUndoSet(TrackUndoManager(), "UNDO_TrackColor");
            track.SetColour(TrackColourPalette()[static_cast<std::size_t>(index)], true);
        }
        if (host != nullptr)
            host->ScheduleRefresh();
        return true;
    }
    if (track.IsRecordable())
        return track.OnArmMenuCommand(commandID);
    if (host != nullptr)
        host->HandleCommand(commandID, &track);
    return true;
}

void CTrackViews::OnMenuComponentCommand(CTrack& track, int componentID, int value)
{
    ITrackViewHost* host = TrackViewHost();
    if (componentID == 22000)
    {
        const std::vector<juce::Colour>& palette = TrackColourPalette();
        if (value < 0 || value >= static_cast<int>(palette.size()))
            return;
        if (track.IsSelected() && host != nullptr)
        {
            host->SetSelectedTracksColour(value);
            return;
        }
        NewUndoSet(TrackUndoManager(), "UNDO_TrackColor");
        track.SetColour(palette[static_cast<std::size_t>(value)], true);
        if (host != nullptr)
            host->RefreshDetailsPages();
        return;
    }
    if (host != nullptr)
        host->HandleCommand(value, &track);
}

bool CTrackViews::OnAutomationCommand(CTrack& track, int commandID, int laneIndex)
{
    ITrackViewHost* host = TrackViewHost();
    IAutomationLane* lane =
        laneIndex >= 0 && laneIndex < track.GetAutomationLaneCount() ? track.GetAutomationLane(laneIndex) : nullptr;
    switch (commandID)
    {
    case 12000:
    case 12001:
        if (host != nullptr && host->CanUndo(commandID == 12001))
            host->UndoOrRedo(commandID == 12001);
        return true;
    case 12002:
    case 12003:
    case 12005:
    case 12006:
        if (host != nullptr && host->HasEditableSelection())
        {
            if (commandID == 12005)
                NewUndoSet(TrackUndoManager(), "UNDO_Crop");
            else if (commandID == 12006)
                NewUndoSet(TrackUndoManager(), "UNDO_Delete");
            host->EditSelection(commandID);
        }
        return true;
    case 12004:
        if (host != nullptr && host->CanPaste())
        {
            NewUndoSet(TrackUndoManager(), "UNDO_Paste");
            host->EditSelection(commandID);
        }
        return true;
    case 13035:
    case 13036:
        return OnCommand(track, commandID);
    case 13037:
        if (CProject* project = Tracks().project)
            project->SetRecordAll(!project->GetRecordAll());
        return true;
    case 14054:
    {
        IAutomationLaneControls* controls = LaneControls(lane);
        if (lane == nullptr || lane->GetBodyView() == nullptr || controls == nullptr)
            return true;
        NewUndoSet(TrackUndoManager(), "UNDO_AutoClear");
        const std::vector<std::pair<double, double>> ranges = controls->GetSelectedRanges();
        if (ranges.empty())
            controls->RemoveAllPoints(true);
        else
            RemovePointsInRanges(track, laneIndex, ranges);
        if (juce::Component* frame = track.GetBodyFrame())
            frame->repaint();
        return true;
    }
    case 14055:
        NewUndoSet(TrackUndoManager(), "UNDO_AutoClearAll");
        track.DeleteAllAutomation(true);
        return true;
    case 14056:
    {
        IAutomationLaneControls* controls = LaneControls(lane);
        if (lane == nullptr || lane->GetBodyView() == nullptr || controls == nullptr)
            return true;
        NewUndoSet(TrackUndoManager(), "UNDO_AutoInvert");
        InvertLanePoints(track, laneIndex, controls->GetSelectedRanges());
        if (juce::Component* frame = track.GetBodyFrame())
            frame->repaint();
        return true;
    }
    case 17039:
        if (lane == nullptr)
            return true;
        NewUndoSet(TrackUndoManager(), "UNDO_AutoHideLane");
        track.DeleteRemovedLanes();
        track.HideAutomationLane(lane->GetLaneID());
        return true;
    default:
        if (commandID >= 15037 && commandID <= 15044)
        {
            if (host != nullptr)
                host->HandleCommand(commandID, &track);
            return true;
        }
        return false;
    }
}
