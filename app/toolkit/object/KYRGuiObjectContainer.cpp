// Container scroll bars of the object base: the two bars, the dead-space
// corner between them and the inner content component that holds the children.
#include "object/KYRGuiObject.h"

#include "skin/GuiScrollbar.h"
#include "skin/GuiTexturePanel.h"

GuiContainerScrollbar* KYRGuiObject::CreateContainerScrollbar(int id, bool vertical, const char* skinName,
                                                              CImageManager* images, CSkin* skin, int message)
{
    return new GuiContainerScrollbar(id, vertical, skinName, images, skin, message);
}

void KYRGuiObject::CreateContainerScrollbars(int id, int orientation, const char* skinName, CImageManager* images,
                                             CSkin* skin, int message, bool keepWhenNotNeeded)
{
    const int border = static_cast<int>(m_borderWidth);
    GuiContainerScrollbar* bar = nullptr;
    const bool vertical = orientation != 0 || m_horizontalBar != nullptr;
    if (vertical)
    {
        if (!m_verticalBar)
        {
            bar = CreateContainerScrollbar(id, true, skinName, images, skin, message);
            m_verticalBar = bar;
            m_keepVerticalBar = keepWhenNotNeeded;
        }
    }
    else
    {
        bar = CreateContainerScrollbar(id, false, skinName, images, skin, message);
        m_horizontalBar = bar;
        m_keepHorizontalBar = keepWhenNotNeeded;
    }
    if (bar)
    {
        bar->m_container = this;
        bar->SetLayer(kGuiContainerBarLayer);
        bar->SetSize(GetWidth(), GetHeight());
        const juce::String name = vertical ? "container vertical scrollbar" : "container horizontal scrollbar";
        bar->SetName(name);
        bar->setName(name);
        if (vertical)
            AddChild(bar, GetWidth() - bar->GetWidth() - border, border);
        else
            AddChild(bar, border, GetHeight() - border - bar->GetHeight());
        if (!keepWhenNotNeeded)
            bar->Hide(false);
    }
    if (m_horizontalBar && m_verticalBar && !m_deadSpace)
    {
        char element[300];
        std::snprintf(element, sizeof(element), "%s-dead-space", skinName ? skinName : "");
        m_deadSpace = new GuiTexturePanel(element, juce::Colour(), 0, m_verticalBar->GetWidth(),
                                          m_horizontalBar->GetHeight(), images, skin);
        m_deadSpace->SetName("container dead space for scrollbar");
        m_deadSpace->setName("container dead space for scrollbar");
        m_deadSpace->SetLayer(kGuiContainerCornerLayer);
        AddChild(m_deadSpace, 0, 0);
        m_deadSpace->Hide(false);
    }
    LayoutContainerScrollbars();
    if (!m_content)
    {
        m_content = std::make_unique<juce::Component>("Scrolling Container");
        m_content->setInterceptsMouseClicks(false, true);
        addAndMakeVisible(m_content.get(), 0);
        for (CMyArrayList* list : {&m_children, &m_floatingChildren})
            for (int i = 0; i < list->NumNodes(); ++i)
            {
                auto* child = static_cast<KYRGuiObject*>(list->Index(i));
                if (IsContainerPart(child))
                    continue;
                removeChildComponent(child);
                m_content->addChildComponent(child, -1);
                child->setVisible(child->IsShown());
            }
        m_content->setBounds(0, 0, GetWidth(), GetHeight());
        RestackFloatingChildren();
    }
}

void KYRGuiObject::LayoutContainerScrollbars()
{
    const int inset = HasBorder() ? static_cast<int>(m_borderWidth) : 0;
    const int width = GetWidth();
    const int height = GetHeight();
    const bool hShown = m_horizontalBar && m_horizontalBar->IsShown();
    const bool vShown = m_verticalBar && m_verticalBar->IsShown();
    if (m_horizontalBar)
    {
        static_cast<KYRGuiObject*>(m_horizontalBar)->SetPosition(inset + m_scrollX, m_scrollY + height - inset - m_horizontalBar->GetHeight());
        m_horizontalBar->SetSize(width - 2 * inset - (vShown ? m_verticalBar->GetWidth() : 0),
                                 m_horizontalBar->GetHeight());
    }
    if (m_verticalBar)
    {
        static_cast<KYRGuiObject*>(m_verticalBar)->SetPosition(m_scrollX + width - m_verticalBar->GetWidth() - inset, inset + m_scrollY);
        m_verticalBar->SetSize(m_verticalBar->GetWidth(),
                               height - 2 * inset - (hShown ? m_horizontalBar->GetHeight() : 0));
    }
    if (m_deadSpace)
    {
        if (hShown && vShown)
        {
            const int x = width - m_verticalBar->GetWidth();
            const int y = height - m_horizontalBar->GetHeight();
            m_deadSpace->SetPosition(x + m_scrollX, y + m_scrollY);
            m_deadSpace->setTopLeftPosition(x, y);
            m_deadSpace->Show(false);
        }
        else
        {
            m_deadSpace->Hide(false);
        }
    }
}

juce::Rectangle<int> KYRGuiObject::GetContentBounds()
{
    juce::Rectangle<int> bounds = getLocalBounds();
    // Each bar: not needed when the content fits (auto-hide) or is shorter than a page (no
    // auto-hide); kept bars are then shown disabled. A needed bar takes its room from the content.
    auto fit = [](GuiContainerScrollbar* bar, int length, bool keep) {
        if (!bar)
            return false;
        const std::int64_t span = bar->GetMaximum() - bar->GetMinimum();
        const bool needed = !((length >= span && bar->m_autoHide) || (span < bar->GetPageSize() && !bar->m_autoHide));
        if (needed || keep)
        {
            bar->SetPageSize(length);
            if (needed)
                bar->Enable();
            else
                bar->Disable();
            bar->Show(false);
        }
        else
        {
            bar->Hide(false);
        }
        return needed;
    };
    if (fit(m_horizontalBar, GetWidth(), m_keepHorizontalBar))
        bounds.setHeight(std::max(0, bounds.getHeight() - m_horizontalBar->GetHeight()));
    if (fit(m_verticalBar, GetHeight(), m_keepVerticalBar))
        bounds.setWidth(std::max(0, bounds.getWidth() - m_verticalBar->GetWidth()));
    return bounds;
}

void KYRGuiObject::UpdateContentLayout()
{
    if (!m_horizontalBar && !m_verticalBar && !m_content)
        return;
    const juce::Rectangle<int> bounds = GetContentBounds();
    LayoutContainerScrollbars();
    if (m_content)
        m_content->setBounds(bounds);
}

bool KYRGuiObject::EnsureVisible(const RECT& rect)
{
    bool scrolled = false;
    const int height = GetHeight();
    if (rect.bottom > m_scrollY + height || rect.top > m_scrollY + height)
    {
        const int target = rect.bottom - height;
        if (m_verticalBar)
            m_verticalBar->SetPosition(std::min<std::int64_t>(target, m_verticalBar->GetMaximum() - m_verticalBar->GetMinimum()), true);
        else
            SetScrollY(std::min(target, 100000000));
        scrolled = true;
    }
    else if (rect.top < m_scrollY || rect.bottom < m_scrollY)
    {
        const int target = std::max(0, static_cast<int>(rect.top));
        if (m_verticalBar)
            m_verticalBar->SetPosition(target, true);
        else
            SetScrollY(target);
        scrolled = true;
    }
    const int width = GetWidth();
    if (rect.right > m_scrollX + width || rect.left > m_scrollX + width)
    {
        const int target = rect.right - width;
        if (m_horizontalBar)
            m_horizontalBar->SetPosition(std::min<std::int64_t>(target, m_horizontalBar->GetMaximum() - m_horizontalBar->GetMinimum()), true);
        else
            SetScrollX(std::min(target, 100000000));
        scrolled = true;
    }
    else if (rect.left < m_scrollX || rect.right < m_scrollX)
    {
        const int target = std::max(0, static_cast<int>(rect.left));
        if (m_horizontalBar)
            m_horizontalBar->SetPosition(target, true);
        else
            SetScrollX(target);
        scrolled = true;
    }
    return scrolled;
}
