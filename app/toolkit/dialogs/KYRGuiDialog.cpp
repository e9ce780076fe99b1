#include "dialogs/KYRGuiDialog.h"

#include "dialogs/DialogTemplateLoader.h"
#include "text/GuiTextHelpers.h"

#include "fileutil/Log.h"
#include "platform/win32/juce_bridge.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"
#include "utilities/LanguageStrings.h"
#include "utilities/WindowHelpers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

// --- The process-wide modal record --------------------------------------------------

namespace
{
struct ModalRecord
{
    std::mutex lock;
    KYRGuiDialog* stack[kMaxModalDialogs] = {};
    int top = -1;
    juce::Array<int> openTemplates;
};

ModalRecord& Modal()
{
    static ModalRecord record;
    return record;
}

// Notification codes the dialog observes on its controls and textures.
constexpr int kObservedCodes[] = {0x60000001, 0x60000008, 0x6000000C, 0x6000000A, 0x60000009, 0x60000000, 0x60000014,
                                  0x6000000D, 0x6000000E, 0x60000013, 0x60000015, 0x60000005, kGuiEditKey};

DialogControl* Access(KYRGuiObject* object) { return dynamic_cast<DialogControl*>(object); }
const DialogControl* Access(const KYRGuiObject* object) { return dynamic_cast<const DialogControl*>(object); }

int RoundInt(float v) { return static_cast<int>(std::lround(v)); }

std::string Str(const char* a, const char* b) { return std::string(a) + b; }

juce::Colour SkinColour(const std::string& element, COLORREF def)
{
    return ColourFromCOLORREF(GetSkinElementColour(element.c_str(), def));
}

CSkin* ToolkitSkin() { return gGuiToolkit.skin != nullptr ? gGuiToolkit.skin : &GetGlobalSkin(); }

void CentreVertically(KYRGuiObject* object, int barHeight)
{
    if (object != nullptr)
        object->SetPosition(object->GetX(), std::max(0, (barHeight - object->GetHeight()) / 2));
}
}

bool IsModalDialogShowing()
{
    std::lock_guard<std::mutex> guard(Modal().lock);
    return Modal().top >= 0;
}

int ModalDialogDepth()
{
    std::lock_guard<std::mutex> guard(Modal().lock);
    return Modal().top + 1;
}

KYRGuiDialog* TopModalDialog()
{
    std::lock_guard<std::mutex> guard(Modal().lock);
    return Modal().top >= 0 ? Modal().stack[Modal().top] : nullptr;
}

Observable& GetModalDialogNotifier()
{
    static Observable notifier;
    return notifier;
}

HWND GetHwnd(KYRGuiDialog* dialog) { return dialog != nullptr ? dialog->GetDialogHwnd() : nullptr; }

// --- Construction -----------------------------------------------------------------------

KYRGuiDialog::KYRGuiDialog(bool modal, bool resizable, const char* skinPrefix, int templateId, const juce::String& name)
    : KYRGuiWindow(name), m_modal(modal), m_resizable(resizable), m_templateId(templateId)
{
    SetTransparent(true, 8.0f);
    addActionListener(this);
    const char* prefix = (skinPrefix != nullptr && *skinPrefix != '\0') ? skinPrefix : "KYRGUIDialog_Base";
    std::strncpy(m_skinPrefix, prefix, sizeof m_skinPrefix - 1);
    setDraggable(false);
    m_desktopScale = juce::Desktop::getInstance().getGlobalScaleFactor();
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

KYRGuiDialog::~KYRGuiDialog()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    removeActionListener(this);
    m_destroyRequested = true;
    DestroyWindow();
    cancelPendingUpdate();
    for (auto* list : {&m_rightButtons, &m_leftButtons})
    {
        for (auto& entry : *list)
            delete entry.button;
        list->clear();
    }
    // Whatever the dialog still holds of its frame and controls.
    CollectGarbage();
    m_maximizeListeners.clear();
}

// --- Frame -------------------------------------------------------------------------------

CResizableGuiTexture* KYRGuiDialog::CreateClientAreaTexture(const char* skinName, CImageManager* images, CSkin* skin,
                                                            KYRGuiDialog* dialog)
{
    return new CClientAreaTexture(skinName, images, skin, dialog);
}

void KYRGuiDialog::ObserveObject(KYRGuiObject* object)
{
    if (auto* observable = dynamic_cast<Observable*>(object))
        observable->AddObserver(this);
}

void KYRGuiDialog::RegisterObservations(Observable* observable)
{
    if (observable == nullptr)
        return;
    for (int code : kObservedCodes)
        observable->RegisterObservations(this, code, -1);
}

void KYRGuiDialog::addToDesktop(int windowStyleFlags, void* nativeWindowToAttachTo)
{
    m_desktopFlags = windowStyleFlags;
    KYRGuiWindow::addToDesktop(windowStyleFlags, nativeWindowToAttachTo);
    CreateFrame(getWidth(), getHeight());
    if (m_templateId != 0)
        LoadDialogTemplate(GetContentComponent(), nullptr, m_templateId, m_clientArea, &m_controls, m_skinPrefix, this,
                           0xFFFFFF, m_module);
    m_frameReady = true;
}

void KYRGuiDialog::CreateFrame(int width, int height)
{
    const char* p = m_skinPrefix;
    const int t = m_titleBarHeight;
    const float b = m_borderWidth;
    const int bi = static_cast<int>(b);
    const int d = RoundInt(2.0f * b);
    KYRGuiObject* content = GetContentComponent();
    CSkin* skin = ToolkitSkin();
    CImageManager* images = gGuiToolkit.imageManager;
    GuiControlFactory* factory = GetGuiControlFactory();

    // 1. Client area.
    m_clientArea = CreateClientAreaTexture(Str(p, "-bg").c_str(), images, skin, this);
    m_clientArea->m_cornerZones = m_resizable && !m_nativeFrame;
    m_clientArea->SetTitle("dialog client container");
    m_clientArea->setName("KYRGuiDialog backGround");
    content->AddChild(m_clientArea, 0, t + bi);
    m_clientArea->SetSize(width, std::max(1, height - t - bi));
    if (m_resizable && !m_nativeFrame)
    {
        m_clientArea->m_zoneLeft = m_clientArea->m_zoneRight = m_clientArea->m_zoneBottom = true;
        m_clientArea->m_zoneBottomLeft = m_clientArea->m_zoneBottomRight = true;
        ObserveObject(m_clientArea);
    }

    // 2. Colours.
    m_borderColour = SkinColour(Str(p, "-borderColor"), 0xF0F3F3);
    m_activeBorderColour = SkinColour(Str(p, "-activeBorderColor"), 0xF0F3F3);

    // 3. Window border.
    if (factory != nullptr)
        m_borderPanel = factory->CreateColourPanel(width, height, juce::Colour(0x00000000), b, m_borderColour);
    if (m_borderPanel != nullptr)
    {
        m_borderPanel->SetTransparent(true);
        m_borderPanel->setName("KYRGuiDialog windowBorderEdge");
        m_borderPanel->setInterceptsMouseClicks(false, false);
        if (m_borderPanelAdded)
            content->AddFloatingChild(m_borderPanel, 0, 0);
    }

    // 4. Title bar.
    m_titleBar = new CResizableGuiTexture(Str(p, "-titleBar").c_str(), images, skin);
    m_titleBar->setName("KYRGuiDialog titleBar");
    m_titleBar->SetSize(std::max(1, width - 2 * bi), t);
    m_titleBar->m_zoneBody = true;
    if (m_resizable)
        m_titleBar->m_zoneLeft = m_titleBar->m_zoneTop = m_titleBar->m_zoneTopLeft = true;
    ObserveObject(m_titleBar);
    m_titleBar->setWantsKeyboardFocus(true);

    // 5. Title-bar border line; the title bar itself.
    if (factory != nullptr)
        m_titleBarLine = factory->CreateColourPanel(m_titleBar->GetWidth(), 1,
                                                    SkinColour(Str(p, "-titleBar-border-line"), 0x404040), 0.0f,
                                                    juce::Colour(0x00000000));
    if (m_titleBarLine != nullptr)
        content->AddChild(m_titleBarLine, 0, t);
    content->AddChild(m_titleBar, m_titleBarInset ? bi : 0, m_titleBarInset ? bi : 0);

    // 6. Inactive title colour.
    m_inactiveTitleColour = GetSkinElementColour("mdgeneric-textColor-non-focused", 0x5A5A5A);

    // 7-9. Close, maximize and help buttons.
    if (factory != nullptr)
    {
        m_closeButton = factory->CreateButton(kDialogCloseButtonId, Str(p, "-go-away"), "", "", kGuiButtonPressed);
        if (m_closeButton != nullptr)
        {
            m_closeButton->setName("KYRGuiDialog goAwayButton");
            m_titleBar->AddChild(m_closeButton, width - m_closeButton->GetWidth() - d, d);
            m_closeButton->SetTransparent(true);
            ObserveObject(m_closeButton);
        }
        KYRGuiObject* leftOf = m_closeButton;
        if (HasMaximizeButton())
        {
            m_maximizeButton =
                factory->CreateButton(kDialogMaximizeButtonId, Str(p, "-maximize-button"), "", "", kGuiButtonPressed);
            if (m_maximizeButton != nullptr)
            {
                m_maximizeButton->setName("maximize button");
                const int right = leftOf != nullptr ? leftOf->GetX() : m_titleBar->GetWidth();
                m_titleBar->AddChild(m_maximizeButton, right - d - m_maximizeButton->GetWidth(), 0);
                CentreVertically(m_maximizeButton, t);
                m_maximizeButton->SetTransparent(true);
                ObserveObject(m_maximizeButton);
                leftOf = m_maximizeButton;
            }
        }
        if (HasHelpButton())
        {
            m_helpButton = factory->CreateButton(kDialogHelpButtonId, Str(p, "-help-button"), "", "", kGuiButtonPressed);
            if (m_helpButton != nullptr)
            {
                m_helpButton->setName("help button");
                const int right = leftOf != nullptr ? leftOf->GetX() : m_titleBar->GetWidth();
                m_titleBar->AddChild(m_helpButton, right - d - m_helpButton->GetWidth(), 0);
                CentreVertically(m_helpButton, t);
                m_helpButton->SetTransparent(true);
                ObserveObject(m_helpButton);
            }
        }

        // 10. Title text.
        const int closeWidth = m_closeButton != nullptr ? m_closeButton->GetWidth() : 0;
        m_titleText = factory->CreateTextPanel(0, std::max(1, width - closeWidth - 5), t,
                                               GetSkinElementColour(Str(p, "-textColor").c_str(), 0xFFFFFF),
                                               m_inactiveTitleColour, m_title, 0x24);
        if (m_titleText != nullptr)
        {
            m_titleText->setName("KYRGuiDialog title text panel");
            m_titleText->SetStyle(0);
            m_titleText->SetLayer(kGuiDefaultLayer - 1);
            m_titleText->setInterceptsMouseClicks(false, false);
            m_titleBar->AddChild(m_titleText, 5, 0);
        }
    }

    // 11.
    SetTransparent(m_transparentFrame, m_frameRadius);
}

void KYRGuiDialog::SetTransparent(bool transparent, float cornerRadius)
{
    m_transparentFrame = transparent;
    m_frameRadius = cornerRadius;
    KYRGuiWindow::SetTransparent(transparent, cornerRadius);
    if (m_titleBar != nullptr)
    {
        if (transparent)
            m_titleBar->SetRoundedCorners(true, true, false, false, 8.0f);
        else
            m_titleBar->SetRoundedCorners(false, false, false, false, 0.0f);
    }
    if (m_borderPanel != nullptr)
    {
        if (transparent)
            m_borderPanel->SetRounded(true, cornerRadius);
        m_borderPanel->setOpaque(false);
    }
    if (m_clientArea != nullptr)
    {
        if (transparent)
            m_clientArea->SetRoundedCorners(false, false, true, true, 8.0f);
        else
            m_clientArea->SetRoundedCorners(false, false, false, false, 0.0f);
    }
}

void KYRGuiDialog::Resize(int width, int height)
{
    if (!m_frameReady)
        return;
    LogFmtA("Dialog '%s' Resize: %d, %d", getName().toRawUTF8(), width, height);
    KYRGuiWindow::Resize(width, height);
    LayoutFrame();
}

void KYRGuiDialog::LayoutFrame()
{
    KYRGuiObject* content = GetContentComponent();
    const int cw = content->getWidth();
    const int ch = content->getHeight();
    const int t = m_titleBarHeight;
    const int bi = static_cast<int>(m_borderWidth);
    const int d = RoundInt(2.0f * m_borderWidth);
    if (m_clientArea != nullptr)
    {
        m_clientArea->SetSize(cw, std::max(1, ch - t - bi));
        m_clientArea->Invalidate(nullptr);
    }
    if (m_borderPanel != nullptr && m_borderPanel->GetParent() != nullptr)
    {
        m_borderPanel->SetSize(cw, ch);
        m_borderPanel->Invalidate(nullptr);
    }
    if (m_titleBar == nullptr)
        return;
    if (m_titleBarInset)
    {
        m_titleBar->SetSize(std::max(1, cw - 2 * bi), m_titleBar->GetHeight());
        if (m_titleBarLine != nullptr)
            m_titleBarLine->SetSize(cw, m_titleBarLine->GetHeight());
        if (m_closeButton != nullptr)
        {
            m_closeButton->SetPosition(m_titleBar->GetWidth() - m_closeButton->GetWidth(), m_closeButton->GetY());
            CentreVertically(m_closeButton, t);
        }
        KYRGuiObject* leftOf = m_closeButton;
        if (m_maximizeButton != nullptr)
        {
            const int right = leftOf != nullptr ? leftOf->GetX() : m_titleBar->GetWidth();
            m_maximizeButton->SetPosition(right - m_maximizeButton->GetWidth() - d, m_maximizeButton->GetY());
            CentreVertically(m_maximizeButton, t);
            leftOf = m_maximizeButton;
        }
        if (m_helpButton != nullptr)
        {
            const int right = leftOf != nullptr ? leftOf->GetX() : m_titleBar->GetWidth();
            m_helpButton->SetPosition(right - m_helpButton->GetWidth() - d, m_helpButton->GetY());
            CentreVertically(m_helpButton, t);
        }
    }
    int previousLeft = GetRightButtonsLeft();
    for (auto& entry : m_rightButtons)
    {
        entry.button->SetPosition(previousLeft - d - entry.button->GetWidth(), entry.button->GetY());
        previousLeft = entry.button->GetX();
    }
    int previousRight = 5 - d;
    for (auto& entry : m_leftButtons)
    {
        entry.button->SetPosition(previousRight + d, entry.button->GetY());
        previousRight = entry.button->GetRight();
    }
    if (m_titleText != nullptr)
    {
        const int left = m_leftButtons.empty() ? 5 : m_leftButtons.back().button->GetRight() + d;
        const int right = m_rightButtons.empty() ? GetRightButtonsLeft() : m_rightButtons.back().button->GetX() - d;
        m_titleText->SetPosition(left, m_titleText->GetY());
        m_titleText->SetSize(std::max(1, right - left), m_titleText->GetHeight());
    }
    m_titleBar->Invalidate(nullptr);
}

// --- Controls by identifier ----------------------------------------------------------------

KYRGuiObject* KYRGuiDialog::GetControl(int id) const
{
    return static_cast<KYRGuiObject*>(m_controls.ElemBySortValue(static_cast<std::int64_t>(id)));
}

int KYRGuiDialog::AddControl(int id, KYRGuiObject* control, bool owned)
{
    if (control == nullptr)
        return -1;
    const int index = m_controls.AddSorted(control, static_cast<std::int64_t>(id));
    if (!owned)
        m_unownedControls.AppendToTail(control, id);
    return index;
}

bool KYRGuiDialog::AddToTabOrder(KYRGuiObject* control, int position)
{
    return GetContentComponent()->AddToTabOrder(control, position);
}

void KYRGuiDialog::EnableControl(int id, bool enable)
{
    if (KYRGuiObject* control = GetControl(id))
        enable ? control->Enable() : control->Disable();
}

void KYRGuiDialog::ShowControl(int id, bool show)
{
    if (KYRGuiObject* control = GetControl(id))
        show ? control->Show(true) : control->Hide(true);
}

void KYRGuiDialog::DoSetControlText(KYRGuiObject* control, const char* text)
{
    if (DialogControl* access = Access(control))
        access->SetControlText(text != nullptr ? text : "");
    control->Invalidate(nullptr);
}

KYRGuiObject* KYRGuiDialog::SetControlText(int id, const char* text)
{
    KYRGuiObject* control = GetControl(id);
    if (control != nullptr)
        DoSetControlText(control, text);
    return control;
}

void KYRGuiDialog::SetControlTextByKey(int id, const char* key, int maxLength)
{
    KYRGuiObject* control = GetControl(id);
    if (control == nullptr || key == nullptr || maxLength < 1)
        return;
    std::vector<char> text(static_cast<size_t>(maxLength) + 1, '\0');
    MyLoadString(key, text.data(), maxLength + 1, nullptr, true);
    DoSetControlText(control, text.data());
}

void KYRGuiDialog::SetControlInt(int id, int value)
{
    KYRGuiObject* control = GetControl(id);
    if (control == nullptr)
        return;
    DialogControl* access = Access(control);
    if (access != nullptr && access->SetIntValue(value))
        return;
    char text[32];
    std::snprintf(text, sizeof text, "%d", value);
    DoSetControlText(control, text);
}

void KYRGuiDialog::SetControlDouble(int id, double value, int decimals)
{
    KYRGuiObject* control = GetControl(id);
    if (control == nullptr)
        return;
    DialogControl* access = Access(control);
    if (access != nullptr && access->SetDoubleValue(value, decimals))
        return;
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", juce::jlimit(0, 20, decimals));
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    DoSetControlText(control, text);
}

int KYRGuiDialog::GetControlText(int id, char* buffer, int length) const
{
    if (buffer == nullptr || length < 1)
        return 0;
    std::memset(buffer, 0, static_cast<size_t>(length));
    const KYRGuiObject* control = GetControl(id);
    const DialogControl* access = Access(control);
    if (access == nullptr)
        return 0;
    const int copied = access->GetControlText(buffer, length);
    buffer[length - 1] = '\0';
    return std::min(copied, length - 1);
}

juce::String KYRGuiDialog::GetControlTextString(int id) const
{
    std::vector<char> text(8000, '\0');
    GetControlText(id, text.data(), static_cast<int>(text.size()));
    return juce::String::fromUTF8(text.data());
}

int KYRGuiDialog::GetControlInt(int id) const
{
    char text[64];
    if (GetControlText(id, text, sizeof text) == 0)
        return 0;
    return std::atoi(text);
}

bool KYRGuiDialog::IsButtonChecked(int id) const
{
    const DialogControl* access = Access(GetControl(id));
    return access != nullptr && access->IsCheckControl() && access->IsChecked();
}

void KYRGuiDialog::SetButtonChecked(int id, bool checked)
{
    DialogControl* access = Access(GetControl(id));
    if (access != nullptr && access->IsCheckControl())
        access->SetChecked(checked);
}

void KYRGuiDialog::SetButtonTooltipByKey(int id, const char* key)
{
    DialogControl* access = Access(GetControl(id));
    if (access == nullptr)
        return;
    char text[256] = {};
    if (key != nullptr && *key != '\0')
        MyLoadString(key, text, sizeof text, nullptr, true);
    access->SetTooltipText(text);
}

int KYRGuiDialog::ReplaceControl(int id, KYRGuiObject* replacement, bool deleteOld, bool owned)
{
    KYRGuiObject* old = GetControl(id);
    if (old == nullptr || replacement == nullptr)
        return -1;
    replacement->SetSize(old->GetWidth(), old->GetHeight());
    KYRGuiObject* parent = old->GetParent();
    if (parent != nullptr)
        parent->AddChild(replacement, old->GetX(), old->GetY());
    if (KYRGuiObject* holder = old->GetTabOrderOwner())
    {
        const int position = holder->GetTabPosition(old);
        holder->RemoveFromTabOrder(old);
        holder->AddToTabOrder(replacement, position);
    }
    m_controls.Remove(old, static_cast<std::int64_t>(id));
    m_unownedControls.Remove(old, static_cast<std::int64_t>(id));
    if (parent != nullptr)
        parent->RemoveChild(old, true);
    if (m_focusControl == old)
        m_focusControl = nullptr;
    if (m_defaultControl == old)
        m_defaultControl = nullptr;
    if (deleteOld)
        delete old;
    return AddControl(id, replacement, owned);
}

// --- Title and sizes -----------------------------------------------------------------------------

void KYRGuiDialog::SetTitle(const char* text)
{
    const char* t = text != nullptr ? text : "";
    if (DialogControl* access = Access(m_titleText))
        access->SetControlText(t);
    std::strncpy(m_title, t, sizeof m_title - 1);
    m_title[sizeof m_title - 1] = '\0';
    setName(StringFromMultiByte(t));
}

void KYRGuiDialog::SetTitleByKey(const char* key)
{
    char text[512] = {};
    MyLoadString(key, text, sizeof text, nullptr, true);
    SetTitle(text);
}

juce::String KYRGuiDialog::GetTitle() const
{
    if (const DialogControl* access = Access(m_titleText))
    {
        char text[512] = {};
        access->GetControlText(text, sizeof text);
        return StringFromMultiByte(text);
    }
    return StringFromMultiByte(m_title);
}

int KYRGuiDialog::GetTitleTextWidth() const { return m_titleText != nullptr ? m_titleText->GetWidth() - 5 : 10; }

void KYRGuiDialog::SetTitleFont(const juce::Font& font)
{
    if (DialogControl* access = Access(m_titleText))
        access->SetTextFont(font);
}

void KYRGuiDialog::SetTitleColorRef(COLORREF colour)
{
    if (DialogControl* access = Access(m_titleText))
        access->SetTextColorRef(colour);
}

void KYRGuiDialog::SetTemplateSize(int width, int height)
{
    m_templateWidth = width;
    m_templateHeight = height;
}

void KYRGuiDialog::SetMinimumSize(int width, int height)
{
    m_minWidth = width;
    m_minHeight = height;
}

void KYRGuiDialog::SetMaximumSize(int width, int height)
{
    m_maxWidth = width;
    m_maxHeight = height;
}

POINT KYRGuiDialog::GetClientOffset() const
{
    return {static_cast<LONG>(2.0f * m_borderWidth), static_cast<LONG>(m_titleBarHeight + 2.0f * m_borderWidth)};
}

POINT KYRGuiDialog::ClientOffset(int borderWidth, int titleBarHeight)
{
    return {2 * borderWidth, titleBarHeight + 2 * borderWidth};
}

int KYRGuiDialog::SetClientSize(int width, int height)
{
    const POINT offset = GetClientOffset();
    Resize(width + offset.x, height + offset.y);
    return 1;
}

RECT KYRGuiDialog::GetClientRect() const
{
    return m_clientArea != nullptr ? m_clientArea->GetLocalRect() : RECT{0, 0, 0, 0};
}

RECT KYRGuiDialog::GetCloseButtonBounds() const
{
    return m_closeButton != nullptr ? m_closeButton->GetLocalRect() : RECT{0, 0, 0, 0};
}

int KYRGuiDialog::GetRightButtonsLeft() const
{
    if (m_helpButton != nullptr)
        return m_helpButton->GetX();
    if (m_maximizeButton != nullptr)
        return m_maximizeButton->GetX();
    if (m_closeButton != nullptr)
        return m_closeButton->GetX();
    return m_titleBar != nullptr ? m_titleBar->GetWidth() : 0;
}

void KYRGuiDialog::GetSize(int& width, int& height) const
{
    width = GetStoredWidth();
    height = GetStoredHeight();
}

void KYRGuiDialog::MoveTo(const POINT* point)
{
    if (point != nullptr)
        Move(point->x, point->y);
}

// --- Title-bar buttons ---------------------------------------------------------------------------

bool KYRGuiDialog::AddTitleBarButton(int id, const char* skinName, const char* caption, const char* tooltip,
                                     bool toggle, const char* toggledSkinName, bool toggled, bool displayOnly,
                                     bool onLeft)
{
    GuiControlFactory* factory = GetGuiControlFactory();
    if (m_titleBar == nullptr || factory == nullptr)
        return false;
    const char* skin = (toggled && toggledSkinName != nullptr) ? toggledSkinName : skinName;
    KYRGuiObject* button = factory->CreateButton(id, skin != nullptr ? skin : "", caption != nullptr ? caption : "",
                                                 tooltip != nullptr ? tooltip : "", displayOnly ? 0 : kGuiButtonPressed);
    if (button == nullptr)
        return false;
    const int d = RoundInt(2.0f * m_borderWidth);
    int x;
    if (onLeft)
        x = m_leftButtons.empty() ? d : m_leftButtons.back().button->GetRight() + d;
    else
        x = (m_rightButtons.empty() ? GetRightButtonsLeft() : m_rightButtons.back().button->GetX()) - d -
            button->GetWidth();
    m_titleBar->AddChild(button, x, 0);
    CentreVertically(button, m_titleBarHeight);
    button->SetTransparent(true);
    if (displayOnly)
        button->setInterceptsMouseClicks(false, false);
    else
        ObserveObject(button);
    TitleButton entry;
    entry.button = button;
    entry.toggle = toggle ? 1 : 0;
    entry.skinName = skinName != nullptr ? skinName : "";
    entry.toggledSkinName = toggledSkinName != nullptr ? toggledSkinName : "";
    entry.toggled = toggled;
    entry.id = id;
    (onLeft ? m_leftButtons : m_rightButtons).push_back(entry);
    return true;
}

KYRGuiObject* KYRGuiDialog::FindTitleButton(int id, bool rightOnly) const
{
    for (const auto& entry : m_rightButtons)
        if (entry.id == id)
            return entry.button;
    if (!rightOnly)
        for (const auto& entry : m_leftButtons)
            if (entry.id == id)
                return entry.button;
    return nullptr;
}

bool KYRGuiDialog::IsTitleButtonToggled(int id) const
{
    for (const auto* list : {&m_rightButtons, &m_leftButtons})
        for (const auto& entry : *list)
            if (entry.id == id)
                return entry.toggle != 0 && entry.toggled;
    return false;
}

// --- Showing and the modal loop -------------------------------------------------------------------

bool KYRGuiDialog::Go(HINSTANCE module, HWND parent, int width, int height, bool centred, const POINT* position,
                      bool onTaskbar, int style)
{
    {
        std::lock_guard<std::mutex> guard(Modal().lock);
        if (m_modal && m_templateId > 0 && Modal().openTemplates.contains(m_templateId))
            return false;
        if (m_modal && Modal().top + 1 >= kMaxModalDialogs)
        {
            LogFmtA("KYRGuiDialog::Go -> refused: %d modal dialogs are open", Modal().top + 1);
            return false;
        }
    }
    juce::PopupMenu::dismissAllActiveMenus();
    if (parent != nullptr && (GetWindowLongA(parent, GWL_STYLE) & WS_MINIMIZE))
        ::ShowWindow(parent, SW_RESTORE);

    m_destroying = false;
    m_parentWindow = parent;
    m_module = module;
    m_centred = centred;
    m_templateWidth = width;
    m_templateHeight = height;
    m_cancelled = false;
    m_frameReady = m_shown = false;
    if (m_nativeFrame)
    {
        style = static_cast<int>(0x86C00000u);
        if (HasMaximizeButton())
            style |= 0x00080000 | 0x00010000;
        if (m_resizable)
            style |= 0x00040000;
    }
    if (!Initialize(module, parent, width, height, style, false, onTaskbar))
        return false;

    const juce::String logName = m_title[0] != '\0' ? StringFromMultiByte(m_title) : getName();
    LogFmtA("KYRGuiDialog::Go -> Showing Dialog '%s'", logName.toRawUTF8());
    if (!InitRezGuiControls(m_templateWidth, m_templateHeight))
    {
        m_destroyRequested = true;
        DestroyWindow();
        return false;
    }
    m_destroyRequested = m_destroyScheduled = m_destroyed = false;
    m_shown = true;
    if (m_templateWidth != getWidth() || m_templateHeight != getHeight())
        Resize(m_templateWidth, m_templateHeight);
    else
        LayoutFrame();

    if (!m_centred)
    {
        MoveTo(position);
        const auto bounds = getScreenBounds();
        const auto strip = bounds.withHeight(m_titleBarHeight).getIntersection(getParentMonitorArea());
        if (strip.isEmpty() || strip.getWidth() < 50)
        {
            LogFmtA("Restored dialog position offscreen, moving; cur x,y %d, %d, w,h %d,%d", bounds.getX(),
                    bounds.getY(), bounds.getWidth(), bounds.getHeight());
            m_centred = true;
        }
    }
    if (m_centred)
    {
        if (position != nullptr)
        {
            const auto a = GetDisplayAreaAt({position->x, position->y});
            const int w = getWidth();
            const int h = getHeight();
            int x = std::max(a.getX() + 40, static_cast<int>(position->x) - w / 2);
            int y = std::max(a.getY() + 40, static_cast<int>(position->y) - h / 2);
            if (x + w + 40 > a.getRight())
                x = a.getRight() - w - 40;
            if (y + h + 200 > a.getBottom())
                y = a.getBottom() - h - 200;
            Move(x, y);
        }
        else
        {
            PlaceNear(parent != nullptr ? FindComponentForWindow(parent) : nullptr, false);
        }
    }
    setVisible(true);
    sendActionMessage("SetInitialFocus");
    const auto screen = getScreenBounds();
    LogFmtA("Dialog Shown: virtual x,y %d,%d w,h %d,%d; abs x,y %d,%d  w,h %d,%d", screen.getX(), screen.getY(),
            screen.getWidth(), screen.getHeight(), GetStoredX(), GetStoredY(), GetStoredWidth(), GetStoredHeight());

    bool result = true;
    if (m_modal)
    {
        bool first = false;
        {
            std::lock_guard<std::mutex> guard(Modal().lock);
            Modal().stack[++Modal().top] = this;
            if (m_templateId > 0 && !Modal().openTemplates.contains(m_templateId))
                Modal().openTemplates.add(m_templateId);
            first = Modal().top == 0;
        }
        if (first)
            GetModalDialogNotifier().SendNotification(kFirstModalDialogOpened, this);
        if (parent != nullptr)
            ::EnableWindow(parent, FALSE);
#if JUCE_MODAL_LOOPS_PERMITTED
        runModalLoop();
#else
        enterModalState(true);
        pv::win32::RunModalLoopUntil([this] { return !isCurrentlyModal(); });
#endif
        if (isCurrentlyModal())
        {
            Log("Error - KYRGuiDialog - is still modal right after running modal loop!");
            exitModalState(0);
        }
        bool last = false;
        {
            std::lock_guard<std::mutex> guard(Modal().lock);
            auto& record = Modal();
            // Normally the top entry; an out-of-order end is taken out where it stands.
            for (int i = record.top; i >= 0; --i)
                if (record.stack[i] == this)
                {
                    for (int j = i; j < record.top; ++j)
                        record.stack[j] = record.stack[j + 1];
                    record.stack[record.top--] = nullptr;
                    break;
                }
            record.openTemplates.removeFirstMatchingValue(m_templateId);
            last = record.top < 0;
        }
        if (last)
            GetModalDialogNotifier().SendNotification(kLastModalDialogClosed, this);
        if (parent != nullptr)
        {
            ::EnableWindow(parent, TRUE);
            ::SetFocus(parent);
            SetActiveWindow(parent);
        }
        result = !m_cancelled;
    }
    LogFmtA("KYRGuiDialog::Go -> Exiting Showing Dialog '%s'", logName.toRawUTF8());
    return result;
}

void KYRGuiDialog::EndDialog(bool ok)
{
    m_cancelled = !ok;
    if (!m_destroying)
        DestroyWindow();
}

void KYRGuiDialog::Close()
{
    if (!OnClose())
        return;
    m_closedByCloseButton = true;
    m_cancelled = true;
    DestroyWindow();
}

// --- Two-phase destruction -------------------------------------------------------------------------

void KYRGuiDialog::EndModalChildren()
{
    auto& manager = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < manager.getNumModalComponents(); ++i)
    {
        juce::Component* component = manager.getModalComponent(i);
        if (component == nullptr || component == this)
            continue;
        if (dynamic_cast<KYRGuiDialog*>(component) != nullptr)
            continue;
        if (auto* object = dynamic_cast<KYRGuiObject*>(component))
            object->OnOwnerClosing();
        if (isParentOf(component))
        {
            component->exitModalState(0);
            --i;
        }
    }
}

void KYRGuiDialog::DestroyWindow()
{
    if (m_destroyed || m_destroying)
        return;
    if (!m_destroyRequested)
    {
        EndModalChildren();
        m_destroyRequested = true;
        triggerAsyncUpdate();
        return;
    }
    PhaseTwoDestroy();
}

void KYRGuiDialog::PhaseTwoDestroy()
{
    if (!isOnDesktop())
        return;
    m_destroying = true;
    if (m_modal && isCurrentlyModal())
        exitModalState(0);
    m_shown = false;
    if (m_modal && m_parentWindow != nullptr)
        ::EnableWindow(m_parentWindow, TRUE);
    for (int i = m_controls.NumNodes() - 1; i >= 0; --i)
    {
        std::int64_t id = 0;
        auto* control = static_cast<KYRGuiObject*>(m_controls.Index(i, &id));
        if (m_unownedControls.MemberIndex(control, -1) < 0 && m_unownedControls.MemberIndex(control, id) < 0)
            DeleteObjectLater(control);
    }
    m_controls.RemoveAll();
    m_unownedControls.RemoveAll();
    for (KYRGuiObject** part : {&m_closeButton, &m_maximizeButton, &m_helpButton})
    {
        DeleteObjectLater(*part);
        *part = nullptr;
    }
    for (auto* list : {&m_rightButtons, &m_leftButtons})
    {
        for (auto& entry : *list)
        {
            if (m_titleBar != nullptr)
                m_titleBar->RemoveChild(entry.button, true);
            delete entry.button;
        }
        list->clear();
    }
    for (KYRGuiObject** part : {&m_titleText, &m_borderPanel, &m_titleBarLine})
    {
        DeleteObjectLater(*part);
        *part = nullptr;
    }
    DeleteObjectLater(m_titleBar);
    m_titleBar = nullptr;
    m_focusControl = m_defaultControl = nullptr;
    m_frameReady = false;
    m_shown = false;
    KYRGuiWindow::DestroyWindow();
    DeleteObjectLater(m_clientArea);
    m_clientArea = nullptr;
    m_destroyed = true;
}

void KYRGuiDialog::handleAsyncUpdate()
{
    if (m_destroyRequested && !m_destroyScheduled)
    {
        m_destroyScheduled = true;
        DestroyWindow();
    }
    KYRGuiWindow::handleAsyncUpdate();
}

// --- Notifications, keys, mouse and focus ------------------------------------------------------------

void KYRGuiDialog::Notify(int message, void* data, Observable* from)
{
    if (m_modal)
    {
        std::lock_guard<std::mutex> guard(Modal().lock);
        bool inStack = false;
        for (int i = 0; i <= Modal().top; ++i)
            inStack = inStack || Modal().stack[i] == this;
        if (inStack && Modal().stack[Modal().top] != this)
            return;
    }
    HandleNotification(message, data, from);
}

void KYRGuiDialog::HandleNotification(int message, void* data, Observable*)
{
    switch (message)
    {
    case kGuiButtonPressed:
    {
        const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        if (id == kDialogCloseButtonId)
            Close();
        else if (id == kDialogMaximizeButtonId)
            ToggleMaximize();
        else if (id == kDialogHelpButtonId)
            OnHelp();
        for (auto& entry : m_rightButtons)
            if (entry.id == id && entry.toggle != 0)
            {
                entry.toggled = !entry.toggled;
                if (DialogControl* access = Access(entry.button))
                    access->SetToggleState(entry.toggled);
            }
        break;
    }
    case kTextureDoubleClick:
    {
        auto* record = static_cast<TTextureDragRecord*>(data);
        if (record != nullptr && record->texture == m_titleBar && HasMaximizeButton())
            ToggleMaximize();
        break;
    }
    case kTextureDrag:
        if (data != nullptr && AllowsDrag())
            HandleFrameDrag(*static_cast<TTextureDragRecord*>(data));
        break;
    case kGuiEditKey:
    {
        const DialogControl* access = Access(static_cast<KYRGuiObject*>(data));
        const int code = access != nullptr ? access->GetEndOfEditCode() : 0;
        if (code == 3 && ClosesOnEscape() && OnClose())
        {
            m_cancelled = true;
            DestroyWindow();
        }
        else if (code == 1 && AcceptsReturn())
        {
            DoDefaultKeyboardAction();
        }
        break;
    }
    default:
        break;
    }
}

void KYRGuiDialog::actionListenerCallback(const juce::String& message)
{
    if (message == "DoDefaultKeyboardAction")
    {
        if (m_focusControl != nullptr)
            m_focusControl->Activate();
    }
    else if (message == "SetInitialFocus")
    {
        SetInitialFocus();
    }
    else if (message == "remaximize")
    {
        Restore(true);
        Maximize();
    }
}

bool KYRGuiDialog::StartTimer(int id, int milliseconds)
{
    startTimer(id, milliseconds);
    return true;
}

bool KYRGuiDialog::StopTimer(int id)
{
    stopTimer(id);
    return true;
}

void KYRGuiDialog::SetInitialFocus()
{
    if (m_focusControl != nullptr && m_focusControl->IsShown() && m_focusControl->IsEnabled())
    {
        m_focusControl->grabKeyboardFocus();
        DialogControl* access = Access(m_focusControl);
        if (access != nullptr && access->IsEditBox())
            access->BeginEdit();
        SetFocusObject(m_focusControl);
    }
    else if (m_titleBar != nullptr && m_titleBar->isShowing())
    {
        m_titleBar->grabKeyboardFocus();
    }
}

void KYRGuiDialog::SetFocusObject(KYRGuiObject* object)
{
    KYRGuiObject* content = GetContentComponent();
    KYRGuiObject* focused = content->GetLinkedObject();
    if (focused != nullptr && content->IsChild(focused, true))
        focused->Invalidate(nullptr);
    if (m_focusControl != nullptr)
        m_focusControl->SetFocusMark(0);
    content->SetLinkedObject(object);
    if (object == nullptr)
        return;
    object->Invalidate(nullptr);
    const DialogControl* access = Access(object);
    if (access != nullptr && access->TakesFocusMark())
    {
        m_focusControl = nullptr;
        SetFocusControl(object);
    }
    else
    {
        FocusDefaultControl();
    }
}

void KYRGuiDialog::SetFocusControl(KYRGuiObject* object)
{
    KYRGuiObject* content = GetContentComponent();
    if (object != nullptr && object != m_focusControl)
    {
        if (m_focusControl != nullptr && content->IsChild(m_focusControl, true))
            m_focusControl->SetFocusMark(0);
        object->SetFocusMark(1);
    }
    KYRGuiObject* old = m_focusControl;
    m_focusControl = object;
    if (m_defaultControl != nullptr && m_defaultControl != object && m_defaultControl != old &&
        m_defaultControl->GetFocusMark() != 0)
        m_defaultControl->SetFocusMark(0);
}

void KYRGuiDialog::SetFocusControlById(int id)
{
    KYRGuiObject* control = GetControl(id);
    if (control != nullptr && control != m_focusControl)
        SetFocusControl(control);
}

bool KYRGuiDialog::FocusControlById(int id)
{
    KYRGuiObject* control = GetControl(id);
    if (control == nullptr || !control->getWantsKeyboardFocus())
        return false;
    control->grabKeyboardFocus();
    DialogControl* access = Access(control);
    if (access != nullptr && access->IsEditBox())
        access->BeginEdit();
    SetFocusObject(control);
    return true;
}

void KYRGuiDialog::FocusDefaultControl()
{
    if (m_defaultControl != nullptr && m_defaultControl != m_focusControl)
        SetFocusControl(m_defaultControl);
}

bool KYRGuiDialog::DoDefaultKeyboardAction()
{
    if (m_focusControl == nullptr)
        return false;
    if (!GetContentComponent()->IsChild(m_focusControl, true))
    {
        m_focusControl->SetFocusMark(0);
        return false;
    }
    sendActionMessage("DoDefaultKeyboardAction");
    return true;
}

bool KYRGuiDialog::IsActive() const
{
    const HWND own = GetHwnd();
    const HWND foreground = GetForegroundWindow();
    if (own != nullptr && foreground != nullptr && foreground != own && IsChild(own, foreground))
        return true;
    for (int i = 0; i < m_controls.NumNodes(); ++i)
        if (const DialogControl* access = Access(static_cast<KYRGuiObject*>(m_controls.Index(i))))
            if (access->IsPopupOpen())
                return true;
    return false;
}

bool KYRGuiDialog::IsForeground() const
{
    if (IsActive())
        return true;
    const HWND own = GetHwnd();
    return own != nullptr && GetForegroundWindow() == own;
}

bool KYRGuiDialog::keyPressed(const juce::KeyPress& key)
{
    if (!m_modal && gGuiToolkit.commandManager != nullptr)
        if (auto* mappings = gGuiToolkit.commandManager->getKeyMappings())
            if (mappings->keyPressed(key, this))
                return true;
    return HandleCommandKey(0, key.getKeyCode(), KeyPressToAccelFlags(key), 0, key);
}

bool KYRGuiDialog::HandleCommandKey(int kind, int keyCode, int keyFlags, int reserved, const juce::KeyPress& key)
{
    KYRGuiObject* content = GetContentComponent();
    if (kind != 0)
        return true;
    if (keyCode == juce::KeyPress::tabKey || keyCode == 9)
    {
        KYRGuiObject* focused = content->GetLinkedObject();
        if (focused != nullptr)
            focused->Invalidate(nullptr);
        if (m_focusControl != nullptr)
            m_focusControl->SetFocusMark(0);
        const int direction = (GetKeyState(VK_SHIFT) & 0x8000) || key.getModifiers().isShiftDown() ? -1 : 1;
        SetFocusObject(content->GetNextInTabOrder(focused, direction));
        KYRGuiObject* now = content->GetLinkedObject();
        if (now != nullptr && (now->isShowing() || now->isOnDesktop()))
        {
            now->grabKeyboardFocus();
            return true;
        }
    }
    else if (keyCode == juce::KeyPress::returnKey || keyCode == 13)
    {
        if (DoDefaultKeyboardAction())
            return true;
    }
    else if (keyCode == juce::KeyPress::escapeKey || keyCode == 27)
    {
        if (ClosesOnEscape() && OnClose())
        {
            m_cancelled = true;
            DestroyWindow();
        }
        return true;
    }
    else
    {
        const juce::juce_wchar c = key.getTextCharacter() != 0 ? key.getTextCharacter() : static_cast<juce::juce_wchar>(keyCode);
        const char lower = static_cast<char>(juce::CharacterFunctions::toLowerCase(c));
        const char upper = static_cast<char>(juce::CharacterFunctions::toUpperCase(c));
        for (int i = 0; i < content->GetTabOrderCount(); ++i)
        {
            KYRGuiObject* object = content->GetTabOrderObject(i);
            if (object != nullptr && (object->GetMnemonic(lower) || object->GetMnemonic(upper)))
            {
                object->Activate();
                return true;
            }
        }
    }
    for (int i = 0; i < content->NumChildren(); ++i)
    {
        KYRGuiObject* child = content->ChildAt(i);
        if (child != nullptr && child->IsShown() && child->IsEnabled() &&
            child->HandleKey(false, keyCode, keyFlags, reserved, key))
            return true;
    }
    return false;
}

bool KYRGuiDialog::DispatchMouse(int type, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    KYRGuiObject* content = GetContentComponent();
    const bool result = KYRGuiWindow::DispatchMouse(type, point, keyFlags, event);
    if (type == kGuiMouseLeftDown)
    {
        m_lastMouseDown = point;
    }
    else if (type == kGuiMouseLeftUp)
    {
        KYRGuiObject* hover = GetHoverObject();
        const DialogControl* access = Access(hover);
        if (m_defaultControl != nullptr && m_defaultControl != m_focusControl && hover != nullptr &&
            !(access != nullptr && access->IsPushButton()))
            SetFocusControl(m_defaultControl);
    }
    else if (type == kGuiMouseLeftDoubleClick && point.y < m_titleBarHeight && HasMaximizeButton())
    {
        if (m_maximizeState == 2)
            Restore(true);
        else
            Maximize();
    }
    (void) content;
    return result;
}

void KYRGuiDialog::SetFocus(POINT point)
{
    if (point.y > m_titleBarHeight)
        KYRGuiWindow::SetFocus(point);
}

void KYRGuiDialog::UpdateBorderColour(bool active, bool onlyWhenChanged)
{
    DialogControl* access = Access(m_borderPanel);
    if (access == nullptr)
        return;
    const juce::Colour colour = (m_activeBorder && active) ? m_activeBorderColour : m_borderColour;
    if (onlyWhenChanged && m_borderPanel->GetBorderColour() == colour)
        return;
    access->SetFrameColour(colour);
    m_borderPanel->SetBorderColour(colour);
    InvalidateContent(nullptr);
}

void KYRGuiDialog::focusOfChildComponentChanged(FocusChangeType cause)
{
    KYRGuiWindow::focusOfChildComponentChanged(cause);
    UpdateBorderColour(hasKeyboardFocus(true) || IsActive(), false);
}

void KYRGuiDialog::globalFocusChanged(juce::Component*)
{
    UpdateBorderColour(IsForeground(), true);
}

void KYRGuiDialog::PlaceNear(juce::Component* component, bool onItsMonitor)
{
    const float g = std::max(juce::Desktop::getInstance().getGlobalScaleFactor(), 0.1f);
    float r = std::max(GetScaleFactor() / g, 0.1f);
    if (component != nullptr && onItsMonitor)
    {
        if (auto* window = dynamic_cast<KYRGuiWindowBase*>(component))
            r = std::max(window->GetScaleFactor() / g, 0.1f);
        else if (auto* object = dynamic_cast<KYRGuiObject*>(component))
            if (auto* window = object->GetWindow())
                r = std::max(window->GetScaleFactor() / g, 0.1f);
    }
    if (m_nativeCentring && (g != 1.0f || r != 1.0f) && GetHwnd() != nullptr)
    {
        HWND native = component != nullptr ? pv::win32::WindowOfComponent(component->getTopLevelComponent()) : nullptr;
        if (native == nullptr)
            native = GetHwnd();
        if (native != nullptr && (onItsMonitor || component == nullptr))
        {
            const RECT area = GetMonitorRectFromWindow(native);
            const int x = area.left + (area.right - area.left - getWidth()) / 2;
            const int y = area.top + (area.bottom - area.top - getHeight()) / 2;
            SetWindowPos(GetHwnd(), nullptr, x, y, 0, 0, SWP_NOOWNERZORDER | SWP_NOSIZE);
        }
        else
        {
            centreAroundComponent(this, getWidth(), getHeight());
        }
        return;
    }
    KYRGuiWindow::PlaceNear(component, onItsMonitor);
}

void KYRGuiDialog::parentSizeChanged()
{
    KYRGuiWindow::parentSizeChanged();
    const float global = juce::Desktop::getInstance().getGlobalScaleFactor();
    const float ratio = global > 0.0f ? GetScaleFactor() / global : 0.0f;
    if (global == m_desktopScale && (global <= 0.0f || ratio == m_scaleRatio))
        return;
    m_desktopScale = global;
    m_scaleRatio = ratio;
    int width = 0, height = 0;
    GetSize(width, height);
    Resize(width - 1, height);
    Resize(width, height);
    if (m_maximizeState == 2)
        sendActionMessage("remaximize");
    else if (!IsOnMonitor())
        ValidateSizeAndPosition(-1, -1, CentresIfOffscreen(), 0, 0, AllowsResizeOnScreenChange());
}

// --- Moving, resizing and maximizing ---------------------------------------------------------------

RECT KYRGuiDialog::ScreenBoundsRect() const
{
    const auto b = getScreenBounds();
    return {b.getX(), b.getY(), b.getRight(), b.getBottom()};
}

void KYRGuiDialog::AddMaximizeListener(Listener* listener)
{
    if (listener != nullptr && std::find(m_maximizeListeners.begin(), m_maximizeListeners.end(), listener) ==
                                   m_maximizeListeners.end())
        m_maximizeListeners.push_back(listener);
}

void KYRGuiDialog::RemoveMaximizeListener(Listener* listener)
{
    m_maximizeListeners.erase(std::remove(m_maximizeListeners.begin(), m_maximizeListeners.end(), listener),
                              m_maximizeListeners.end());
}

void KYRGuiDialog::TellMaximizeListeners(int state)
{
    for (int i = static_cast<int>(m_maximizeListeners.size()) - 1; i >= 0; --i)
    {
        i = std::min(i, static_cast<int>(m_maximizeListeners.size()) - 1);
        if (i < 0)
            break;
        m_maximizeListeners[static_cast<size_t>(i)]->DialogStateChanged(this, state);
    }
}

void KYRGuiDialog::HandleFrameDrag(const TTextureDragRecord& drag)
{
    m_dragPhase = drag.phase;
    CResizableGuiTexture* source = drag.texture;
    const bool isTitleBar = source != nullptr && source == m_titleBar;
    const bool isResizeSource =
        source != nullptr && (source == m_clientArea || std::find(m_resizeTextures.begin(), m_resizeTextures.end(),
                                                                  source) != m_resizeTextures.end());
    if (drag.phase == 0)
    {
        m_dragStartBounds = ScreenBoundsRect();
        if (source != nullptr && (isTitleBar || isResizeSource))
            source->m_beingDragged = true;
        m_dragStartMonitor = MonitorFromWindow(GetHwnd(), MONITOR_DEFAULTTONEAREST);
        if (!(isTitleBar && drag.zone == 0))
            m_monitorSizes.clear();
        return;
    }
    const int dx = drag.offsetX;
    const int dy = drag.offsetY;
    auto applyLimits = [this](RECT& r, bool leftDragged, bool topDragged, bool withMaximum) {
        int w = r.right - r.left;
        int h = r.bottom - r.top;
        if (w < GetMinWidth())
        {
            if (leftDragged)
                r.left -= GetMinWidth() - w;
            w = GetMinWidth();
        }
        if (h < GetMinHeight())
        {
            if (topDragged)
                r.top -= GetMinHeight() - h;
            h = GetMinHeight();
        }
        if (withMaximum)
        {
            if (m_maxWidth > 0 && m_maxWidth < w)
            {
                if (leftDragged)
                    r.left += w - m_maxWidth;
                w = m_maxWidth;
            }
            if (m_maxHeight > 0 && m_maxHeight < h)
            {
                if (topDragged)
                    r.top += h - m_maxHeight;
                h = m_maxHeight;
            }
        }
        r.right = r.left + w;
        r.bottom = r.top + h;
    };

    if (isTitleBar && drag.zone != 0)
    {
        if (m_maximizeState != 2 && (drag.zone == 1 || drag.zone == 2 || drag.zone == 3 || drag.zone == 5 ||
                                     drag.zone == 6))
        {
            RECT r = m_dragStartBounds;
            const bool left = drag.zone == 1 || drag.zone == 5;
            const bool top = drag.zone == 3 || drag.zone == 5 || drag.zone == 6;
            if (left)
                r.left += dx;
            if (drag.zone == 2 || drag.zone == 6)
                r.right += dx;
            if (top)
                r.top += dy;
            applyLimits(r, left, top, true);
            Move(r.left, r.top);
            ResizeTo(r.right - r.left, r.bottom - r.top);
        }
    }
    else if (isTitleBar)
    {
        if (m_keepOnMonitors && m_monitorList.empty())
            m_monitorList = GetMonitorWorkAreas();
        RECT r = m_dragStartBounds;
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
        if (m_maximizeState == 2)
        {
            if (std::abs(r.left - GetStoredX()) >= m_dragThreshold || std::abs(r.top - GetStoredY()) >= m_dragThreshold)
                UnmaximizeForDrag(r);
        }
        else
        {
            if (m_keepOnMonitors)
                KeepOnMonitors(r);
            Move(r.left, r.top);
            InvalidateContent(nullptr);
            if (drag.phase == 2 && m_rescalePerMonitor && m_resizable)
            {
                HMONITOR now = MonitorFromWindow(GetHwnd(), MONITOR_DEFAULTTONEAREST);
                if (now != m_dragStartMonitor && RescaleForMonitor(now, m_dragStartMonitor) && m_keepOnMonitors)
                {
                    RECT sized{GetStoredX(), GetStoredY(), GetStoredX() + GetStoredWidth(),
                               GetStoredY() + GetStoredHeight()};
                    KeepOnMonitors(sized);
                    Move(sized.left, sized.top);
                    RememberMonitorSize(now, GetStoredWidth(), GetStoredHeight());
                }
                m_dragStartMonitor = nullptr;
            }
        }
        if (drag.phase == 2)
            m_monitorList.clear();
    }
    else if (isResizeSource)
    {
        if (m_maximizeState != 2)
        {
            RECT r = m_dragStartBounds;
            bool left = false, top = false;
            switch (drag.zone)
            {
            case 1: r.left += dx; left = true; break;
            case 2: r.right += dx; break;
            case 4: r.bottom += dy; break;
            case 5: r.top += dy; r.left += dx; left = top = true; break;
            case 6: r.top += dy; r.right += dx; top = true; break;
            case 7: r.bottom += dy; r.left += dx; left = true; break;
            case 8: r.bottom += dy; r.right += dx; break;
            default: break;
            }
            applyLimits(r, left, top, false);
            Move(r.left, r.top);
            ResizeTo(r.right - r.left, r.bottom - r.top);
        }
    }
    else
    {
        return;
    }
    if (drag.phase == 2 && source != nullptr)
        source->m_beingDragged = false;
}

void KYRGuiDialog::KeepOnMonitors(RECT& rect)
{
    if (m_titleBar == nullptr || m_monitorList.empty())
        return;
    KeepRectOnMonitors(rect, m_monitorList, m_titleBar->GetHeight(), [](const RECT& r, RECT& out) {
        HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (monitor == nullptr || !GetMonitorInfoA(monitor, &info))
            return false;
        out = info.rcWork;
        return true;
    });
}

void KYRGuiDialog::RememberMonitorSize(HMONITOR monitor, int width, int height)
{
    for (auto& entry : m_monitorSizes)
        if (entry.monitor == monitor)
        {
            entry.width = width;
            entry.height = height;
            return;
        }
    m_monitorSizes.push_back({monitor, width, height});
}

bool KYRGuiDialog::RescaleForMonitor(HMONITOR newMonitor, HMONITOR oldMonitor)
{
    if (newMonitor == nullptr || oldMonitor == nullptr || newMonitor == oldMonitor || !m_resizable)
        return false;
    RememberMonitorSize(oldMonitor, GetStoredWidth(), GetStoredHeight());
    MONITORINFO a{}, b{};
    a.cbSize = b.cbSize = sizeof(MONITORINFO);
    if (!GetMonitorInfoA(newMonitor, &a) || !GetMonitorInfoA(oldMonitor, &b))
        return false;
    const int newWidth = a.rcMonitor.right - a.rcMonitor.left;
    const int newHeight = a.rcMonitor.bottom - a.rcMonitor.top;
    const int oldWidth = b.rcMonitor.right - b.rcMonitor.left;
    const int oldHeight = b.rcMonitor.bottom - b.rcMonitor.top;
    if (newWidth == oldWidth && newHeight == oldHeight)
        return false;
    double w = GetStoredWidth() * (newWidth + 1.0) / (oldWidth + 1.0);
    double h = GetStoredHeight() * (newWidth + 1.0) / (oldWidth + 1.0);
    for (const auto& entry : m_monitorSizes)
        if (entry.monitor == newMonitor)
        {
            w = entry.width;
            h = entry.height;
        }
    const double aspect = h > 0 ? w / h : 1.0;
    if (w < GetMinWidth())
    {
        w = GetMinWidth();
        h = w / aspect;
    }
    if (h < GetMinHeight())
    {
        h = GetMinHeight();
        w = h * aspect;
    }
    if (m_maxWidth > 0 && w > m_maxWidth)
    {
        w = m_maxWidth;
        h = w / aspect;
    }
    if (m_maxHeight > 0 && h > m_maxHeight)
    {
        h = m_maxHeight;
        w = h * aspect;
    }
    const int wi = static_cast<int>(w);
    const int hi = static_cast<int>(h);
    if (wi < GetMinWidth() || hi < GetMinHeight() || (m_maxWidth > 0 && wi > m_maxWidth) ||
        (m_maxHeight > 0 && hi > m_maxHeight))
        return false;
    Resize(wi, hi);
    return true;
}

void KYRGuiDialog::Maximize()
{
    if (m_maximizeState == 2)
        return;
    m_restoreBounds = {GetStoredX(), GetStoredY(), GetStoredX() + GetStoredWidth(), GetStoredY() + GetStoredHeight()};
    const auto area = getParentMonitorArea();
    Move(area.getX(), area.getY());
    Resize(area.getWidth(), area.getHeight());
    m_maximizeState = 2;
    if (DialogControl* access = Access(m_maximizeButton))
        access->SetToggleState(true);
    TellMaximizeListeners(2);
}

void KYRGuiDialog::Restore(bool toSavedBounds)
{
    if (m_maximizeState != 2)
        return;
    m_maximizeState = 0;
    if (DialogControl* access = Access(m_maximizeButton))
        access->SetToggleState(false);
    const int restoredWidth = m_restoreBounds.right - m_restoreBounds.left;
    const int restoredHeight = m_restoreBounds.bottom - m_restoreBounds.top;
    if (restoredWidth > 0 && restoredHeight > 0)
    {
        if (toSavedBounds)
            Move(m_restoreBounds.left, m_restoreBounds.top);
        else
            Move(GetStoredX() + (GetStoredWidth() - restoredWidth) / 2, GetStoredY());
        Resize(restoredWidth, restoredHeight);
    }
    TellMaximizeListeners(0);
}

void KYRGuiDialog::ToggleMaximize()
{
    if (m_maximizeState == 2)
        Restore(true);
    else
        Maximize();
}

void KYRGuiDialog::UnmaximizeForDrag(RECT& r)
{
    const auto mouse = juce::Desktop::getMousePosition();
    const auto area = GetDisplayAreaAt(mouse);
    const int maximizedWidth = GetStoredWidth();
    Restore(false);
    const int restoredWidth = GetStoredWidth();
    const int restoredHeight = GetStoredHeight();
    const int d = mouse.x - area.getX();
    if (d < maximizedWidth / 2 && restoredWidth > d)
        r.left = area.getX();
    else if (d > maximizedWidth / 2 && maximizedWidth - restoredWidth < d)
        r.left = area.getX() + maximizedWidth - 1 - restoredWidth;
    else
        r.left = area.getX() + (maximizedWidth - restoredWidth) / 2;
    // The restored title bar stays under the mouse at the height it was grabbed.
    r.top = std::max(area.getY(), mouse.y - std::min(static_cast<int>(m_lastMouseDown.y), m_titleBarHeight - 1));
    r.right = r.left + restoredWidth - 1;
    r.bottom = r.top + restoredHeight - 1;
    if (m_keepOnMonitors)
        KeepOnMonitors(r);
    Move(r.left, r.top);
    InvalidateContent(nullptr);
    if (m_titleBar != nullptr)
    {
        const int x = mouse.x - r.left;
        const int y = mouse.y - r.top;
        m_titleBar->OnMouse(kGuiMouseLeftDown, POINT{x, y}, 0, MakeMouseEvent(*m_titleBar, x, y, 0));
    }
}
