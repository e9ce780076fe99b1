// The items of an automation lane's target drop-down, built as a plain list
// and then put into the drop-down.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

class CVyoCustomDropdown;

// Data values of the items.
constexpr std::int64_t kAutoMenuTargetBase = 1000000;
constexpr std::int64_t kAutoMenuHelpItem = 5000000;
constexpr std::int64_t kAutoMenuMappedBase = 6000000;
constexpr std::int64_t kAutoMenuSendBase = 7000000;

// Attribute values of items that are not plain targets.
constexpr int kAutoMenuLearnEffect = 60000;
constexpr int kAutoMenuRecordAll = 60001;
constexpr int kAutoMenuMappedChain = 120000;

// Attribute keys: target kind, effect index, parameter.
constexpr int kAutoMenuKindKey = 1;
constexpr int kAutoMenuEffectKey = 2;
constexpr int kAutoMenuParameterKey = 3;

struct TAutomationMenuItem
{
    enum Kind
    {
        Item = 0,
        Separator = 1,
        Heading = 2,
        SubList = 3,
    };
    Kind kind = Item;
    juce::String text;
    std::int64_t data = 0;
    bool hasAttributes = false;
    std::int32_t attributes[3] = {0, 0, 0};
    std::uint32_t colour = 0; // RGB
    bool ticked = false;
    bool enabled = true;
    std::int64_t parentData = 0; // the sub-list heading an item belongs to (0: none)
    juce::String parentText;
};

// Puts the items into the drop-down in order, with their colours, ticks and attributes.
void FillDropdown(CVyoCustomDropdown& dropdown, const std::vector<TAutomationMenuItem>& items);
