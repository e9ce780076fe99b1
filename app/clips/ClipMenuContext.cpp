// The clip's right-click menu: colour grid, edit row, launch sub-menus,
// properties, envelopes, links, MIDI editing, single commands and help.
#include "CClip.h"
#include "ClipMenuContext.h"
#include "ClipViewServices.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "menus/CMenuColorComponentContainer.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiUtilities.h"

#include <algorithm>

namespace
{
constexpr int kColourGridID = 22100;
constexpr int kTrackColourValue = 10031;
constexpr int kColourColumns = 13;

juce::String Text(const char* key)
{
    return GetLocalString(key);
}

// An Edit menu label without its mnemonic marker, in upper case.
juce::String EditLabel(const char* key)
{
    return Text(key).removeCharacters("&").toUpperCase();
}

struct Launch
{
    int id;
    const char* key;
};
const Launch kSnapItems[] = {{19000, "SS_UseGlobalSetting"}, {0, nullptr}, {19001, "PP_Trig_0"}, {0, nullptr},
                             {19002, "PP_Trig_4"}, {19003, "PP_Trig_5"}, {19004, "PP_Trig_6"}, {19005, "PP_Trig_7"},
                             {19006, "PP_Trig_8"}, {19007, "PP_Trig_9"}, {19008, "PP_Trig_10"}, {19009, "PP_Trig_11"},
                             {19010, "PP_Trig_12"}, {19011, "PP_Trig_13"}, {0, nullptr}, {19012, "PP_Trig_14"},
                             {19013, "PP_Trig_15"}, {19014, "PP_Trig_16"}};
const Launch kTriggerItems[] = {{19015, "ACM_PerfClip_Trigger"}, {19016, "ACM_PerfClip_TriggerOnce"},
                                {19017, "ACM_PerfClip_TransBeat"}, {0, nullptr}, {19018, "ACM_PerfClip_PlayOnce"}};
const Launch kControlItems[] = {{19019, "ClipMenuPerfControl_DownStarts"}, {19020, "ClipMenuPerfControl_DownUp"},
                                {19021, "ClipMenuPerfControl_Toggle"}};

template <size_t N>
VyoPopupMenu* LaunchMenu(TClipMenu& m, const char* name, const Launch (&items)[N])
{
    VyoPopupMenu* sub = m.Sub(name);
    for (const Launch& item : items)
    {
        if (item.key == nullptr)
            sub->AddSeparator();
        else
            sub->AddCommandItem(item.id, Text(item.key), {});
    }
    return sub;
}

void AddLaunchButton(CButtonRowComponent& row, int id, const char* skin, const juce::String& caption,
                     const TMenuButtonLayout* layout = nullptr)
{
    row.AddCommandButton(id, skin, caption, caption.isEmpty(), {}, {}, 0, {}, false, 0, layout);
}
}

bool& ClipMenuPinState()
{
    static bool pinned = false;
    return pinned;
}

void CClip::BuildContextMenu(TClipMenu& m)
{
    VyoPopupMenu& menu = m.menu;
    auto enabled = [this](int id) { return IsCommandEnabled(id); };
    menu.SetStayOpenButton(true, ClipMenuPinState(), "menu pin switch");

    // Colour grid.
    CMenuColorComponentContainer grid(kColourGridID, "color chooser");
    std::vector<juce::uint32> argb;
    for (const juce::Colour& c : TrackColourPalette())
        argb.push_back(c.getARGB());
    grid.SetColumns(kColourColumns);
    grid.SetColors(argb);
    grid.SetDefaultSwatch(true, kTrackColourValue);
    grid.SetSelectedIndex(useTrackColour ? static_cast<int>(argb.size()) : colourIndex);
    grid.AddListener(this);
    menu.AddColorChooser(grid);

    // Edit row.
    if (enabled(12002) || enabled(12008))
    {
        CButtonRowComponent* row = m.Row(kClipRowEdit);
        struct Edit
        {
            int id;
            const char* image;
            const char* key;
            bool onlyIfEnabled;
        };
        const Edit edits[] = {{12002, "menu button: cut", "EditMenu:Cut", false},
                              {12003, "menu button: copy", "EditMenu:Copy", false},
                              {12004, "menu button: paste", "EditMenu:Paste", false},
                              {12005, "menu button: crop", "EditMenu:Crop", true},
                              {12006, "menu button: delete", "EditMenu:Delete", false},
                              {12008, "menu button: split", "EditMenu:Split", true}};
        for (const Edit& e : edits)
            if (!e.onlyIfEnabled || enabled(e.id))
                AddLaunchButton(*row, e.id, e.image, EditLabel(e.key));
        menu.AddCustomComponent(row);
    }

    // Launch settings of a slot clip.
    if (slot != nullptr)
    {
        menu.AddSeparator();
        menu.AddSubMenu(Text("ACM_PerfClipSnapSubmenu"), LaunchMenu(m, "cue_level_sub_menu", kSnapItems), {}, true,
                        false, false, juce::Uuid());
        menu.AddSubMenu(Text("ACM_PerfClipSubmenu"), LaunchMenu(m, "rec_level_sub_menu", kTriggerItems), {}, true,
                        false, false, juce::Uuid());
        menu.AddSubMenu(Text("ACM_PerfClipControlSubmenu"), LaunchMenu(m, "rec_level_sub_menu", kControlItems), {},
                        true, false, false, juce::Uuid());
        menu.AddSeparator();
    }

    if (enabled(15002) || enabled(15009) || enabled(15008) || enabled(15003) || enabled(15004) || enabled(12011)
        || enabled(12012) || enabled(12013))
        menu.AddSeparator();

    // Properties.
    bool rowsAdded = false;
    VyoPopupMenu* props = m.Sub("clip_props");
    if (enabled(15002) || enabled(15009))
    {
        CButtonRowComponent* row = m.Row(kClipRowMuteLock);
        if (enabled(15002))
            row->AddCommandCheckbox(15002, Text("clipMenu.muted"), "menu checkbox", {}, 0, true, nullptr);
        if (enabled(15009))
            row->AddCommandCheckbox(15009, Text("clipMenu.locked"), "menu lock", {}, 0, true, nullptr);
        row->AddButtonRowListener(&menu);
        props->AddCustomComponent(row);
        if (enabled(15008))
            props->AddSeparator();
        rowsAdded = true;
    }
    if (enabled(15008))
    {
        CButtonRowComponent* row = m.Row(kClipRowNormalise);
        row->AddCommandCheckbox(15008, {}, "menu checkbox", {}, 0, false, nullptr);
        if (enabled(15046))
        {
            row->SetTitle(Text("clipMenu.phase"), 1);
            AddLaunchButton(*row, 15046, "menu button: num mini", Text("clipMenu.leftChannel"));
            AddLaunchButton(*row, 15047, "menu button: num mini", Text("clipMenu.rightChannel"));
        }
        props->AddCustomComponent(row);
        rowsAdded = true;
    }
    if (enabled(15003) || enabled(15004))
    {
        delete menuButtonRow;
        menuButtonRow = new CButtonRowComponent(kClipRowQuickFades);
        if (enabled(15003))
            menuButtonRow->AddCommandCheckbox(15003, {}, "menu micro fade in", {}, 0, false, nullptr);
        if (enabled(15004))
            menuButtonRow->AddCommandCheckbox(15004, Text("clipMenu.microFade"), "menu micro fade out", {}, 0, true,
                                              nullptr);
        if (enabled(15006))
        {
            menuButtonRow->SetTitle(Text("clipMenu.channels"), menuButtonRow->NumButtons());
            AddLaunchButton(*menuButtonRow, 15006, "menu button: num mini", Text("clipMenu.leftChannel"));
            AddLaunchButton(*menuButtonRow, 15007, "menu button: num mini", Text("clipMenu.rightChannel"));
        }
        props->AddCustomComponent(menuButtonRow);
        rowsAdded = true;
    }
    menu.AddSubMenu(Text("SoundMenu:Properties"), props, {}, true, false, false, juce::Uuid());

    // Envelopes of audio and MIDI clips.
    if (kind == kClipAudio || kind == kClipMIDI)
    {
        VyoPopupMenu* env = m.Sub("clip_env_sub");
        if (enabled(15011) || enabled(15010))
        {
            CButtonRowComponent* row = m.Row(kClipRowEnvelopeEdit);
            row->SetTitle(Text("clipMenu.envelopes"));
            if (enabled(15011))
                AddLaunchButton(*row, 15011, "menu button: small", Text("clipMenu.invert"));
            if (enabled(15010))
                AddLaunchButton(*row, 15010, "menu button: small", Text("clipMenu.clear"));
            env->AddCustomComponent(row);
            rowsAdded = true;
        }
        if (enabled(15012))
        {
            CButtonRowComponent* row = m.Row(kClipRowEnvelopeFades);
            const int ins[] = {15015, 15016, 15017};
            const int outs[] = {15012, 15013, 15014};
            const char* const inImages[] = {"menu fade in fast", "menu fade in medium", "menu fade in slow"};
            const char* const outImages[] = {"menu fade out fast", "menu fade out medium", "menu fade out slow"};
            for (int i = 0; i < 3; ++i)
                AddLaunchButton(*row, ins[i], inImages[i], " ");
            for (int i = 0; i < 3; ++i)
            {
                const TMenuButtonLayout under{2, false, ins[i], -1};
                AddLaunchButton(*row, outs[i], outImages[i], " ", &under);
            }
            row->AddText(Text("clipMenu.fadeIn"), 15015, true);
            row->AddText(Text("clipMenu.fadeOut"), 15012, false);
            env->AddCustomComponent(row);
            rowsAdded = true;
        }
        if (enabled(15037))
        {
            CButtonRowComponent* row = m.Row(kClipRowEnvelopeGain);
            const char* const boost[] = {"+5", "+10", "+25", "+50"};
            const char* const reduce[] = {"-5", "-10", "-25", "-50"};
            for (int i = 0; i < 4; ++i)
                AddLaunchButton(*row, 15037 + i, "menu button boost", boost[i]);
            for (int i = 0; i < 4; ++i)
            {
                const TMenuButtonLayout under{2, false, 15037 + i, -1};
                AddLaunchButton(*row, 15041 + i, "menu button boost", reduce[i], &under);
            }
            row->AddText(Text("clipMenu.boost"), 15037, true);
            row->AddText(Text("clipMenu.reduce"), 15041, false);
            env->AddCustomComponent(row);
            rowsAdded = true;
        }
        menu.AddSubMenu(Text("ACM_Envelopes"), env, {}, true, false, false, juce::Uuid());
    }

    // Links.
    if (enabled(12011) || enabled(12012) || enabled(12013))
    {
        VyoPopupMenu* link = m.Sub("link_menu");
        if (enabled(12011))
            link->AddCommandItem(12011, Text("clipMenu.link"), "menu icon: link clip");
        if (enabled(12013))
            link->AddCommandItem(12013, Text("clipMenu.unlink"), "menu icon: unlink clip");
        if (enabled(12012))
            link->AddCommandItem(12012, Text("clipMenu.unlinksel"), "menu icon: unlink selected clip");
        menu.AddSubMenu(Text("ACM_LinkSubmenu"), link, {}, true, false, false, juce::Uuid());
        menu.AddSeparator();
    }
    else if (rowsAdded)
        menu.AddSeparator();

    // MIDI editing.
    if (enabled(15027))
    {
        menu.AddSectionHeader(Text("ACM_MIDI_EditingSubMenu"));
        for (int id = 15027; id <= 15034; ++id)
            menu.AddCommandItem(id, {}, {});
        menu.AddSeparator();
    }

    // Single commands.
    if (enabled(15018))
        menu.AddCommandItem(15018, {}, "menu icon: reverse");
    if (enabled(12010) && ClipViews().project != nullptr)
    {
        const bool several = ClipViews().project->GetSelectedClips().size() > 1;
        menu.AddCommandItem(12010, Text(several ? "ACM_Merge" : "ACM_MergeOneClip").removeCharacters("&"), {});
    }
    for (int id : {15019, 15024, 15025})
        if (enabled(id))
            menu.AddCommandItem(id, {}, {});
    if (enabled(16020))
        menu.AddItem(16020, Text("ACM_VideoProps"), {}, true, false);
    if (enabled(16021))
        menu.AddItem(16021, Text("ACM_EditText"), {}, true, false);
    if (enabled(15020) || enabled(19022))
    {
        menu.AddSeparator();
        if (enabled(15020))
            menu.AddCommandItem(15020, {}, "menu icon: add to library");
        if (enabled(19022))
            menu.AddCommandItem(19022, {}, {});
    }
    if (enabled(16))
    {
        menu.AddSeparator();
        for (int id : {16017, 16019, 16018})
            menu.AddCommandItem(id, {}, {});
    }

    // Help.
    menu.AddSeparator();
    VyoPopupMenu* help = m.Sub("Help");
    if (*GetMenuHelpTopic() != '\0')
        help->AddItem(40001, Text("help.menu"), {}, true, false);
    if (*GetHelpPageName() != '\0' && *GetHelpMenuKey() != '\0')
        help->AddItem(40008, Text(GetHelpMenuKey()), {}, true, false);
    help->AddItem(40009, Text("help.clipAuto"), {}, true, false);
    help->AddItem(40005, Text("help.tracks"), {}, true, false);
    if (slot != nullptr)
        help->AddItem(40016, Text("help.perfPanel"), {}, true, false);
    menu.AddSubMenu(Text("Help"), help, {}, true, false, false, juce::Uuid());
}

void CClip::DispatchContextMenuResult(TClipMenu& m, int result)
{
    if (result <= 0)
        return;
    if (result == kColourGridID)
    {
        OnMenuComponentResult(kColourGridID, m.menu.FindItemId(kColourGridID));
        return;
    }
    switch (result)
    {
    case 40001: OpenHelpTopic(GetMenuHelpTopic(), GetHelpTopic2()); return;
    case 40008: OpenHelpTopic(GetHelpPageName(), GetHelpTopic4()); return;
    case 40005: OpenHelpTopic("tracks-and-types", {}); return;
    case 40009: OpenHelpTopic("clip-automation", {}); return;
    case 40016: OpenHelpTopic("performance-panel", {}); return;
    default: break;
    }
    if (result >= kClipRowQuickFades && result <= 27998)
        result = m.menu.FindItemId(result);
    if (result <= 0)
        return;
    const int paletteSize = static_cast<int>(TrackColourPalette().size());
    if (result == kTrackColourValue || (result > kColourGridID && result < kColourGridID + paletteSize))
    {
        OnMenuComponentResult(kColourGridID, result == kTrackColourValue ? result : result - kColourGridID);
        return;
    }
    if (result >= 15037 && result <= 15044 && gGuiToolkit.commandManager != nullptr)
    {
        juce::ApplicationCommandInfo info(result);
        if (gGuiToolkit.commandManager->getTargetForCommand(result, info) != nullptr)
        {
            gGuiToolkit.commandManager->invokeDirectly(result, true);
            return;
        }
    }
    HandleMenuCommand(result);
}

void CClip::OnMenuComponentChosen(int id, int value)
{
    // Choices made while a pinned menu stays open act at once.
    if (menuOpen && ClipMenuPinState())
    {
        OnMenuComponentResult(id, value);
        deliveredWhileOpen = true;
    }
}

void CClip::ShowContextMenu()
{
    if (recording)
    {
        Log("Attempted right click menu on recording clip...not showing right click menu.");
        return;
    }
    if (envelopeEditor != nullptr)
        envelopeEditor->UpdateVisibility();
    TClipMenu m;
    BuildContextMenu(m);
    menuOpen = true;
    deliveredWhileOpen = false;
    const juce::Component::SafePointer<juce::Component> alive(this);
    const int result = m.menu.ShowAtArea(nullptr);
    if (alive == nullptr)
        return;
    menuOpen = false;
    ClipMenuPinState() = m.menu.GetStayOpen();
    if (!deliveredWhileOpen)
        DispatchContextMenuResult(m, result);
}
