// The target drop-down of an automation lane: what a track with a sound path
// offers (volume, tempo, pan, sends, effect parameters, mapped parameters) and
// what a choice does.
#include "AutomationTargetMenu.h"

#include "AutomationServices.h"
#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "IAutomationLane.h"
#include "TrackServices.h"

#include "menus/CVyoCustomDropdown.h"
#include "text/GuiTextHelpers.h"

#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/CAudioEffectV2.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CAutomation.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include "UndoSets.h"

#include <cstdio>

void FillDropdown(CVyoCustomDropdown& dropdown, const std::vector<TAutomationMenuItem>& items)
{
    for (const TAutomationMenuItem& item : items)
    {
        if (item.kind == TAutomationMenuItem::Separator)
        {
            dropdown.AddSeparator(item.data);
            continue;
        }
        TDropdownItem entry;
        entry.text = item.text;
        entry.data = item.data;
        entry.kind = item.kind == TAutomationMenuItem::Heading   ? kDropdownHeading
                     : item.kind == TAutomationMenuItem::SubList ? kDropdownSubMenu
                                                                 : kDropdownItem;
        entry.enabled = item.enabled;
        entry.select = item.ticked;
        entry.parentData = item.parentData;
        entry.parentText = item.parentText;
        entry.colour = 0xFF000000u | item.colour;
        dropdown.AddItem(entry);
        dropdown.SetItemColourByData(item.data, juce::Colour(0xFF000000u | item.colour));
        if (!item.enabled)
            dropdown.SetItemEnabled(item.data, false);
        if (item.hasAttributes)
        {
            dropdown.SetItemAttributeByData(item.data, kAutoMenuKindKey,
                                            static_cast<std::uint64_t>(static_cast<std::int64_t>(item.attributes[0])));
            dropdown.SetItemAttributeByData(item.data, kAutoMenuEffectKey,
                                            static_cast<std::uint64_t>(static_cast<std::int64_t>(item.attributes[1])));
            dropdown.SetItemAttributeByData(item.data, kAutoMenuParameterKey,
                                            static_cast<std::uint64_t>(static_cast<std::int64_t>(item.attributes[2])));
        }
    }
}

namespace
{
// Items without a data value of their own (headings, disabled notes) count down from -1.
struct MenuBuilder
{
    std::vector<TAutomationMenuItem>& items;
    std::int64_t nextTarget = kAutoMenuTargetBase;
    std::int64_t nextOther = -1;

    TAutomationMenuItem& Add(TAutomationMenuItem::Kind kind, const juce::String& text, std::int64_t data)
    {
        TAutomationMenuItem item;
        item.kind = kind;
        item.text = text;
        item.data = data;
        items.push_back(item);
        return items.back();
    }
    void Separator() { Add(TAutomationMenuItem::Separator, {}, nextOther--); }
};

void SetTarget(TAutomationMenuItem& item, int kind, int effect, int parameter)
{
    item.hasAttributes = true;
    item.attributes[0] = kind;
    item.attributes[1] = effect;
    item.attributes[2] = parameter;
}
} // namespace

std::vector<TAutomationMenuItem> CPCMAudTrack::BuildAutomationMenu(int laneIndex)
{
    std::vector<TAutomationMenuItem> items;
    MenuBuilder menu{items};
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    const TAutomationTarget current = lane != nullptr ? CurrentTargetOf(lane) : TAutomationTarget{-1, -1, -1};

    auto addTarget = [&](const TAutomationTarget& target) {
        char name[1024];
        GetAutomationTargetName(name, sizeof name, target, true, true);
        TAutomationMenuItem& item = menu.Add(TAutomationMenuItem::Item, juce::String::fromUTF8(name), menu.nextTarget++);
        SetTarget(item, target.type, target.effectIndex, target.parameter);
        item.colour = HasAutomationFor(target, true) ? dropTextColour : textColour;
        item.ticked = lane != nullptr && current.type == target.type;
    };
    addTarget({kAutoVolume, 0, 0});
    if (IsMasterTrack())
        addTarget({kAutoTempo, 0, 0});
    if (HasPanControl())
        addTarget({kAutoPan, 0, 0});
    if (CanAutomateSends())
        AddSendAutomationMenuItems(items, laneIndex);

    CEffectChain* chain = GetEffectChain();
    if (chain == nullptr)
        return items;
    menu.Separator();
    TAutomationMenuItem& header =
        menu.Add(TAutomationMenuItem::Heading, LoadLocalString("TLAMenuSection_TrackFX"), menu.nextOther--);
    header.colour = unselectableTextColour;
    header.enabled = false;
    const std::size_t sectionStart = items.size();

    CPCMMixer* mixer = GetCurrentMixer();
    // Parameters that have engine automation already.
    for (int a = 0; mixer != nullptr && engineTrack != nullptr && a < mixer->NumAutomations(engineTrack); ++a)
    {
        CAutomation* automation = mixer->GetAutomationByTrack(engineTrack, a);
        if (automation == nullptr || automation->effect == nullptr)
            continue;
        const int position = chain->GetEffectsIndex(automation->effect);
        if (position < 0)
            continue;
        const std::string effectName = EffectDisplayName(automation->effect);
        if (effectName.empty())
            continue;
        const int parameter = static_cast<int>(automation->parameter);
        const char* raw = automation->effect->GetAutoParameterName(parameter);
        char text[1200];
        if (raw == nullptr)
            std::snprintf(text, sizeof text, "%s - (%d)", effectName.c_str(), parameter);
        else if (raw[0] == 0)
        {
            char named[600];
            std::snprintf(named, sizeof named, "%s %d", LoadKeyText("ALRC_Param").c_str(), parameter);
            std::snprintf(text, sizeof text, "%s [%s]", named, effectName.c_str());
        }
        else
            std::snprintf(text, sizeof text, "%s [%s]", raw, effectName.c_str());
        TAutomationMenuItem& item = menu.Add(TAutomationMenuItem::Item, juce::String::fromUTF8(text), menu.nextTarget++);
        SetTarget(item, kAutoEffect, position, parameter);
        const bool used = automation->envelope != nullptr && !automation->envelope->IsDefault();
        item.colour = used ? dropTextColour : textColour;
        item.ticked = lane != nullptr && current.type == kAutoEffect && current.effectIndex == position &&
                      current.parameter == parameter;
    }

    // Every parameter of each effect, under the effect's heading.
    for (int e = 0; e < chain->NumEffects(); ++e)
    {
        auto* effect = dynamic_cast<CAudioEffectV2*>(chain->GetEffect(e));
        if (effect == nullptr || effect->GetEffectMajorVersion() <= 1)
            continue;
        const juce::String effectName = juce::String::fromUTF8(EffectDisplayName(effect).c_str());
        const std::int64_t headingData = menu.nextTarget++;
        TAutomationMenuItem& heading = menu.Add(TAutomationMenuItem::SubList, effectName, headingData);
        heading.colour = textColour;
        const int count = effect->GetNumAutoParameters();
        if (count <= 0)
        {
            TAutomationMenuItem& none =
                menu.Add(TAutomationMenuItem::Item, LoadLocalString("TLAMenu_NoParams"), menu.nextOther--);
            none.enabled = false;
            none.parentData = headingData;
            none.parentText = effectName;
            continue;
        }
        TAutomationMenuItem& recordAll = menu.Add(TAutomationMenuItem::Item,
                                                  juce::String::fromUTF8(LoadKeyText("ATL_RecordAll").c_str()),
                                                  menu.nextTarget++);
        SetTarget(recordAll, kAutoMenuRecordAll, e, 0);
        recordAll.ticked = effect->InRecordAllAutomationMode();
        recordAll.colour = textColour;
        recordAll.parentData = headingData;
        recordAll.parentText = effectName;
        TAutomationMenuItem& gap = menu.Add(TAutomationMenuItem::Separator, {}, menu.nextOther--);
        gap.parentData = headingData;
        gap.parentText = effectName;
        for (int k = 0; k < count; ++k)
        {
            const char* raw = effect->GetAutoParameterName(k);
            char text[600];
            if (raw == nullptr)
                std::snprintf(text, sizeof text, "(%d)", k);
            else if (raw[0] == 0)
                std::snprintf(text, sizeof text, "%s %d", LoadKeyText("ALRC_Param").c_str(), k);
            else
                std::snprintf(text, sizeof text, "%s", raw);
            TAutomationMenuItem& item =
                menu.Add(TAutomationMenuItem::Item, juce::String::fromUTF8(text), menu.nextTarget++);
            const TAutomationTarget target{kAutoEffect, e, k};
            SetTarget(item, target.type, target.effectIndex, target.parameter);
            item.colour = HasAutomationFor(target, true) ? dropTextColour : textColour;
            item.ticked = lane != nullptr && current == target;
            item.parentData = headingData;
            item.parentText = effectName;
        }
    }
    if (items.size() == sectionStart)
    {
        TAutomationMenuItem& none = menu.Add(TAutomationMenuItem::Item, LoadLocalString("TLAMenu_None"), menu.nextOther--);
        none.enabled = false;
    }
    return items;
}

void CPCMAudTrack::AddSendAutomationMenuItems(std::vector<TAutomationMenuItem>& items, int laneIndex)
{
    CPCMMixer* mixer = GetCurrentMixer();
    if (mixer == nullptr || mixer->GetNumberOfFXSends() <= 0)
        return;
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    std::int64_t other = -1000000;
    for (const TAutomationMenuItem& item : items)
        other = std::min(other, item.data - 1);
    TAutomationMenuItem separator;
    separator.kind = TAutomationMenuItem::Separator;
    separator.data = other--;
    items.push_back(separator);
    TAutomationMenuItem header;
    header.kind = TAutomationMenuItem::Heading;
    header.text = LoadLocalString("TLAMenuSection_SendFX");
    header.data = other--;
    header.colour = unselectableTextColour;
    header.enabled = false;
    items.push_back(header);
    for (int j = 0; j < mixer->GetNumberOfFXSends(); ++j)
    {
        CTrack* sendTrack = FindSendTrackByNumber(j);
        if (sendTrack == nullptr)
            continue;
        char text[600];
        FormatSendTrackLabel(*sendTrack, text, sizeof text);
        TAutomationMenuItem item;
        item.text = juce::String::fromUTF8(text);
        item.data = kAutoMenuSendBase + j;
        const TAutomationTarget target{kAutoSend, 0, static_cast<std::int32_t>(sendTrack->GetTrackID())};
        SetTarget(item, target.type, target.effectIndex, target.parameter);
        item.colour = HasAutomationFor({kAutoSend, 0, j}, false) ? dropTextColour : textColour;
        item.ticked = lane != nullptr && lane->GetTarget().type == kAutoSend &&
                      lane->GetTarget().parameter == target.parameter;
        items.push_back(item);
    }
}

void CPCMAudTrack::AddMappedParameterMenuItems(std::vector<TAutomationMenuItem>& items, int laneIndex,
                                               const std::vector<CEffectChain*>& chains)
{
    IAutomationServices* services = AutomationServices();
    if (services == nullptr)
        return;
    IAutomationLane* lane = GetAutomationLane(laneIndex);
    const TAutomationTarget current = lane != nullptr ? CurrentTargetOf(lane) : TAutomationTarget{-1, -1, -1};
    std::int64_t next = kAutoMenuMappedBase;
    std::int64_t other = -2000000;
    std::int64_t headingData = 0;
    const juce::String headingText = LoadLocalString("TLA_Menu_Automated");
    for (std::size_t m = 0; m < chains.size() && chains[m] != nullptr; ++m)
    {
        CEffectChain* chain = chains[m];
        for (int e = 0; e < chain->NumEffects(); ++e)
        {
            auto* effect = dynamic_cast<CAudioEffectV2*>(chain->GetEffect(e));
            if (effect == nullptr || effect->GetEffectMajorVersion() <= 1 || effect->GetEffectName() == nullptr ||
                effect->GetEffectName()[0] == 0 || !services->HasEffectMapping(effect))
                continue;
            for (int parameter : services->GetMappedParameters(effect))
            {
                const char* raw = effect->GetAutoParameterName(parameter);
                if (raw == nullptr || raw[0] == 0)
                    continue;
                if (headingData == 0)
                {
                    TAutomationMenuItem separator;
                    separator.kind = TAutomationMenuItem::Separator;
                    separator.data = other--;
                    items.push_back(separator);
                    TAutomationMenuItem heading;
                    heading.kind = TAutomationMenuItem::SubList;
                    heading.text = headingText;
                    headingData = other--;
                    heading.data = headingData;
                    heading.colour = textColour;
                    items.push_back(heading);
                }
                char text[1200];
                std::snprintf(text, sizeof text, "%s (%s)", raw, effect->GetEffectName());
                TAutomationMenuItem item;
                item.text = juce::String::fromUTF8(text);
                item.data = next++;
                SetTarget(item, kAutoMenuMappedChain + static_cast<int>(m), e, parameter);
                const TAutomationTarget target{GetTargetKindOfChain(static_cast<int>(m)), e, parameter};
                item.colour = HasAutomationFor(target, true) ? dropTextColour : textColour;
                item.ticked = lane != nullptr && current.effectIndex == e && current.parameter == parameter;
                item.parentData = headingData;
                item.parentText = headingText;
                items.push_back(item);
            }
        }
    }
}

std::vector<TAutomationMenuItem> CPCMAudTrack::BuildParameterMenu(int laneIndex)
{
    std::vector<TAutomationMenuItem> items = BuildAutomationMenu(laneIndex);
    AddMappedParameterMenuItems(items, laneIndex, {GetEffectChain(), nullptr});
    TAutomationMenuItem separator;
    separator.kind = TAutomationMenuItem::Separator;
    separator.data = -3000000;
    items.push_back(separator);
    TAutomationMenuItem help;
    help.text = LoadLocalString("TLAMenu_Help");
    help.data = kAutoMenuHelpItem;
    SetTarget(help, static_cast<int>(kAutoMenuHelpItem), 9, 0);
    help.colour = textColour;
    items.push_back(help);
    return items;
}

void CPCMAudTrack::FillAutomationMenu(CVyoCustomDropdown& dropdown, int laneIndex)
{
    FillDropdown(dropdown, BuildAutomationMenu(laneIndex));
}

void CPCMAudTrack::FillParameterMenu(CVyoCustomDropdown& dropdown, int laneIndex)
{
    FillDropdown(dropdown, BuildParameterMenu(laneIndex));
}

bool CPCMAudTrack::OnAutomationMenuChoice(int kindValue, int effectIndex, int parameter, int laneIndex)
{
    if (kindValue == kAutoMenuLearnEffect)
    {
        CEffectChain* chain = GetEffectChain();
        CAudioEffect* effect =
            chain != nullptr && effectIndex >= 0 && effectIndex < chain->NumEffects() ? chain->GetEffect(effectIndex) : nullptr;
        IAutomationServices* services = AutomationServices();
        if (effect != nullptr && effect->GetEffectMajorVersion() > 1 && services != nullptr &&
            !services->HasEffectMapping(effect))
            services->AddEffectMapping(effect, this);
        return true;
    }
    if (kindValue == kAutoMenuRecordAll)
    {
        CAudioEffect* effect = GetAutomatedEffect(kAutoEffect, effectIndex);
        if (effect == nullptr)
            return true;
        const char* key = effect->InRecordAllAutomationMode() ? "UNDO_AutoEffRecordAllOff" : "UNDO_AutoEffRecordAllOn";
        NewUndoSetNamedFor(key, effect->GetEffectName());
        SetEffectRecordAll(effect, !effect->InRecordAllAutomationMode());
        return true;
    }
    int kind = kindValue;
    // Mapped parameters carry their chain's number; each chain has its target kind.
    if (kindValue >= kAutoMenuMappedChain && kindValue <= kAutoMenuMappedChain + 2)
        kind = GetTargetKindOfChain(kindValue - kAutoMenuMappedChain);
    NewUndoSet(TrackUndoManager(), "UNDO_ChangeEnv");
    SetAutomationLaneTarget(laneIndex, {kind, effectIndex, parameter}, true, false, true);
    return true;
}

bool CPCMAudTrack::OnAutomationTargetMenuItem(int itemID, int effectIndex, int parameter, int laneIndex)
{
    return OnAutomationMenuChoice(itemID, effectIndex, parameter, laneIndex);
}

void CTrack::NewUndoSetNamedFor(const char* key, const char* argument)
{
    CUndoMgr& manager = TrackUndoManager();
    const std::string format = LoadKeyText(key);
    char name[2048];
    // A language file's text is used as a format only when it takes exactly one text.
    if (FormatHasConversions(format.c_str(), "s"))
        std::snprintf(name, sizeof name, format.c_str(), argument != nullptr ? argument : "");
    else
        std::snprintf(name, sizeof name, "%s %s", format.c_str(), argument != nullptr ? argument : "");
    manager.NextUndoSet(name);
}
