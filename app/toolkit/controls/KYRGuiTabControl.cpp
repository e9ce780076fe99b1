#include "controls/KYRGuiTabControl.h"

#include "controls/GuiButton.h"
#include "controls/GuiTextPanel.h"
#include "controls/GuiVarWidthButton.h"
#include "controls/KYRGuiCheckbox.h"
#include "dialogs/DialogTemplateLoader.h"
#include "dialogs/KYRGuiDialog.h"
#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "skin/GuiTexturePanel.h"
#include "skin/ToolkitSettings.h"

#include <cstdio>
#include <cstring>

// --- KYRGuiTabControl ---

KYRGuiTabControl::KYRGuiTabControl(int width, int height, const char* skinPrefix, Observer* observer,
                                   KYRGuiObject* tabOrderOwner)
    : KYRGuiObject(width, height), m_observer(observer), m_tabOrderOwner(tabOrderOwner)
{
    CopyTextCut(m_prefix, sizeof(m_prefix), skinPrefix ? skinPrefix : "");
    m_strip = new GuiTexturePanel(gGuiToolkit.imageManager, &GetGlobalSkin(), width, kTabStripHeight);
    m_strip->SetSkinElement(Name("%s-bk").c_str());
    m_strip->setName("tab background");
    AddChild(m_strip, 0, 0);
    m_body = new GuiTexturePanel(gGuiToolkit.imageManager, &GetGlobalSkin(), width,
                                 juce::jmax(1, height - kTabStripHeight));
    m_body->SetSkinElement(Name("%s-body").c_str());
    m_body->setName("tab body");
    AddChild(m_body, 0, kTabStripHeight);
}

KYRGuiTabControl::~KYRGuiTabControl()
{
    for (int i = 0; i < m_pages.NumNodes(); ++i)
    {
        Page* page = PageAt(i);
        if (page->button->GetParent())
            page->button->GetParent()->RemoveChild(page->button, true);
        delete page->button;
        for (int c = 0; c < page->controls.NumNodes(); ++c)
        {
            auto* control = static_cast<KYRGuiObject*>(page->controls.Index(c));
            if (KYRGuiObject* owner = control->GetTabOrderOwner())
                owner->RemoveFromTabOrder(control);
            if (control->GetParent())
                control->GetParent()->RemoveChild(control, true);
            delete control;
        }
        if (page->body->GetParent())
            page->body->GetParent()->RemoveChild(page->body, true);
        delete page->body;
        delete page;
    }
    RemoveChild(m_body, true);
    RemoveChild(m_strip, true);
    delete m_body;
    delete m_strip;
    RemoveAllObservers();
}

std::string KYRGuiTabControl::Name(const char* format) const
{
    char name[300];
    std::snprintf(name, sizeof(name), format, m_prefix);
    return name;
}

KYRGuiTabControl::Page* KYRGuiTabControl::PageAt(int page) const
{
    if (page < 0 || page >= m_pages.NumNodes())
        return nullptr;
    return static_cast<Page*>(m_pages.Index(page));
}

int KYRGuiTabControl::AddPage(const char* captionKey, const char* tooltipKey, int resourceId)
{
    char caption[256] = {};
    char tooltip[256] = {};
    LoadControlString(captionKey, caption, sizeof(caption));
    LoadControlString(tooltipKey, tooltip, sizeof(tooltip));
    if (std::strcmp(caption, tooltip) == 0)
        tooltip[0] = 0;

    const int index = m_pages.NumNodes();
    auto* page = new Page;
    const std::string inactive = Name("%s-inactive");
    const std::string active = Name("%s-active");
    page->button = new GuiButton(index + 1, inactive.c_str(), nullptr, nullptr, active.c_str(), nullptr, nullptr,
                                 kNotifyClick, 0, -1, true);
    page->button->SetCaption(caption);
    page->button->SetTooltip(tooltip);
    page->button->SetTransparent(true);
    page->button->SetToggleSkin(nullptr, nullptr, nullptr);
    page->button->SetShowCaption(true);
    m_tabWidth = page->button->GetWidth();

    const std::string textSection = Name("%s-buttonTextColor");
    const CSkin& skin = GetGlobalSkin();
    const juce::Colour text = ColourFromCOLORREF(skin.GetCOLORREF(textSection.c_str(), "solid color", 0x2D2D2D));
    const juce::Colour hover =
        ColourFromCOLORREF(skin.GetCOLORREF(textSection.c_str(), "solid color-hover", 0x484848));
    page->button->SetTextColor(text, 4, true);
    page->button->SetTextColor(hover, kButtonHover, true);

    const int y = m_strip->GetHeight() - page->button->GetHeight();
    m_strip->AddChild(page->button, m_tabWidth * index, y < 1 ? 0 : y);
    page->button->AddObserver(this);

    page->body = new GuiTexturePanel(gGuiToolkit.imageManager, &GetGlobalSkin(), GetWidth(), m_strip->GetHeight());
    page->body->SetSkinElement(Name("%s-body").c_str());
    if (resourceId != 0)
    {
        const int keptWidth = GetWidth();
        const int keptHeight = GetHeight();
        auto* dialog = dynamic_cast<KYRGuiDialog*>(m_observer);
        int templateWidth = 0, templateHeight = 0;
        if (dialog)
            dialog->GetTemplateSize(templateWidth, templateHeight);
        LoadDialogTemplate(this, nullptr, resourceId, page->body, &page->controls, "mdgeneric", m_observer, 0,
                           gGuiToolkit.resourceModule);
        if (dialog)
            dialog->SetTemplateSize(templateWidth, templateHeight);
        SetSize(keptWidth, keptHeight);
    }
    if (m_observer)
        for (int c = 0; c < page->controls.NumNodes(); ++c)
            if (auto* observable = dynamic_cast<Observable*>(static_cast<KYRGuiObject*>(page->controls.Index(c))))
                observable->AddObserver(m_observer);
    m_pages.AppendToTail(page, index);
    return index;
}

void KYRGuiTabControl::AddPageControl(int page, KYRGuiObject* control, int controlId, int x, int y)
{
    Page* p = PageAt(page);
    if (!p || !control)
        return;
    p->body->AddChild(control, x, y);
    p->controls.AddSorted(control, controlId);
    if (m_observer)
        if (auto* observable = dynamic_cast<Observable*>(control))
            observable->AddObserver(m_observer);
}

GuiTexturePanel* KYRGuiTabControl::GetPageBody(int page) const
{
    Page* p = PageAt(page);
    return p ? p->body : nullptr;
}

GuiButton* KYRGuiTabControl::GetTabButton(int page) const
{
    Page* p = PageAt(page);
    return p ? p->button : nullptr;
}

KYRGuiObject* KYRGuiTabControl::GetPageControl(int page, int controlId) const
{
    Page* p = PageAt(page);
    return p ? static_cast<KYRGuiObject*>(p->controls.ElemBySortValue(controlId)) : nullptr;
}

void KYRGuiTabControl::SetPageControlText(int page, int controlId, const char* text)
{
    KYRGuiObject* control = GetPageControl(page, controlId);
    if (!control)
        return;
    if (auto* button = dynamic_cast<GuiVarWidthButton*>(control))
        button->SetCaption(text);
    else if (auto* panel = dynamic_cast<GuiTextPanel*>(control))
        panel->SetText(text);
    else if (auto* check = dynamic_cast<KYRGuiCheckbox*>(control))
        check->GetLabel()->SetText(text);
    else if (auto* group = dynamic_cast<GuiGroupBox*>(control))
        group->SetText(text);
    control->Invalidate();
}

void KYRGuiTabControl::SetPageControlTextByKey(int page, int controlId, const char* key, int maximumLength)
{
    std::vector<char> buffer(static_cast<size_t>(juce::jlimit(1, 4096, maximumLength + 1)));
    LoadControlString(key, buffer.data(), static_cast<int>(buffer.size()));
    SetPageControlText(page, controlId, buffer.data());
}

void KYRGuiTabControl::SelectPage(int page)
{
    if (page == m_currentPage)
        return;
    if (Page* old = PageAt(m_currentPage))
    {
        old->button->SetToggleState(false);
        old->button->SetSize(m_tabWidth, old->button->GetHeight());
        old->button->Enable();
        for (int c = 0; c < old->controls.NumNodes(); ++c)
        {
            auto* control = static_cast<KYRGuiObject*>(old->controls.Index(c));
            if (KYRGuiObject* owner = control->GetTabOrderOwner())
            {
                owner->RemoveFromTabOrder(control);
                old->body->AddToTabOrder(control, c + kTabOrderPageOffset);
            }
        }
        m_body->RemoveChild(old->body, true);
        old->body->Hide(true);
    }
    m_currentPage = -1;
    Page* shown = PageAt(page);
    if (!shown)
        return;
    shown->button->SetSize(m_tabWidth, shown->button->GetHeight());
    shown->button->Disable();
    shown->button->SetToggleState(true);
    m_body->AddChild(shown->body, 0, 0);
    shown->body->SetSize(m_body->GetWidth(), m_body->GetHeight());
    shown->body->Show(true);
    if (m_tabOrderOwner)
        for (int c = 0; c < shown->controls.NumNodes(); ++c)
        {
            auto* control = static_cast<KYRGuiObject*>(shown->controls.Index(c));
            if (KYRGuiObject* owner = control->GetTabOrderOwner())
            {
                owner->RemoveFromTabOrder(control);
                m_tabOrderOwner->AddToTabOrder(control, c + kTabOrderPageOffset);
            }
        }
    m_currentPage = page;
}

void KYRGuiTabControl::Notify(int message, void* data, Observable*)
{
    if (message != kNotifyClick)
        return;
    const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    SelectPage(id - 1);
    SendNotification(kNotifyTabChosen, data);
}

void KYRGuiTabControl::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kNotifyClick, -1);
}

// --- GuiGroupBox ---

GuiGroupBox::GuiGroupBox(int width, int height, const char* caption, COLORREF outline, int captionIndent)
    : KYRGuiObject(width, height), m_outline(ColourFromCOLORREF(outline)), m_indent(captionIndent)
{
    m_label = std::make_unique<GuiTextPanel>(width - captionIndent, 23, gGuiToolkit.controlFont,
                                             gGuiToolkit.defaultTextColour, 0x824);
    m_label->SetText(caption);
    AddChild(m_label.get(), captionIndent, 0);
    SetTransparent(true);
    setInterceptsMouseClicks(false, true);
}

GuiGroupBox::~GuiGroupBox()
{
    RemoveChild(m_label.get(), true);
}

void GuiGroupBox::SetText(const char* text)
{
    m_label->SetText(text);
    Invalidate();
}

int GuiGroupBox::GetControlText(char* buffer, int length) const
{
    return m_label->GetControlText(buffer, length);
}

RECT GuiGroupBox::GetInnerRect(int margin, bool inParent) const
{
    RECT r{margin, 11 + margin, GetWidth() - margin, GetHeight() - margin};
    if (inParent)
        OffsetRect(&r, GetX(), GetY());
    return r;
}

void GuiGroupBox::SetSize(int width, int height)
{
    if (m_label)
        m_label->SetSize(width - m_indent, m_label->GetHeight());
    KYRGuiObject::SetSize(width, height);
}

void GuiGroupBox::paint(juce::Graphics& g)
{
    const int w = GetWidth();
    const int h = GetHeight();
    const juce::Rectangle<int> clip = g.getClipBounds();
    const int textWidth = m_label->GetTextWidth();
    if (textWidth <= 0)
    {
        DrawBorderLines(m_outline, g, {0, 0, w, h}, clip, 15, 1.0f);
        return;
    }
    // Sides and bottom; the top on row 11 leaves 4 pixels either side of the caption.
    DrawBorderLines(m_outline, g, {0, 11, w, h - 11}, clip, 1 | 2 | 8, 1.0f);
    g.setColour(m_outline);
    juce::Graphics::ScopedSaveState save(g);
    g.reduceClipRegion(clip);
    const int leftEnd = m_label->GetX() - 4;
    if (leftEnd > 0)
        g.fillRect(0, 11, leftEnd, 1);
    const int rightStart = m_label->GetX() + textWidth + 4;
    if (rightStart < w)
        g.fillRect(rightStart, 11, w - rightStart, 1);
}
