// The clip's right-click menu: built from the clip's enabled commands, shown
// at the mouse, its result carried out by the clip.
#pragma once

#include "menus/CButtonRowComponent.h"
#include "menus/VyoPopupMenu.h"

#include <memory>
#include <vector>

class CClip;

// Row ids of the clip menu.
constexpr int kClipRowQuickFades = 27800;
constexpr int kClipRowEdit = 27801;
constexpr int kClipRowMuteLock = 27802;
constexpr int kClipRowNormalise = 27803;
constexpr int kClipRowEnvelopeEdit = 27804;
constexpr int kClipRowEnvelopeFades = 27805;
constexpr int kClipRowEnvelopeGain = 27806;

// One clip menu while it lives: the menu, its sub-menus and the rows it
// does not own (the clip keeps its own row 27800).
struct TClipMenu
{
    TClipMenu() : menu("clip_menu") {}
    VyoPopupMenu menu;
    std::vector<std::unique_ptr<VyoPopupMenu>> subMenus;
    std::vector<std::unique_ptr<CButtonRowComponent>> rows;
    VyoPopupMenu* Sub(const char* name)
    {
        subMenus.push_back(std::make_unique<VyoPopupMenu>(name));
        return subMenus.back().get();
    }
    CButtonRowComponent* Row(int id)
    {
        rows.push_back(std::make_unique<CButtonRowComponent>(id));
        return rows.back().get();
    }
};

// The pin state every clip menu opens with.
bool& ClipMenuPinState();
