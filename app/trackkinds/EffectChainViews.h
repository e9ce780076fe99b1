// The views of a track's effects chain: the strip of effect buttons in the
// track header (GuiEffectsChain) and the track's effects dialog
// (CModelessFXDlg, "FX List Dialog"). Both show the chain as it stands and
// edit it through TrackEffectEdits (each edit one undo step). A click on an
// effect's button opens its editor; its menu bypasses, moves, removes it or
// adds another effect after it. Message thread only.
#pragma once

#include "object/KYRGuiObject.h"
#include "utilities/Observer.h"

#include "platform/wintypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

class CPCMAudTrack;
class GuiButton;
class VyoPopupMenu;

// The ids of an effect's menu.
enum EffectMenuId
{
    kEffectMenuEdit = 1,
    kEffectMenuBypass = 2,
    kEffectMenuMoveUp = 3,
    kEffectMenuMoveDown = 4,
    kEffectMenuRemove = 5,
    // Adding the engine's available effect i: kEffectMenuAddFirst + i.
    kEffectMenuAddFirst = 1000,
};

// Shows a menu and returns the chosen id (0 none); tests replace it.
using EffectMenuPresenter = std::function<int(VyoPopupMenu& menu)>;
void SetEffectMenuPresenter(EffectMenuPresenter presenter);

// The menu of the effect at index (-1: only the effects to add).
void FillEffectMenu(CPCMAudTrack& track, int index, VyoPopupMenu& menu);
// Carries out a choice of that menu; false when nothing changed.
bool OnEffectMenuCommand(CPCMAudTrack& track, int index, int id);
// The engine's effects that can be added, in menu order.
std::vector<GUID> AvailableEffects();
// The caption of an effect's button (empty for a gap in the chain).
std::string EffectCaption(CPCMAudTrack& track, int index);

class GuiEffectsChain : public KYRGuiObject, public Observer
{
public:
    GuiEffectsChain(CPCMAudTrack& track, int width, int height, float fontSize);
    ~GuiEffectsChain() override;

    // Rebuilds the buttons, one per effect of the chain, in chain order.
    void Refresh();
    // The height that shows every button.
    int GetPreferredHeight() const;
    int GetButtonCount() const { return static_cast<int>(buttons.size()); }
    GuiButton* GetButton(int index) const;

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    static constexpr int kButtonHeight = 14;
    static constexpr int kFirstButtonId = 29500;

    // A click (editor) or a right click (menu) on the button of an effect.
    void OnButton(int index, bool menuClick);

private:
    CPCMAudTrack& track;
    float fontSize;
    std::vector<GuiButton*> buttons;
};

class CModelessFXDlg : public juce::DocumentWindow, private Observer
{
public:
    explicit CModelessFXDlg(CPCMAudTrack& track);
    ~CModelessFXDlg() override;

    // The list follows the chain; the selection stays on its row when it can.
    void Refresh();
    // The title names the track.
    void UpdateTitle();
    int GetSelected() const { return selected; }
    void Select(int index);
    int GetRowCount() const { return static_cast<int>(rows.size()); }
    GuiButton* GetRowButton(int index) const;
    GuiButton* GetBypassButton(int index) const;
    // The buttons under the list: add, edit, bypass, up, down, remove.
    GuiButton* GetCommandButton(int id) const;
    // Runs a button of the dialog as a click would.
    void Click(int controlId);
    // The menu of an effect's row.
    void RowMenu(int index);

    void closeButtonPressed() override;

    static constexpr int kRowHeight = 20;
    static constexpr int kRowIdBase = 29600;
    static constexpr int kBypassIdBase = 29700;
    static constexpr int kAddId = 29801;
    static constexpr int kEditId = 29802;
    static constexpr int kBypassId = 29803;
    static constexpr int kUpId = 29804;
    static constexpr int kDownId = 29805;
    static constexpr int kRemoveId = 29806;

private:
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    void Layout();
    void UpdateCommandButtons();

    class Content;
    CPCMAudTrack& track;
    Content* content = nullptr;
    std::vector<GuiButton*> rows;
    std::vector<GuiButton*> bypass;
    std::vector<GuiButton*> commands;
    int selected = -1;
};
