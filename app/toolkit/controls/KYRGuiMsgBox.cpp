#include "controls/KYRGuiMsgBox.h"

#include "controls/GuiTextPanel.h"
#include "controls/GuiVarWidthButton.h"
#include "controls/KYRGuiCheckbox.h"
#include "display/DisplayHelpers.h"
#include "fileutil/Log.h"
#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/DataPaths.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr int kIdYes = 6;
constexpr int kIdOk = 1;
constexpr int kIdNo = 7;
constexpr int kIdCancel = 2;
const char* const kDefaultButtonKeys[4] = {"Yes", "OK", "No", "Cancel"};

// The message box's icon: a skin image scaled to its size.
class MsgBoxIcon : public KYRGuiObject
{
public:
    MsgBoxIcon(const char* element, int size) : KYRGuiObject(size, size)
    {
        setName("message box icon");
        TSkinElement e;
        if (GetGlobalSkin().GetElement(element, e, 1))
            if (CImageManager* images = gGuiToolkit.imageManager)
                if (juce::Drawable* shared = images->AddJuceImage(juce::String(ResolveDataPath(e.path))))
                {
                    m_image = shared->createCopy();
                    images->RemoveJuceImage(shared);
                }
    }
    void paint(juce::Graphics& g) override
    {
        if (m_image)
            m_image->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }
    bool HasImage() const { return m_image != nullptr; }

private:
    std::unique_ptr<juce::Drawable> m_image;
};
}

KYRGuiMsgBox::KYRGuiMsgBox(bool initialCheckState)
    : KYRGuiDialog(true, false, "mdgeneric", 0, juce::String()), m_initialCheck(initialCheckState)
{
}

KYRGuiMsgBox::~KYRGuiMsgBox()
{
    for (auto*& b : m_buttons)
    {
        delete b;
        b = nullptr;
    }
    delete m_icon;
    delete m_body;
    delete m_check;
}

void KYRGuiMsgBox::SetButtonKeys(const char* yesKey, const char* okKey, const char* noKey, const char* cancelKey)
{
    const char* keys[4] = {yesKey, okKey, noKey, cancelKey};
    for (int k = 0; k < 4; ++k)
        if (keys[k])
            CopyTextCut(m_buttonKeys[k], sizeof(m_buttonKeys[k]), keys[k]);
}

int KYRGuiMsgBox::ButtonsOfSet(unsigned style)
{
    switch (style & 0xF)
    {
    case 0: return 1 << 1;                          // OK
    case 1: return (1 << 1) | (1 << 3);             // OK, Cancel
    case 3: return (1 << 0) | (1 << 2) | (1 << 3);  // Yes, No, Cancel
    case 4: return (1 << 0) | (1 << 2);             // Yes, No
    default: return 1 << 1;                         // unsupported: OK
    }
}

int KYRGuiMsgBox::AnswerFor(int resultCode, unsigned style)
{
    switch (resultCode)
    {
    case kMsgBoxYesId: return kIdYes;
    case kMsgBoxOkId: return kIdOk;
    case kMsgBoxNoId: return kIdNo;
    default: break;
    }
    // Closed without a button: Cancel when there is one, OK for an OK-only box, else No.
    const int buttons = ButtonsOfSet(style);
    if (buttons & (1 << 3))
        return kIdCancel;
    if (buttons == (1 << 1))
        return kIdOk;
    return kIdNo;
}

int KYRGuiMsgBox::ShowModal(HINSTANCE module, HWND owner, const char* title, const char* message, unsigned style)
{
    m_resultCode = kMsgBoxCancelId;
    m_style = style;
    const unsigned set = style & 0xF;
    if (set != 0 && set != 1 && set != 3 && set != 4)
        LogFmtA("KYRGuiMsgBox: button set %u is not supported; showing OK", set);
    CopyTextCut(m_boxTitle, sizeof(m_boxTitle), title ? title : "");
    CopyTextCut(m_message, sizeof(m_message), message ? message : "");
    // Go restores a minimised owner itself.
    const bool closedNormally =
        Go(module, owner, m_baseWidth, m_baseHeight, true, nullptr, false, static_cast<int>(0x86000000u));
    // Go also answers false for a box closed by its frame; only a box that never showed failed.
    if (!closedNormally && !WasCancelled() && !WasClosedByCloseButton())
        return kIdCancel;
    return AnswerFor(m_resultCode, m_style);
}

bool KYRGuiMsgBox::IsDontAskChecked() const
{
    return m_check ? m_check->IsChecked() : true;
}

void KYRGuiMsgBox::CreateFrame(int width, int height)
{
    KYRGuiDialog::CreateFrame(width, height);
    KYRGuiObject* content = GetClientArea();
    if (!content)
        return;
    const int w0 = m_baseWidth;
    const int h0 = m_baseHeight;
    KYRGuiObject* titlePanel = GetTitleTextPanel();
    const int t = titlePanel ? titlePanel->GetWidth() - 5 : 10;
    const int widen = w0 > t ? w0 - t : 0;
    const int wc = w0 + widen - content->GetX();
    const int hc = h0 - content->GetY();

    const int buttons = ButtonsOfSet(m_style);
    int n = 0;
    for (int k = 0; k < 4; ++k)
        n += (buttons >> k) & 1;

    TSkinElement element;
    element.solidColour = 0xF0F3F3;
    GetGlobalSkin().GetElement("mdgeneric-textColor", element, 1);
    const juce::Colour textColour = ColourFromCOLORREF(element.solidColour);
    GetGlobalSkin().GetElement("mdgeneric-buttonTextColor", element, 1);
    const juce::Colour captionColour = ColourFromCOLORREF(element.solidColour);

    int x = wc / 2 - (90 * n - 5) / 2;
    int rowY = hc - 40;
    if (m_style & kMsgBoxDontAskStyle)
    {
        m_check = new KYRGuiCheckbox(kMsgBoxCheckId, "mdgeneric-checkbox-off", "mdgeneric-checkbox-on",
                                     "guitools: msgbox dont ask", wc, 15, 0x24);
        m_check->GetLabel()->SetTextColour(textColour);
        m_check->GetLabel()->m_hoverTextColour = textColour;
        m_check->GetLabel()->SetFont(gGuiToolkit.controlFont);
        if (m_initialCheck)
            m_check->SetChecked(true);
        content->AddChild(m_check, 14, content->GetHeight() - m_check->GetHeight() - 5);
        m_check->AddObserver(this);
        rowY = hc - 45 - m_check->GetHeight();
    }
    m_usableWidth = wc;
    m_usableHeight = hc;
    m_rowY = rowY;
    m_fitShift = 0;
    for (int k = 0; k < 4; ++k)
    {
        if (!(buttons & (1 << k)))
            continue;
        auto* button = new GuiVarWidthButton(kMsgBoxYesId + k, "mdgeneric-button-generic", nullptr, nullptr, 85, 23);
        button->SetCaptionByKey(m_buttonKeys[k][0] ? m_buttonKeys[k] : kDefaultButtonKeys[k]);
        button->SetTransparent(true);
        button->SetSize(85, button->GetHeight());
        button->AddObserver(this);
        button->SetShowCaption(true);
        button->SetTextColor(captionColour, 4, true);
        if (k <= 1)
            SetFocusControl(button);
        AddToTabOrder(button, k);
        content->AddChild(button, x, rowY);
        m_buttons[k] = button;
        x += 90;
    }

    const int iconBits = static_cast<int>(m_style & 0xF0);
    const char* iconName = iconBits == 0x10 || iconBits == 0x30 ? "exclaim"
                           : iconBits == 0x20                    ? "question"
                           : iconBits == 0x40                    ? "info"
                                                                 : nullptr;
    int textX = 14;
    if (iconName)
    {
        char elementName[64];
        std::snprintf(elementName, sizeof(elementName), "%s-%s", "mdgeneric", iconName);
        m_icon = new MsgBoxIcon(elementName, 46);
        m_icon->SetTransparent(true);
        content->AddChild(m_icon, 14, 15);
        textX = m_icon->GetWidth() + 26;
    }

    m_body = new GuiTextPanel(wc - textX - 14, rowY, gGuiToolkit.controlFont, juce::Colour(0xFF000000), 0x810);
    m_body->setName("message box body text");
    m_body->SetText(m_message);
    // A message is never a name of the component: it may be long.
    m_body->setName("message box body text");
    m_body->SetTextColour(textColour);
    m_body->m_hoverTextColour = textColour;
    m_body->SetFont(gGuiToolkit.controlFont);
    m_body->SetTooltip(nullptr, false);
    m_body->SetEditable(true, false, true);
    content->AddChild(m_body, textX, 15);

    const int bodyWidth = m_body->GetWidth();
    const juce::Font font = gGuiToolkit.controlFont;
    const int need = juce::jmax(50, int(GetWrappedTextHeight(font, StringFromMultiByte(m_message), float(bodyWidth), 0.0f)
                                        + font.getHeight()));
    const int bodyHeight = m_body->GetHeight();
    if (need > bodyHeight)
    {
        const int d = need - bodyHeight + 10;
        m_fitShift = d;
        m_body->SetSize(bodyWidth + d / 2, need);
        for (auto* b : m_buttons)
            if (b)
                b->SetPosition(b->GetX(), b->GetY() + d);
        if (m_check)
            m_check->SetPosition(m_check->GetX(), m_check->GetY() + d);
        SetTemplateSize(w0 + widen + d / 2, h0 + d + (m_check ? 10 : 0));
    }
    else if (widen > 0)
    {
        SetTemplateSize(w0 + widen + 5, h0);
        m_body->SetSize(bodyWidth + 5, bodyHeight);
    }
    SetTitle(m_boxTitle);
}

void KYRGuiMsgBox::HandleNotification(int message, void* data, Observable* from)
{
    KYRGuiDialog::HandleNotification(message, data, from);
    const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    if (message == 0x60000001 && id >= kMsgBoxYesId && id <= kMsgBoxCancelId)
    {
        m_resultCode = id;
        DestroyWindow();
    }
}
