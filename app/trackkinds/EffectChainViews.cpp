// The header's strip of effect buttons and the track's effects dialog, both
// over the track's engine chain; their edits go through TrackEffectEdits.
#include "EffectChainViews.h"

#include "TrackEffectEdits.h"

#include "AudioTrackServices.h"

#include "controls/GuiButton.h"
#include "controls/GuiVarWidthButton.h"
#include "menus/VyoPopupMenu.h"
#include "skin/CSkin.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <cstdint>

namespace
{
EffectMenuPresenter& Presenter()
{
    static EffectMenuPresenter presenter;
    return presenter;
}

juce::String Text(const char* key)
{
    return juce::String::fromUTF8(LoadKeyText(key).c_str());
}

int ShowEffectMenu(VyoPopupMenu& menu)
{
    if (Presenter())
        return Presenter()(menu);
    return menu.ShowAtPoint(juce::Desktop::getInstance().getMousePosition());
}

int IdOf(void* data)
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(data));
}

CAudioEffect* EffectAt(CPCMAudTrack& track, int index)
{
    CEffectChain* chain = track.GetEffectChain();
    return chain != nullptr && index >= 0 && index < chain->NumEffects() ? chain->GetEffect(index) : nullptr;
}

int EffectCount(CPCMAudTrack& track)
{
    CEffectChain* chain = track.GetEffectChain();
    return chain != nullptr ? chain->NumEffects() : 0;
}

void OpenEditor(CPCMAudTrack& track, int index)
{
    CAudioEffect* effect = EffectAt(track, index);
    IEffectEditorWindows* editors = AudioTracks().editors;
    if (effect == nullptr || editors == nullptr || !effect->HasGUI())
        return;
    editors->OpenEditor(effect, &track, track.GetEffectChain());
}

// Bypassed effects are drawn dim.
void ShowBypassed(GuiButton& button, bool bypassed)
{
    button.LoadSkin(bypassed ? "effect-button-bypassed" : "effect-button");
}

// Buttons of any width from the skin's caps; they send kNotifyClick and kNotifyRightClick.
GuiButton* MakeButton(int id, int width, int height)
{
    auto* button = new GuiVarWidthButton(id, "effect-button", nullptr, nullptr, width, height);
    button->SetShowCaption(true);
    return button;
}
} // namespace

void SetEffectMenuPresenter(EffectMenuPresenter presenter)
{
    Presenter() = std::move(presenter);
}

std::vector<GUID> AvailableEffects()
{
    std::vector<GUID> out;
    CMyArrayList* list = EffectsFactory::GetInstance()->GetAvailableEffects();
    for (int i = 0; list != nullptr && i < list->NumNodes(); ++i)
        if (auto* description = static_cast<EffectDescription*>(list->Index(i)))
            out.push_back(description->guid);
    return out;
}

std::string EffectCaption(CPCMAudTrack& track, int index)
{
    CAudioEffect* effect = EffectAt(track, index);
    if (effect == nullptr)
        return {};
    const char* name = effect->GetEffectName();
    return name != nullptr ? name : "";
}

void FillEffectMenu(CPCMAudTrack& track, int index, VyoPopupMenu& menu)
{
    const int count = EffectCount(track);
    const bool frozen = track.IsFrozen();
    if (CAudioEffect* effect = EffectAt(track, index))
    {
        menu.AddItem(kEffectMenuEdit, Text("FXMENU_Edit"), {}, effect->HasGUI() && AudioTracks().editors != nullptr,
                     false);
        menu.AddItem(kEffectMenuBypass, Text("FXMENU_Bypass"), {}, !frozen, !effect->isActive());
        menu.AddItem(kEffectMenuMoveUp, Text("FXMENU_MoveUp"), {}, !frozen && index > 0, false);
        menu.AddItem(kEffectMenuMoveDown, Text("FXMENU_MoveDown"), {}, !frozen && index + 1 < count, false);
        menu.AddItem(kEffectMenuRemove, Text("FXMENU_Remove"), {}, !frozen, false);
        menu.AddSeparator();
    }
    VyoPopupMenu addMenu("add effect");
    VyoPopupMenu* add = &addMenu;
    CMyArrayList* list = EffectsFactory::GetInstance()->GetAvailableEffects();
    for (int i = 0; list != nullptr && i < list->NumNodes(); ++i)
        if (auto* description = static_cast<EffectDescription*>(list->Index(i)))
            add->AddItem(kEffectMenuAddFirst + i, juce::String::fromUTF8(description->name), {}, !frozen, false);
    const bool any = add->GetNumNonSpacerEntries() > 0;
    menu.AddSubMenu(Text("FXMENU_Add"), add, {}, any && !frozen, false, true, juce::Uuid());
}

bool OnEffectMenuCommand(CPCMAudTrack& track, int index, int id)
{
    switch (id)
    {
    case kEffectMenuEdit:
        OpenEditor(track, index);
        return false;
    case kEffectMenuBypass:
        return SetTrackEffectBypass(track, index, !IsTrackEffectBypassed(track, index));
    case kEffectMenuMoveUp:
        return MoveTrackEffect(track, index, index - 1);
    case kEffectMenuMoveDown:
        return MoveTrackEffect(track, index, index + 1);
    case kEffectMenuRemove:
        return RemoveTrackEffect(track, index);
    default:
        break;
    }
    if (id < kEffectMenuAddFirst)
        return false;
    const std::vector<GUID> effects = AvailableEffects();
    const std::size_t which = static_cast<std::size_t>(id - kEffectMenuAddFirst);
    if (which >= effects.size())
        return false;
    // A new effect goes after the one whose menu it was, else at the end.
    const int position = index >= 0 ? index + 1 : EffectCount(track);
    return AddTrackEffect(track, effects[which], position);
}

// ---- the header strip ----

GuiEffectsChain::GuiEffectsChain(CPCMAudTrack& owner, int width, int height, float size)
    : KYRGuiObject(width, height), track(owner), fontSize(size)
{
    setName("effects chain");
    Refresh();
}

GuiEffectsChain::~GuiEffectsChain()
{
    for (GuiButton* button : buttons)
        delete button;
}

GuiButton* GuiEffectsChain::GetButton(int index) const
{
    return index >= 0 && index < GetButtonCount() ? buttons[static_cast<std::size_t>(index)] : nullptr;
}

int GuiEffectsChain::GetPreferredHeight() const
{
    return std::max(1, GetButtonCount()) * kButtonHeight;
}

void GuiEffectsChain::Refresh()
{
    for (GuiButton* button : buttons)
        delete button;
    buttons.clear();
    const int count = EffectCount(track);
    const int width = getWidth();
    for (int i = 0; i < count; ++i)
    {
        GuiButton* button = MakeButton(kFirstButtonId + i, width, kButtonHeight);
        button->setName("effect " + juce::String(i));
        button->SetCaption(EffectCaption(track, i).c_str());
        button->SetFont(juce::Font(fontSize));
        ShowBypassed(*button, IsTrackEffectBypassed(track, i));
        button->SetEnabled(!track.IsFrozen());
        AddChild(button, 0, i * kButtonHeight);
        button->Show();
        button->AddObserver(this);
        buttons.push_back(button);
    }
    // The strip keeps its width and takes the height of its buttons; the header may cut it.
    setSize(width, GetPreferredHeight());
    repaint();
}

void GuiEffectsChain::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kNotifyClick, kNotifyRightClick, -1);
}

void GuiEffectsChain::Notify(int message, void* data, Observable* /*from*/)
{
    const int index = IdOf(data) - kFirstButtonId;
    if (index < 0 || index >= GetButtonCount() || (message != kNotifyClick && message != kNotifyRightClick))
        return;
    // An edit rebuilds the buttons: it runs after the button's notification has returned.
    juce::Component::SafePointer<GuiEffectsChain> self(this);
    juce::MessageManager::callAsync([self, index, message]() {
        if (self != nullptr)
            self->OnButton(index, message == kNotifyRightClick);
    });
}

void GuiEffectsChain::OnButton(int index, bool menuClick)
{
    if (index < 0 || index >= GetButtonCount())
        return;
    if (!menuClick)
    {
        OpenEditor(track, index);
        return;
    }
    VyoPopupMenu menu("effect");
    FillEffectMenu(track, index, menu);
    // The strip may be rebuilt by the edit: nothing of it is used afterwards.
    if (const int chosen = ShowEffectMenu(menu); chosen > 0)
        OnEffectMenuCommand(track, index, chosen);
}

// ---- the effects dialog ----

class CModelessFXDlg::Content : public KYRGuiObject
{
public:
    Content() : KYRGuiObject(300, 180) { setName("effects list"); }
};

namespace
{
bool HaveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

struct CommandButton
{
    int id;
    const char* key;
};
constexpr CommandButton kCommands[] = {
    {CModelessFXDlg::kAddId, "FXMENU_Add"},         {CModelessFXDlg::kEditId, "FXMENU_Edit"},
    {CModelessFXDlg::kBypassId, "FXMENU_Bypass"},   {CModelessFXDlg::kUpId, "FXMENU_MoveUp"},
    {CModelessFXDlg::kDownId, "FXMENU_MoveDown"},   {CModelessFXDlg::kRemoveId, "FXMENU_Remove"},
};
constexpr int kCommandWidth = 48;
constexpr int kCommandHeight = 22;
constexpr int kMargin = 4;
} // namespace

CModelessFXDlg::CModelessFXDlg(CPCMAudTrack& owner)
    : juce::DocumentWindow("FX List Dialog", juce::Colour(0xff24262a), juce::DocumentWindow::closeButton, HaveDisplay()),
      track(owner)
{
    setUsingNativeTitleBar(false);
    content = new Content();
    for (const CommandButton& c : kCommands)
    {
        GuiButton* button = MakeButton(c.id, kCommandWidth, kCommandHeight);
        button->setName(juce::String(c.key));
        button->SetCaption(Text(c.key).toRawUTF8());
        content->AddChild(button, 0, 0);
        button->Show();
        button->AddObserver(this);
        commands.push_back(button);
    }
    setContentOwned(content, false);
    setResizable(true, false);
    UpdateTitle();
    Refresh();
    setSize(6 * (kCommandWidth + kMargin) + kMargin + 60, 180);
}

CModelessFXDlg::~CModelessFXDlg()
{
    for (GuiButton* button : rows)
        delete button;
    for (GuiButton* button : bypass)
        delete button;
    for (GuiButton* button : commands)
        delete button;
}

void CModelessFXDlg::UpdateTitle()
{
    setName(Text("FXDLG_Title") + " - " + juce::String::fromUTF8(track.GetName()));
}

GuiButton* CModelessFXDlg::GetRowButton(int index) const
{
    return index >= 0 && index < GetRowCount() ? rows[static_cast<std::size_t>(index)] : nullptr;
}

GuiButton* CModelessFXDlg::GetBypassButton(int index) const
{
    return index >= 0 && index < GetRowCount() ? bypass[static_cast<std::size_t>(index)] : nullptr;
}

GuiButton* CModelessFXDlg::GetCommandButton(int id) const
{
    for (GuiButton* button : commands)
        if (button->GetControlId() == id)
            return button;
    return nullptr;
}

void CModelessFXDlg::Refresh()
{
    for (GuiButton* button : rows)
        delete button;
    for (GuiButton* button : bypass)
        delete button;
    rows.clear();
    bypass.clear();
    const int count = EffectCount(track);
    for (int i = 0; i < count; ++i)
    {
        const bool off = IsTrackEffectBypassed(track, i);
        GuiButton* toggle = MakeButton(kBypassIdBase + i, kRowHeight, kRowHeight - 2);
        toggle->setName("bypass " + juce::String(i));
        toggle->SetCaption(off ? "-" : "+");
        GuiButton* row = MakeButton(kRowIdBase + i, 100, kRowHeight - 2);
        row->setName("effect " + juce::String(i));
        row->SetCaption(EffectCaption(track, i).c_str());
        ShowBypassed(*row, off);
        for (GuiButton* button : {toggle, row})
        {
            content->AddChild(button, 0, 0);
            button->Show();
            button->AddObserver(this);
            button->SetEnabled(!track.IsFrozen());
        }
        bypass.push_back(toggle);
        rows.push_back(row);
    }
    if (selected >= count)
        selected = count - 1;
    Layout();
    UpdateCommandButtons();
}

void CModelessFXDlg::Select(int index)
{
    selected = index >= 0 && index < GetRowCount() ? index : -1;
    for (int i = 0; i < GetRowCount(); ++i)
        rows[static_cast<std::size_t>(i)]->SetToggleState(i == selected);
    UpdateCommandButtons();
}

void CModelessFXDlg::Layout()
{
    const int width = std::max(content->getWidth(), 6 * (kCommandWidth + kMargin) + kMargin);
    for (int i = 0; i < GetRowCount(); ++i)
    {
        const int y = kMargin + i * kRowHeight;
        bypass[static_cast<std::size_t>(i)]->SetPosition(kMargin, y);
        rows[static_cast<std::size_t>(i)]->SetSize(width - 3 * kMargin - kRowHeight, kRowHeight - 2);
        rows[static_cast<std::size_t>(i)]->SetPosition(2 * kMargin + kRowHeight, y);
        rows[static_cast<std::size_t>(i)]->SetToggleState(i == selected);
    }
    const int commandsY = kMargin + std::max(1, GetRowCount()) * kRowHeight + kMargin;
    for (std::size_t i = 0; i < commands.size(); ++i)
        commands[i]->SetPosition(kMargin + static_cast<int>(i) * (kCommandWidth + kMargin), commandsY);
    content->SetSize(width, commandsY + kCommandHeight + kMargin);
    content->repaint();
}

void CModelessFXDlg::UpdateCommandButtons()
{
    const bool frozen = track.IsFrozen();
    const bool has = selected >= 0 && selected < GetRowCount();
    CAudioEffect* effect = has ? EffectAt(track, selected) : nullptr;
    const struct
    {
        int id;
        bool enabled;
    } states[] = {
        {kAddId, !frozen && !AvailableEffects().empty()},
        {kEditId, effect != nullptr && effect->HasGUI() && AudioTracks().editors != nullptr},
        {kBypassId, has && !frozen},
        {kUpId, has && !frozen && selected > 0},
        {kDownId, has && !frozen && selected + 1 < GetRowCount()},
        {kRemoveId, has && !frozen},
    };
    for (const auto& s : states)
        if (GuiButton* button = GetCommandButton(s.id))
            button->SetEnabled(s.enabled);
}

void CModelessFXDlg::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kNotifyClick, kNotifyRightClick, -1);
}

void CModelessFXDlg::Notify(int message, void* data, Observable* /*from*/)
{
    const int id = IdOf(data);
    // An edit rebuilds the rows: it runs after the button's notification has returned.
    juce::Component::SafePointer<CModelessFXDlg> self(this);
    juce::MessageManager::callAsync([self, id, message]() {
        if (self == nullptr)
            return;
        if (message == kNotifyClick)
            self->Click(id);
        else if (message == kNotifyRightClick)
            self->RowMenu(id - kRowIdBase);
    });
}

void CModelessFXDlg::RowMenu(int index)
{
    if (index < 0 || index >= GetRowCount())
        return;
    Select(index);
    VyoPopupMenu menu("effect");
    FillEffectMenu(track, index, menu);
    if (const int chosen = ShowEffectMenu(menu); chosen > 0)
        OnEffectMenuCommand(track, index, chosen);
}

void CModelessFXDlg::Click(int id)
{
    if (id >= kRowIdBase && id < kRowIdBase + GetRowCount())
    {
        Select(id - kRowIdBase);
        return;
    }
    if (id >= kBypassIdBase && id < kBypassIdBase + GetRowCount())
    {
        const int index = id - kBypassIdBase;
        SetTrackEffectBypass(track, index, !IsTrackEffectBypassed(track, index));
        return;
    }
    const int index = selected;
    switch (id)
    {
    case kAddId:
    {
        VyoPopupMenu menu("add effect");
        FillEffectMenu(track, -1, menu);
        const int chosen = ShowEffectMenu(menu);
        if (chosen >= kEffectMenuAddFirst)
        {
            const std::vector<GUID> effects = AvailableEffects();
            const std::size_t which = static_cast<std::size_t>(chosen - kEffectMenuAddFirst);
            const int position = index >= 0 ? index + 1 : EffectCount(track);
            if (which < effects.size() && AddTrackEffect(track, effects[which], position))
                Select(position);
        }
        break;
    }
    case kEditId:
        OpenEditor(track, index);
        break;
    case kBypassId:
        OnEffectMenuCommand(track, index, kEffectMenuBypass);
        break;
    case kUpId:
        if (OnEffectMenuCommand(track, index, kEffectMenuMoveUp))
            Select(index - 1);
        break;
    case kDownId:
        if (OnEffectMenuCommand(track, index, kEffectMenuMoveDown))
            Select(index + 1);
        break;
    case kRemoveId:
        OnEffectMenuCommand(track, index, kEffectMenuRemove);
        break;
    default:
        break;
    }
}

void CModelessFXDlg::closeButtonPressed()
{
    // The track owns the dialog: closing goes through it, after this event returns.
    const std::uint32_t id = track.GetTrackID();
    juce::Component::SafePointer<CModelessFXDlg> self(this);
    juce::MessageManager::callAsync([self, id]() {
        CTrack* owner = CTrack::FindByTrackID(id);
        if (self != nullptr && owner != nullptr && owner->effectsDialog == self.getComponent())
            owner->ToggleEffectsDialog();
    });
}
