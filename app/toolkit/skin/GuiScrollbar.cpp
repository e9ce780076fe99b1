#include "skin/GuiScrollbar.h"

#include "imagetools/CImageManager.h"
#include "skin/DataPaths.h"
#include "windows/KYRGuiWindowBase.h"

#include <cmath>

namespace
{
std::string Named(const char* format, const std::string& base)
{
    char buffer[400];
    std::snprintf(buffer, sizeof(buffer), format, base.c_str());
    return buffer;
}

juce::AffineTransform TurnAboutCentre(const juce::Rectangle<float>& bounds, float degrees, bool mirror, bool vertical)
{
    juce::AffineTransform t;
    if (mirror)
        t = vertical ? juce::AffineTransform::verticalFlip(bounds.getBottom() + bounds.getY())
                     : juce::AffineTransform(-1.0f, 0.0f, bounds.getRight() + bounds.getX(), 0.0f, 1.0f, 0.0f);
    if (degrees != 0.0f)
        t = t.rotated(degrees * 0.017453292f, bounds.getCentreX(), bounds.getCentreY());
    return t;
}

const CSkin& ColourSkin(const CSkin* skin)
{
    return skin ? *skin : GetGlobalSkin();
}

bool IsTransparentBlack(juce::Colour c)
{
    return c.getARGB() == 0;
}
}

// --- GuiScrollbarImage ----------------------------------------------------------

GuiScrollbarImage::GuiScrollbarImage(const char* path, CImageManager* images, float rotationDegrees, bool invert)
    : KYRGuiObject(1, 1), m_manager(images)
{
    SetTransparent(true);
    if (images && path && *path)
        m_image = images->AddJuceImage(juce::String(ResolveDataPath(path)));
    if (m_image)
    {
        const auto bounds = m_image->getDrawableBounds();
        const bool alongVertical = std::fmod(std::abs(rotationDegrees), 180.0f) == 90.0f;
        m_transform = TurnAboutCentre(bounds, rotationDegrees, invert, !alongVertical);
        const auto turned = bounds.transformedBy(m_transform);
        m_transform = m_transform.translated(-turned.getX(), -turned.getY());
        SetSize(static_cast<int>(std::ceil(turned.getWidth())), static_cast<int>(std::ceil(turned.getHeight())));
    }
}

GuiScrollbarImage::~GuiScrollbarImage()
{
    if (m_image && m_manager)
        m_manager->RemoveJuceImage(m_image);
}

void GuiScrollbarImage::paint(juce::Graphics& g)
{
    if (!m_image)
        return;
    const auto bounds = m_image->getDrawableBounds().transformedBy(m_transform);
    if (bounds.isEmpty())
        return;
    // Stretched along the piece when the bar made it longer or shorter than its image.
    const auto scale = juce::AffineTransform::scale(static_cast<float>(getWidth()) / bounds.getWidth(),
                                                    static_cast<float>(getHeight()) / bounds.getHeight());
    m_image->draw(g, 1.0f, m_transform.followedBy(scale));
}

// --- GuiScrollbarArrow ----------------------------------------------------------

GuiScrollbarArrow::GuiScrollbarArrow(int id, const char* skinName, CImageManager* images, CSkin* skin,
                                     float rotationDegrees)
    : KYRGuiObject(1, 1), m_buttonId(id), m_manager(images)
{
    SetTransparent(true);
    for (int state = 0; state < 3; ++state)
    {
        TSkinElement element;
        const std::string name = std::string(skinName) + "-" + std::to_string(state);
        if (skin && skin->GetElement(name.c_str(), element, 1) && element.path[0] && images)
            m_images[state] = images->AddJuceImage(juce::String(ResolveDataPath(element.path)));
    }
    if (m_images[0])
    {
        const auto bounds = m_images[0]->getDrawableBounds();
        m_transform = TurnAboutCentre(bounds, rotationDegrees, false, false);
        const auto turned = bounds.transformedBy(m_transform);
        m_transform = m_transform.translated(-turned.getX(), -turned.getY());
        SetSize(static_cast<int>(std::ceil(turned.getWidth())), static_cast<int>(std::ceil(turned.getHeight())));
    }
}

bool GuiScrollbarArrow::DrawStateImageWithin(juce::Graphics& g, int state, juce::Rectangle<float> area) const
{
    if (!HasStateImage(state))
        return false;
    const auto turned = m_images[state]->getDrawableBounds().transformedBy(m_transform);
    const auto fit = juce::RectanglePlacement(juce::RectanglePlacement::centred).getTransformToFit(turned, area);
    m_images[state]->draw(g, 1.0f, m_transform.followedBy(fit));
    return true;
}

GuiScrollbarArrow::~GuiScrollbarArrow()
{
    for (auto* image : m_images)
        if (image && m_manager)
            m_manager->RemoveJuceImage(image);
}

void GuiScrollbarArrow::paint(juce::Graphics& g)
{
    juce::Drawable* image = m_images[m_state] ? m_images[m_state] : m_images[0];
    if (!image)
        return;
    const float alpha = IsEnabled() ? 1.0f : 0.4f;
    image->draw(g, alpha, m_transform);
}

void GuiScrollbarArrow::Click()
{
    int id = m_buttonId;
    SendNotification(kScrollArrowMessage, &id);
}

bool GuiScrollbarArrow::OnMouse(int code, POINT, int, const juce::MouseEvent&)
{
    switch (code)
    {
    case kGuiMouseLeftDown:
        m_state = 2;
        repaint();
        Click();
        StartTimerSafe(1, 250);
        return true;
    case kGuiMouseLeftUp:
        StopTimerSafe(1);
        StopTimerSafe(2);
        m_state = IsHovering() ? 1 : 0;
        repaint();
        return true;
    case kGuiMouseEnter:
        if (m_state != 2)
            m_state = 1;
        repaint();
        return false;
    case kGuiMouseExit:
        if (m_state != 2)
            m_state = 0;
        repaint();
        return false;
    default:
        return false;
    }
}

void GuiScrollbarArrow::OnTimer(int id)
{
    if (id == 1)
    {
        StopTimerSafe(1);
        StartTimerSafe(2, 50);
    }
    else if (id == 2)
    {
        if (juce::ModifierKeys::getCurrentModifiersRealtime().isLeftButtonDown())
            Click();
        else
        {
            StopTimerSafe(2);
            m_state = IsHovering() ? 1 : 0;
            repaint();
        }
    }
}

// --- GuiScrollbar ---------------------------------------------------------------

GuiScrollbar::GuiScrollbar(int id, bool vertical, const char* skinName, CImageManager* images, CSkin* skin,
                           int message)
    : KYRGuiObject(20, 20), m_id(id), m_message(message), m_vertical(vertical), m_images(images), m_skin(skin)
{
    setName("GuiScrollbar");
    LoadSkin(skinName);
}

GuiScrollbar::~GuiScrollbar()
{
    DeletePieces();
}

void GuiScrollbar::DeletePieces()
{
    auto drop = [this](auto*& piece) {
        if (piece)
        {
            RemoveChild(piece, true);
            delete piece;
            piece = nullptr;
        }
    };
    drop(m_backButton);
    drop(m_forwardButton);
    drop(m_track);
    drop(m_solidThumb);
    drop(m_trackNear);
    drop(m_trackFar);
    drop(m_grip);
    for (int i = 0; i < 3; ++i)
    {
        drop(m_thumbMiddle[i]);
        drop(m_thumbNear[i]);
        drop(m_thumbFar[i]);
    }
}

void GuiScrollbar::LoadSkin(const char* skinName)
{
    DeletePieces();
    m_thumbState = 0;
    std::string base = skinName ? skinName : "";
    TSkinElement element;
    auto has = [this, &element](const std::string& name) { return m_skin && m_skin->GetElement(name.c_str(), element, 1); };
    auto namesFile = [this](const std::string& name) { return m_skin && m_skin->ElementNamesFile(name.c_str()); };
    if (m_vertical && has(base + "-vert-arrow-button-0"))
        base += "-vert";
    const int doNotRotate = m_skin ? m_skin->GetInt(Named("%s-info", base).c_str(), "doNotRotate", 0) : 0;
    const float trackRotation = doNotRotate ? 0.0f : (m_vertical ? 90.0f : 0.0f);
    const float thumbRotation = doNotRotate ? 0.0f : (m_vertical ? 270.0f : 0.0f);
    const CSkin& colours = ColourSkin(m_skin);

    const std::string arrow = Named("%s-arrow-button", base);
    if (namesFile(Named("%s-0", arrow)))
    {
        const std::string arrowRight = Named("%s-arrow-button-right", base);
        const std::string forwardName = namesFile(Named("%s-0", arrowRight)) ? arrowRight : arrow;
        float forwardTurn = 0.0f;
        float backTurn = 0.0f;
        if (!doNotRotate)
        {
            forwardTurn = m_vertical ? 270.0f : 180.0f;
            backTurn = m_vertical ? 90.0f : 0.0f;
        }
        m_backButton = new GuiScrollbarArrow(kScrollBackButtonId, arrow.c_str(), m_images, m_skin, backTurn);
        m_backButton->SetName("scrollbar back button");
        m_backButton->setName("scrollbar back button");
        m_forwardButton = new GuiScrollbarArrow(kScrollForwardButtonId, forwardName.c_str(), m_images, m_skin,
                                                forwardTurn);
        m_forwardButton->SetName("scrollbar forward button");
        m_forwardButton->setName("scrollbar forward button");
        m_backButton->AddObserver(this);
        m_forwardButton->AddObserver(this);
        AddChild(m_backButton, 0, 0);
        AddChild(m_forwardButton, 0, 0);
    }

    m_borderWidth = 0;
    if (has(Named("%s-scroll-border", base)))
    {
        m_scrollBorder = juce::Colour(GetRValue(element.solidColour), GetGValue(element.solidColour),
                                      GetBValue(element.solidColour));
        m_borderWidth = 1;
    }

    m_track = new GuiTexturePanel(m_images, m_skin, 5, 5);
    m_background = colours.GetColour(base.c_str(), "bg", juce::Colour());
    if (!IsTransparentBlack(m_background))
        m_track->SetSolidColour(RGB(m_background.getRed(), m_background.getGreen(), m_background.getBlue()));
    else
        m_track->SetSkinElement(Named("%s-track-back", base).c_str(), static_cast<int>(trackRotation), true);
    m_track->SetLayer(10003);
    m_track->setBufferedToImage(true);
    m_track->SetName("scrollbar track background");
    m_track->setInterceptsMouseClicks(false, false);
    AddChild(m_track, 0, 0);

    const std::string trackEdge = Named("%s-track-edge", base);
    if (namesFile(trackEdge) && has(trackEdge))
    {
        m_trackNear = new GuiScrollbarImage(element.path, m_images, trackRotation, false);
        m_trackNear->SetLayer(10003);
        m_trackNear->SetName("scrollbar trackTopEdge");
        m_trackNear->setInterceptsMouseClicks(false, false);
        m_trackFar = new GuiScrollbarImage(element.path, m_images, trackRotation, true);
        m_trackFar->SetLayer(10003);
        m_trackFar->SetName("scrollbar trackBottomEdge");
        m_trackFar->setInterceptsMouseClicks(false, false);
        AddChild(m_trackNear, 0, 0);
        AddChild(m_trackFar, 0, 0);
    }

    m_thumbNormal = colours.GetColour(base.c_str(), "thumb normal", juce::Colour());
    if (!IsTransparentBlack(m_thumbNormal))
    {
        m_thumbHover = colours.GetColour(base.c_str(), "thumb hover", m_thumbNormal);
        m_thumbPressed = colours.GetColour(base.c_str(), "thumb pushed", m_thumbNormal);
        m_solidThumb = new GuiTexturePanel(m_images, m_skin, 5, 5);
        m_solidThumb->SetSolidColour(RGB(m_thumbNormal.getRed(), m_thumbNormal.getGreen(), m_thumbNormal.getBlue()));
        m_thumbBorder = colours.GetColour(base.c_str(), "thumb border", juce::Colour());
        if (!IsTransparentBlack(m_thumbBorder))
            m_solidThumb->SetBorder(1, 1.0f, m_thumbBorder, juce::Colour());
        m_solidThumb->SetName("scrollbar thumbGrip");
        m_solidThumb->setInterceptsMouseClicks(false, false);
        AddChild(m_solidThumb, 0, 0);
        m_solidThumb->Show(false);
        m_solidThumb->toFront(false);
    }
    else
    {
        const std::string handle = Named("%s-thumb-handle", base);
        if (namesFile(handle) && has(handle))
        {
            m_grip = new GuiScrollbarImage(element.path, m_images, thumbRotation, false);
            m_grip->SetLayer(10015);
            m_grip->SetName("scrollbar thumbGrip");
            m_grip->setInterceptsMouseClicks(false, false);
        }
        for (int state = 0; state < 3; ++state)
        {
            char name[400];
            std::snprintf(name, sizeof(name), "%s-thumb-middle-%d", base.c_str(), state);
            m_thumbMiddle[state] = new GuiTexturePanel(m_images, m_skin, 5, 5);
            m_thumbMiddle[state]->SetSkinElement(name, static_cast<int>(thumbRotation), true);
            m_thumbMiddle[state]->SetLayer(10010);
            m_thumbMiddle[state]->SetOwnerObject(this);
            m_thumbMiddle[state]->SetName("scrollbar thumbTexture");
            m_thumbMiddle[state]->setInterceptsMouseClicks(false, false);
            std::snprintf(name, sizeof(name), "%s-thumb-edge-%d", base.c_str(), state);
            if (namesFile(name) && has(name))
            {
                m_thumbNear[state] = new GuiScrollbarImage(element.path, m_images, thumbRotation, false);
                m_thumbFar[state] = new GuiScrollbarImage(element.path, m_images, thumbRotation, !doNotRotate);
                for (auto* piece : {m_thumbNear[state], m_thumbFar[state]})
                {
                    piece->SetLayer(10015);
                    piece->SetOwnerObject(this);
                    piece->setInterceptsMouseClicks(false, false);
                }
                m_thumbNear[state]->SetName("scrollbar thumbEdgeLeft");
                m_thumbFar[state]->SetName("scrollbar thumbEdgeRight");
            }
            if (state == 0)
            {
                AddChild(m_thumbMiddle[0], 0, 0);
                if (m_thumbNear[0])
                {
                    AddChild(m_thumbNear[0], 0, 0);
                    AddChild(m_thumbFar[0], 0, 0);
                }
            }
            else
            {
                m_thumbMiddle[state]->Hide(false);
                if (m_thumbNear[state])
                {
                    m_thumbNear[state]->Hide(false);
                    m_thumbFar[state]->Hide(false);
                }
            }
        }
        if (m_grip)
            AddChild(m_grip, 0, 0);
    }

    const auto [bw, bh] = EndPieceSize();
    if (m_vertical)
        KYRGuiObject::SetSize(bw + 2 * m_borderWidth, 20);
    else
        KYRGuiObject::SetSize(20, bh + 2 * m_borderWidth);
    SetSize(GetWidth(), GetHeight());
}

std::pair<int, int> GuiScrollbar::EndPieceSize() const
{
    if (m_backButton)
        return {m_backButton->GetWidth(), m_backButton->GetHeight()};
    if (m_thumbNear[0])
        return {m_thumbNear[0]->GetWidth(), m_thumbNear[0]->GetHeight()};
    return {0, 0};
}

int GuiScrollbar::BackButtonLength(bool alongAxis) const
{
    if (!m_backButton)
        return 0;
    if (alongAxis)
        return m_vertical ? m_backButton->GetHeight() : m_backButton->GetWidth();
    return m_vertical ? m_backButton->GetWidth() : m_backButton->GetHeight();
}

void GuiScrollbar::SetSize(int width, int height)
{
    const auto [bw, bh] = EndPieceSize();
    const int b = m_borderWidth;
    if (m_vertical)
    {
        if (bw > 0)
            width = bw + 2 * b;
        KYRGuiObject::SetSize(width, height);
        if (m_backButton)
            m_backButton->SetPosition(b, 0);
        if (m_forwardButton)
            m_forwardButton->SetPosition(b, height - b - bh);
        const int fh = m_trackFar ? m_trackFar->GetHeight() : 0;
        if (m_trackNear)
            m_trackNear->SetPosition(0, bh);
        if (m_trackFar)
            m_trackFar->SetPosition(0, height - b - fh - bh);
        if (m_track)
        {
            m_track->SetPosition(b, bh + fh);
            m_track->SetSize(std::max(1, width - 2 * b), std::max(1, height - 2 * (bh + fh) - b));
        }
    }
    else
    {
        if (bh > 0)
            height = bh + 2 * b;
        KYRGuiObject::SetSize(width, height);
        if (m_backButton)
            m_backButton->SetPosition(0, b);
        if (m_forwardButton)
            m_forwardButton->SetPosition(width - b - bw, b);
        const int fw = m_trackFar ? m_trackFar->GetWidth() : 0;
        if (m_trackNear)
            m_trackNear->SetPosition(bw, 0);
        if (m_trackFar)
            m_trackFar->SetPosition(width - b - fw - bw, 0);
        if (m_track)
        {
            m_track->SetPosition(bw + fw, b);
            m_track->SetSize(std::max(1, width - 2 * (bw + fw) - b), std::max(1, height - 2 * b));
        }
    }
    LayoutThumb();
}

void GuiScrollbar::LayoutThumb()
{
    const int width = GetWidth();
    const int height = GetHeight();
    if (width == 0 || height == 0)
        return;
    const int b = m_borderWidth;
    const int along = m_vertical ? height : width;
    const int forwardLength = m_forwardButton ? (m_vertical ? m_forwardButton->GetHeight() : m_forwardButton->GetWidth()) : 0;
    m_trackLength = std::max(0, along - b - 2 * forwardLength);
    int thumbLength = 0;
    double unitsPerPixel = 0.0;
    if (!GetThumbMetrics(thumbLength, unitsPerPixel, m_trackLength))
    {
        const double span = static_cast<double>(m_maximum - m_minimum + 1);
        thumbLength = span > 0 ? static_cast<int>(m_trackLength * static_cast<double>(m_page) / span) : m_trackLength;
        unitsPerPixel = m_trackLength > 0 ? static_cast<double>(m_maximum - m_minimum) / m_trackLength
                                          : std::numeric_limits<double>::infinity();
    }
    thumbLength = std::max(18, thumbLength);
    if (m_trackLength >= 18)
        thumbLength = std::min(thumbLength, m_trackLength);
    m_thumbLength = thumbLength;
    m_unitsPerPixel = unitsPerPixel;
    const int offset = (unitsPerPixel > 0.0 && std::isfinite(unitsPerPixel))
                           ? static_cast<int>(static_cast<double>(m_position) / unitsPerPixel)
                           : 0;
    const int t = m_thumbNear[m_thumbState] ? (m_vertical ? m_thumbNear[m_thumbState]->GetHeight()
                                                          : m_thumbNear[m_thumbState]->GetWidth())
                                            : 0;
    const int L = thumbLength;
    int start;
    const int backLength = BackButtonLength(true);
    if (m_vertical)
    {
        start = std::min(b + backLength + offset, m_trackLength - b);
        if (m_forwardButton)
            start = std::min(start, m_forwardButton->GetY() - (L - 2 * t) - t);
    }
    else
    {
        start = std::min(2 * b + backLength + offset, m_trackLength - 3 * b - backLength);
    }
    for (int state = 0; state < 3; ++state)
    {
        if (m_thumbMiddle[state])
        {
            if (m_vertical)
            {
                m_thumbMiddle[state]->SetPosition(b, start + t);
                m_thumbMiddle[state]->SetSize(std::max(1, width - 2 * b), std::max(1, L - 2 * t));
            }
            else
            {
                m_thumbMiddle[state]->SetPosition(start + t, b);
                m_thumbMiddle[state]->SetSize(std::max(1, L - 2 * t), std::max(1, height - 2 * b));
            }
        }
        if (m_thumbNear[state])
        {
            if (m_vertical)
            {
                m_thumbNear[state]->SetPosition(b, start);
                m_thumbFar[state]->SetPosition(b, start + L - t);
            }
            else
            {
                m_thumbNear[state]->SetPosition(start, b);
                m_thumbFar[state]->SetPosition(start + L - t, b);
            }
        }
    }
    if (m_grip)
    {
        if (m_vertical)
            m_grip->SetPosition(b + width / 2 - m_grip->GetWidth() / 2, start + L / 2 - m_grip->GetHeight() / 2);
        else
            m_grip->SetPosition(start + L / 2 - m_grip->GetWidth() / 2, b + height / 2 - m_grip->GetHeight() / 2);
    }
    if (m_solidThumb)
    {
        const int inset = std::max(b, m_thumbInset);
        if (m_vertical)
        {
            m_solidThumb->SetSize(std::max(1, width - 2 * inset), std::max(1, L - 2 * t));
            m_solidThumb->SetPosition(inset, start + t);
        }
        else
        {
            m_solidThumb->SetSize(std::max(1, L - 2 * t), std::max(1, height - 2 * inset));
            m_solidThumb->SetPosition(std::min(start + t, width - (L + b + backLength + t)), inset);
        }
    }
}

void GuiScrollbar::paint(juce::Graphics& g)
{
    if (m_borderWidth <= 0)
        return;
    g.setColour(m_scrollBorder);
    g.drawRect(getLocalBounds(), m_borderWidth);
}

bool GuiScrollbar::IsRectVisible(const RECT* rect)
{
    RepaintRect(rect);
    return KYRGuiObject::IsRectVisible(rect);
}

void GuiScrollbar::SetRange(std::int64_t minimum, std::int64_t maximum)
{
    if (minimum == m_minimum && maximum == m_maximum)
        return;
    m_minimum = minimum;
    m_maximum = maximum;
    m_position = std::max(m_minimum, std::min(m_position, m_maximum - m_page));
    LayoutThumb();
    if (IsShown())
        Invalidate(nullptr);
}

void GuiScrollbar::SetPageSize(std::int64_t page)
{
    if (page == m_page)
        return;
    m_page = page;
    LayoutThumb();
    if (IsShown())
        Invalidate(nullptr);
}

std::int64_t GuiScrollbar::SetPosition(std::int64_t position, bool notify)
{
    // One limit for ranges and positions: the page ends at the maximum.
    position = std::max(m_minimum, std::min(position, m_maximum - m_page));
    if (position != m_position)
    {
        const std::int64_t old = m_position;
        m_position = position;
        LayoutThumb();
        if (IsShown())
            Invalidate(nullptr);
        if (notify)
        {
            TScrollPosition record{m_id, m_position, old};
            SendNotification(m_message, &record);
        }
    }
    return m_position;
}

void GuiScrollbar::SetStepSizes(std::int64_t line, std::int64_t page)
{
    m_lineStep = line;
    m_backStep = line;
    m_forwardStep = line;
    m_pageStep = page;
    m_stepBeforeThumb = page;
    m_stepAfterThumb = page;
}

RECT GuiScrollbar::GetThumbRect() const
{
    const KYRGuiObject* piece = m_thumbMiddle[m_thumbState] ? static_cast<const KYRGuiObject*>(m_thumbMiddle[m_thumbState])
                                                            : static_cast<const KYRGuiObject*>(m_solidThumb);
    if (!piece)
        return RECT{0, 0, 0, 0};
    RECT r = piece->GetRectInParent();
    if (m_vertical)
    {
        r.top -= 1;
        r.bottom += 1;
    }
    else
    {
        r.left -= 1;
        r.right += 1;
    }
    return r;
}

bool GuiScrollbar::IsOnThumb(POINT point) const
{
    const RECT r = GetThumbRect();
    return PtInRect(&r, point) != FALSE;
}

bool GuiScrollbar::IsBeforeThumb(POINT point) const
{
    const RECT r = GetThumbRect();
    const int t = m_thumbNear[m_thumbState] ? (m_vertical ? m_thumbNear[m_thumbState]->GetHeight()
                                                          : m_thumbNear[m_thumbState]->GetWidth())
                                            : 0;
    if (m_vertical)
        return point.x >= r.left && point.x < r.right && point.y >= 0 && point.y < r.top + 1 - t;
    return point.y >= r.top && point.y < r.bottom && point.x >= 0 && point.x < r.left + 1 - t;
}

bool GuiScrollbar::IsLeftButtonDown() const
{
    return juce::ModifierKeys::getCurrentModifiersRealtime().isLeftButtonDown();
}

void GuiScrollbar::SetThumbState(int state)
{
    if (m_solidThumb)
    {
        m_solidThumb->Show(false);
        m_solidThumb->toFront(false);
        if (state != m_thumbState)
        {
            const juce::Colour c = state == 2 ? m_thumbPressed : state == 1 ? m_thumbHover : m_thumbNormal;
            m_solidThumb->SetSolidColour(RGB(c.getRed(), c.getGreen(), c.getBlue()));
        }
        m_thumbState = state;
        return;
    }
    if (state == m_thumbState)
        return;
    const int old = m_thumbState;
    auto swap = [&](KYRGuiObject* from, KYRGuiObject* to, bool sized) {
        if (!from || !to)
            return;
        if (!to->GetParent())
            AddChild(to, from->GetX(), from->GetY());
        to->SetPosition(from->GetX(), from->GetY());
        if (sized)
            to->SetSize(from->GetWidth(), from->GetHeight());
        to->Show(false);
        RemoveChild(from, false);
        from->Hide(false);
    };
    swap(m_thumbNear[old], m_thumbNear[state], false);
    swap(m_thumbFar[old], m_thumbFar[state], false);
    swap(m_thumbMiddle[old], m_thumbMiddle[state], true);
    m_thumbState = state;
}

bool GuiScrollbar::OnMouse(int code, POINT point, int, const juce::MouseEvent& event)
{
    switch (code)
    {
    case kGuiMouseMove:
        ApplyCursor(LoadCursorA(nullptr, IDC_ARROW));
        m_lastPoint = point;
        if (m_thumbState == 2 && event.mods.isLeftButtonDown())
        {
            const int delta = m_vertical ? point.y - m_pressPoint.y : point.x - m_pressPoint.x;
            SetPosition(static_cast<std::int64_t>(delta * m_unitsPerPixel + static_cast<double>(m_pressPosition)),
                        true);
        }
        else if (!event.mods.isLeftButtonDown())
            SetThumbState(IsOnThumb(point) ? 1 : 0);
        return true;
    case kGuiMouseEnter:
        if (!(m_thumbState == 2 && event.mods.isLeftButtonDown()))
            SetThumbState(IsOnThumb(point) ? 1 : 0);
        return true;
    case kGuiMouseExit:
        if (!event.mods.isLeftButtonDown())
            SetThumbState(0);
        return true;
    case kGuiMouseLeftDown:
        ApplyCursor(LoadCursorA(nullptr, IDC_ARROW));
        m_pressPoint = point;
        m_lastPoint = point;
        m_pressPosition = m_position;
        if (IsOnThumb(point))
        {
            SetThumbState(2);
            return true;
        }
        if (IsBeforeThumb(point))
        {
            m_repeatTowardsMinimum = true;
            SetPosition(m_position - m_stepBeforeThumb, true);
        }
        else
        {
            m_repeatTowardsMinimum = false;
            SetPosition(m_position + m_stepAfterThumb, true);
        }
        StartTimerSafe(kScrollTimerFirstRepeat, 250);
        return true;
    case kGuiMouseLeftUp:
        ApplyCursor(LoadCursorA(nullptr, IDC_ARROW));
        StopTimerSafe(kScrollTimerRepeat);
        StopTimerSafe(kScrollTimerFirstRepeat);
        SetThumbState(IsOnThumb(point) ? 1 : 0);
        return true;
    default:
        return false;
    }
}

void GuiScrollbar::OnTimer(int id)
{
    if (id == kScrollTimerFirstRepeat)
    {
        StopTimerSafe(kScrollTimerFirstRepeat);
        if (IsLeftButtonDown())
            StartTimerSafe(kScrollTimerRepeat, 50);
    }
    else if (id == kScrollTimerRepeat)
    {
        if (!IsLeftButtonDown())
        {
            StopTimerSafe(kScrollTimerRepeat);
            return;
        }
        if (IsOnThumb(m_lastPoint))
            return;
        const bool before = IsBeforeThumb(m_lastPoint);
        if (m_repeatTowardsMinimum && before)
            SetPosition(m_position - m_page, true);
        else if (!m_repeatTowardsMinimum && !before)
            SetPosition(m_position + m_page, true);
    }
}

bool GuiScrollbar::DispatchVerticalWheel(POINT, int amount, int)
{
    if (!IsShown())
        return false;
    // Whole notches of 120; a finer turn still moves one step.
    std::int64_t steps = amount / 120;
    if (steps == 0 && amount != 0)
        steps = amount > 0 ? 1 : -1;
    if (steps > 0)
        SetPosition(m_position - steps * m_backStep, true);
    else if (steps < 0)
        SetPosition(m_position - steps * m_forwardStep, true);
    return true;
}

void GuiScrollbar::EnablePieces(bool enable)
{
    for (KYRGuiObject* piece : {static_cast<KYRGuiObject*>(m_backButton), static_cast<KYRGuiObject*>(m_forwardButton),
                                static_cast<KYRGuiObject*>(m_track), static_cast<KYRGuiObject*>(m_solidThumb)})
        if (piece)
            piece->SetEnabled(enable);
}

void GuiScrollbar::Enable()
{
    KYRGuiObject::Enable();
    EnablePieces(true);
}

void GuiScrollbar::Disable()
{
    KYRGuiObject::Disable();
    EnablePieces(false);
}

void GuiScrollbar::SetOwnerObject(void* owner)
{
    KYRGuiObject::SetOwnerObject(owner);
    if (owner)
        return;
    for (int i = 0; i < 3; ++i)
    {
        if (m_thumbMiddle[i])
            m_thumbMiddle[i]->SetOwnerObject(nullptr);
        if (m_thumbNear[i])
            m_thumbNear[i]->SetOwnerObject(this);
        if (m_thumbFar[i])
            m_thumbFar[i]->SetOwnerObject(this);
    }
}

void GuiScrollbar::Notify(int message, void* data, Observable*)
{
    if (message != kScrollArrowMessage || !data)
        return;
    const int id = *static_cast<int*>(data);
    if (id == kScrollBackButtonId)
        SetPosition(m_position - m_backStep, true);
    else if (id == kScrollForwardButtonId)
        SetPosition(m_position + m_forwardStep, true);
}

void GuiScrollbar::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kScrollArrowMessage, -1);
}

// --- GuiContainerScrollbar ------------------------------------------------------

GuiContainerScrollbar::GuiContainerScrollbar(int id, bool vertical, const char* skinName, CImageManager* images,
                                             CSkin* skin, int message)
    : GuiScrollbar(id, vertical, skinName, images, skin, message)
{
    setName("GuiContainerScrollbar");
}

std::int64_t GuiContainerScrollbar::SetPosition(std::int64_t position, bool notify)
{
    const std::int64_t result = GuiScrollbar::SetPosition(position, notify);
    if (m_container)
    {
        if (IsVertical())
            m_container->SetScrollY(static_cast<int>(result));
        else
            m_container->SetScrollX(static_cast<int>(result));
    }
    return result;
}

void GuiContainerScrollbar::SetRange(std::int64_t minimum, std::int64_t maximum)
{
    const bool wasShown = IsShown();
    GuiScrollbar::SetRange(minimum, maximum);
    const std::int64_t span = maximum - minimum;
    const int length = IsVertical() ? GetHeight() : GetWidth();
    bool show = true;
    if (m_autoHide && length >= span)
    {
        if (GetPosition() > span - length)
            SetPosition(span - length, true);
        show = false;
    }
    if (show)
        Show(false);
    else
        Hide(false);
    if (wasShown != IsShown() && m_container)
        m_container->UpdateContentLayout();
}
