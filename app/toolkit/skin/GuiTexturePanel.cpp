#include "skin/GuiTexturePanel.h"

#include "display/DisplayHelpers.h"
#include "imagetools/CImageManager.h"
#include "skin/CursorManager.h"
#include "skin/DataPaths.h"
#include "windows/KYRGuiWindowBase.h"

#include <cstring>

namespace
{
void CopyName(char* target, const char* name)
{
    std::snprintf(target, 128, "%s", name ? name : "");
}

juce::Drawable* SharedDrawable(CImageManager* images, const char* path)
{
    if (!images || !path || !*path)
        return nullptr;
    return images->AddJuceImage(juce::String(ResolveDataPath(path)));
}

constexpr int kMkLButton = 1;
constexpr int kMkRButton = 2;
constexpr int kMkShift = 4;
constexpr int kMkControl = 8;

int MouseKeyFlags(const juce::ModifierKeys& mods)
{
    int flags = 0;
    if (mods.isLeftButtonDown())
        flags |= kMkLButton;
    if (mods.isRightButtonDown())
        flags |= kMkRButton;
    if (mods.isShiftDown())
        flags |= kMkShift;
    if (mods.isCtrlDown())
        flags |= kMkControl;
    return flags;
}
}

// --- GuiTexturePanel ------------------------------------------------------------

GuiTexturePanel::GuiTexturePanel(const char* elementName, juce::Colour colour, int value, int width, int height,
                                 CImageManager* images, CSkin* skin, int stripSize)
    : KYRGuiObject(width, height), m_stripSize(stripSize), m_images(images), m_skin(skin)
{
    int kind = -1;
    if (ReadElement(elementName, kind) && kind != TSkinElement::kSolidColour && kind != TSkinElement::kTiledFile)
    {
        m_fixedImage = true;
        if (m_element.path[0])
            TakeSharedImage();
        else
        {
            juce::Image strip(juce::Image::ARGB, std::max(1, m_stripSize), std::max(1, height), true);
            const SIZE size{strip.getWidth(), strip.getHeight()};
            m_element.RenderToImage(strip, &size, m_skin->GetModule());
            SetOwnImage(strip);
        }
    }
    else if (!m_skin)
    {
        m_element.kind = TSkinElement::kSolidColour;
    }
    m_constructionColour = SwapRedBlue(colour.getARGB() & 0x00FFFFFF);
    m_constructionValue = value;
    m_paintingEnabled = true;
    CopyName(m_elementName, elementName);
}

GuiTexturePanel::GuiTexturePanel(const char* elementName, CImageManager* images, CSkin* skin)
    : KYRGuiObject(), m_images(images), m_skin(skin)
{
    m_fixedImage = true;
    m_followSize = false;
    int kind = -1;
    if (ReadElement(elementName, kind))
    {
        if (kind == TSkinElement::kImageFile && m_element.path[0])
        {
            TakeSharedImage();
            if (m_image)
            {
                const auto b = m_image->getDrawableBounds();
                SetSize(static_cast<int>(b.getWidth()), static_cast<int>(b.getHeight()));
            }
        }
    }
    CopyName(m_elementName, elementName);
}

GuiTexturePanel::GuiTexturePanel(CImageManager* images, CSkin* skin, int width, int height)
    : KYRGuiObject(width, height), m_images(images), m_skin(skin)
{
    m_element.kind = TSkinElement::kSolidColour;
    m_element.solidColour = 0xF0F3F3;
}

GuiTexturePanel::GuiTexturePanel(const GuiTexturePanel& other)
    : KYRGuiObject(other.GetWidth(), other.GetHeight()),
      m_gradientOrientation(other.m_gradientOrientation),
      m_stripSize(other.m_stripSize),
      m_constructionColour(other.m_constructionColour),
      m_images(other.m_images),
      m_skin(other.m_skin),
      m_element(other.m_element),
      m_ownsImage(other.m_ownsImage)
{
    if (other.m_image)
    {
        m_imageName = other.m_imageName;
        if (other.m_ownsImage)
            m_image = other.m_image->createCopy().release();
        else
            m_image = SharedDrawable(m_images, m_imageName.toRawUTF8());
        m_drawableImage = dynamic_cast<juce::DrawableImage*>(m_image);
    }
}

GuiTexturePanel::~GuiTexturePanel()
{
    ReleaseTiledImage(m_tiledImage, m_ownsTiledImage);
    m_tiledImage = nullptr;
    ReleaseImage();
    m_element.ClearLayers();
}

bool GuiTexturePanel::ReadElement(const char* elementName, int& kind)
{
    setName(elementName ? elementName : "");
    m_element.solidColour = 0xF0F3F3;
    if (!m_skin || !m_skin->GetElement(elementName, m_element, 1))
        return false;
    kind = m_element.kind;
    if (kind == TSkinElement::kSolidColour)
        SetSolidColour(m_element.solidColour);
    else if (kind == TSkinElement::kTiledFile)
    {
        m_tiledImage = SharedDrawable(m_images, m_element.path);
        m_tiledImageName = m_element.path;
    }
    return true;
}

void GuiTexturePanel::TakeSharedImage()
{
    m_image = SharedDrawable(m_images, m_element.path);
    m_drawableImage = dynamic_cast<juce::DrawableImage*>(m_image);
    m_imageName = m_element.path;
}

void GuiTexturePanel::ReleaseImage()
{
    if (m_image)
    {
        if (m_ownsImage)
            delete m_image;
        else if (m_images)
            m_images->RemoveJuceImage(m_image);
    }
    m_image = nullptr;
    m_drawableImage = nullptr;
}

void GuiTexturePanel::ReleaseTiledImage(juce::Drawable* image, bool owned)
{
    if (!image)
        return;
    if (owned)
        delete image;
    else if (m_images)
        m_images->RemoveJuceImage(image);
}

void GuiTexturePanel::SetOwnImage(const juce::Image& image)
{
    if (!m_drawableImage || !m_ownsImage)
    {
        ReleaseImage();
        m_drawableImage = new juce::DrawableImage();
        m_image = m_drawableImage;
        m_ownsImage = true;
    }
    m_drawableImage->setImage(image);
}

void GuiTexturePanel::SetSolidColour(COLORREF colour)
{
    m_element.kind = TSkinElement::kSolidColour;
    m_element.solidColour = colour;
    m_fixedImage = false;
    m_elementName[0] = '\0';
    Invalidate(nullptr);
}

bool GuiTexturePanel::SetSkinElement(const char* elementName, int rotation, bool force)
{
    if (!force && elementName && std::strcmp(elementName, m_elementName) == 0)
        return false;
    if (m_skin)
        m_skin->GetElement(elementName, m_element, 1);
    const bool ok = Reload(rotation);
    if (ok)
        CopyName(m_elementName, elementName);
    return ok;
}

bool GuiTexturePanel::SetSkinElementRecord(const TSkinElement& element, int rotation)
{
    m_element = element;
    const bool ok = Reload(rotation);
    m_elementName[0] = '\0';
    return ok;
}

bool GuiTexturePanel::Reload(int rotation)
{
    m_rotation = rotation;
    if (m_fixedImage)
    {
        if (!m_element.path[0])
            return false;
        ReleaseImage();
        if (m_ownsImage)
        {
            const juce::File file(ResolveDataPath(m_element.path));
            m_image = juce::Drawable::createFromImageFile(file).release();
        }
        else
        {
            m_image = SharedDrawable(m_images, m_element.path);
        }
        m_drawableImage = dynamic_cast<juce::DrawableImage*>(m_image);
        m_imageName = m_element.path;
    }
    else if (m_element.kind == TSkinElement::kTiledFile)
    {
        juce::Drawable* old = m_tiledImage;
        const bool oldOwned = m_ownsTiledImage;
        m_tiledImage = SharedDrawable(m_images, m_element.path);
        m_ownsTiledImage = false;
        m_tilingTransform = {};
        if (m_tiledImage && rotation != 0)
        {
            auto copy = m_tiledImage->createCopy();
            m_images->RemoveJuceImage(m_tiledImage);
            const auto centre = copy->getDrawableBounds().getCentre();
            m_tilingTransform =
                juce::AffineTransform::rotation(static_cast<float>(rotation) * 0.017453292f, centre.x, centre.y);
            m_tiledImage = copy.release();
            m_ownsTiledImage = true;
        }
        m_tiledImageName = m_element.path;
        ReleaseTiledImage(old, oldOwned);
    }
    else if (m_element.kind == TSkinElement::kSolidColour)
    {
        const juce::String name = m_elementName;
        SetSolidColour(m_element.solidColour);
    }
    else
    {
        ReleaseImage();
        m_ownsImage = false;
        TakeSharedImage();
        ReleaseTiledImage(m_tiledImage, m_ownsTiledImage);
        m_tiledImage = nullptr;
        if (!m_image && (m_element.kind == TSkinElement::kGradient || m_element.kind == TSkinElement::kOwnerGradient))
        {
            // Gradients have no file: they are drawn into a strip the panel owns.
            juce::Image strip(juce::Image::RGB, std::max(1, m_stripSize), std::max(1, GetHeight()), false);
            RenderGradientToImage(strip, m_element.layers, 1);
            SetOwnImage(strip);
        }
    }
    Invalidate(nullptr);
    return true;
}

void GuiTexturePanel::SetStretchToFit(bool follow)
{
    m_followSize = follow;
    if (follow && m_image && static_cast<int>(m_image->getDrawableBounds().getHeight()) != GetHeight() &&
        GetWidth() >= 1 && GetHeight() >= 1)
    {
        const int w = GetWidth();
        const int h = GetHeight();
        // Forces the image to be made again at the current size.
        KYRGuiObject::SetSize(w + 1, h);
        SetSize(w, h);
    }
}

void GuiTexturePanel::SetSize(int width, int height)
{
    if (width < 0 || height < 0)
        return;
    const bool changed = width != GetWidth() || height != GetHeight();
    if (!m_fixedImage && changed && m_image && !m_tiledImage &&
        (static_cast<int>(m_image->getDrawableBounds().getHeight()) != height || m_followSize))
    {
        if (m_element.kind == TSkinElement::kOwnerGradient && width > 0 && height > 0)
        {
            const bool horizontal = m_gradientOrientation <= 1;
            juce::Image strip(juce::Image::RGB, horizontal ? std::min(500, std::max(1, GetWidth())) : std::max(1, m_stripSize),
                              horizontal ? std::max(1, m_stripSize) : height, false);
            RenderGradientToImage(strip, m_element.layers, 1);
            SetOwnImage(strip);
        }
        else if (m_element.kind == TSkinElement::kGradient && width > 0 && height > 0)
        {
            const int stripWidth = std::max(1, static_cast<int>(m_image->getDrawableBounds().getWidth()));
            juce::Image strip(juce::Image::RGB, stripWidth, height, false);
            const SIZE size{stripWidth, height};
            m_element.RenderToImage(strip, &size, m_skin ? m_skin->GetModule() : nullptr);
            SetOwnImage(strip);
        }
    }
    KYRGuiObject::SetSize(width, height);
}

void GuiTexturePanel::paint(juce::Graphics& g)
{
    if (!m_paintingEnabled)
        return;
    PixelSnapGraphics snap(g, this);
    const auto bounds = GetLocalRectFloat();
    if (m_element.kind == TSkinElement::kSolidColour)
    {
        g.setColour(ColourFromCOLORREF(m_element.solidColour));
        if (IsRounded())
            g.fillRoundedRectangle(bounds, GetCornerRadius());
        else
        {
            if (HasRoundedCorner())
                ClipToShape(g);
            g.fillAll();
        }
    }
    else if (m_element.kind == TSkinElement::kImageFile && m_image)
    {
        if (HasRoundedCorner())
            ClipToShape(g);
        if (m_drawStretched)
            DrawDrawableWithin(this, g, m_image, bounds, juce::RectanglePlacement::fillDestination, 1.0f, false);
        else
            DrawDrawableAt(nullptr, m_image, 0.0f, 0.0f, 1.0f, &g, false);
    }
    else
    {
        juce::Drawable* texture = m_tiledImage ? m_tiledImage : m_image;
        if (texture)
        {
            const auto b = texture->getDrawableBounds().transformedBy(m_tiledImage ? m_tilingTransform
                                                                                   : juce::AffineTransform());
            if (b.getWidth() >= 1.0f && b.getHeight() >= 1.0f)
            {
                if (HasRoundedCorner())
                    ClipToShape(g);
                DrawTiled(texture, bounds, 1.0f, g, m_tiledImage ? m_tilingTransform : juce::AffineTransform());
            }
        }
    }
    if (HasBorder())
        PaintBorder(g);
}

// --- CResizableGuiTexture -------------------------------------------------------

CResizableGuiTexture::CResizableGuiTexture(const char* elementName, juce::Colour colour, int value, int width,
                                           int height, CImageManager* images, CSkin* skin, int stripSize)
    : GuiTexturePanel(elementName, colour, value, width, height, images, skin, stripSize)
{
}

CResizableGuiTexture::CResizableGuiTexture(const char* elementName, CImageManager* images, CSkin* skin)
    : GuiTexturePanel(elementName, images, skin)
{
}

void CResizableGuiTexture::SetZoneCursor(int zone, HCURSOR cursor)
{
    if (zone >= 0 && zone < 9)
        m_zoneCursors[zone] = cursor;
}

int CResizableGuiTexture::ZoneAt(int x, int y) const
{
    const int w = GetWidth();
    const int h = GetHeight();
    const int g = m_grabSize;
    if (m_cornerZones)
    {
        if (m_zoneTopLeft && x < g && y < 2 * g)
            return kZoneTopLeft;
        if (m_zoneTopRight && x >= w - g && y < 2 * g)
            return kZoneTopRight;
        if (m_zoneBottomLeft && x < g && y >= h - 2 * g)
            return kZoneBottomLeft;
        if (m_zoneBottomRight && x >= w - g && y >= h - 2 * g)
            return kZoneBottomRight;
    }
    if (m_zoneRight && x > w - g)
        return kZoneRight;
    if (m_zoneLeft && x < g)
        return kZoneLeft;
    if (m_zoneBottom && y >= h - g && y < h)
        return kZoneBottom;
    if (m_zoneTop && y < g)
        return kZoneTop;
    return m_zoneBody ? kZoneBody : kZoneNone;
}

POINT CResizableGuiTexture::ReferencePoint(POINT point) const
{
    if (m_addScrollOffsets)
    {
        const KYRGuiObject* reference = m_scrollReference ? m_scrollReference : GetParent();
        if (reference)
        {
            point.x += reference->GetScrollX();
            point.y += reference->GetScrollY();
        }
    }
    return point;
}

HCURSOR CResizableGuiTexture::CursorForZone(int zone) const
{
    if (zone == kZoneNone)
        return GetWindowCursor();
    if (zone >= 0 && zone < 9 && m_zoneCursors[zone])
        return m_zoneCursors[zone];
    switch (zone)
    {
    case kZoneTop:
    case kZoneBottom:
        if (!m_cornerZones && GetCursorManager().HasCursor(10))
            return GetCursorManager().GetCursor(10);
        return LoadCursorA(nullptr, IDC_SIZENS);
    case kZoneLeft:
    case kZoneRight:
        return LoadCursorA(nullptr, IDC_SIZEWE);
    case kZoneTopLeft:
    case kZoneBottomRight:
        return LoadCursorA(nullptr, IDC_SIZENWSE);
    case kZoneTopRight:
    case kZoneBottomLeft:
        return LoadCursorA(nullptr, IDC_SIZENESW);
    default:
        return LoadCursorA(nullptr, IDC_ARROW);
    }
}

void CResizableGuiTexture::CapturePressGeometry(POINT point)
{
    m_moved = false;
    POINT p = ReferencePoint(point);
    LocalToAbsPoint(p);
    m_pressPoint = p;
    m_pressParent = GetParent();
    m_pressX = GetX();
    m_pressY = GetY();
    m_pressWidth = GetWidth();
    m_pressHeight = GetHeight();
}

void CResizableGuiTexture::SendDrag(int message, int phase, int offsetX, int offsetY, int keyFlags)
{
    TTextureDragRecord record{offsetX, offsetY, m_zone, m_pressParent, m_pressX, m_pressY, m_pressWidth,
                              m_pressHeight, phase, m_userData, m_moved, m_pressPoint, this, keyFlags};
    SendNotification(message, &record);
}

bool CResizableGuiTexture::OnMouse(int code, POINT point, int, const juce::MouseEvent& event)
{
    auto* window = GetWindow();
    const int mk = MouseKeyFlags(event.mods);
    switch (code)
    {
    case kGuiMouseMove:
    {
        m_lastPoint = ReferencePoint(point);
        if (!window || !window->GetCapture())
            m_zone = ZoneAt(point.x, point.y);
        ApplyCursor(CursorForZone(m_zone));
        if (window && window->GetCapture() == this)
        {
            const auto screen = event.getScreenPosition();
            const int dx = screen.x - m_pressScreen.x;
            const int dy = screen.y - m_pressScreen.y;
            if (dx != 0 || dy != 0)
                m_moved = true;
            SendDrag(kTextureDrag, 1, dx, dy, mk);
            return true;
        }
        return false;
    }
    case kGuiMouseLeftDown:
        m_dragging = true;
        m_zone = ZoneAt(point.x, point.y);
        if (m_zone == kZoneNone)
            return false;
        CapturePressGeometry(point);
        m_pressScreen = event.getScreenPosition();
        SetCapture();
        SendDrag(kTextureDrag, 0, 0, 0, mk);
        return true;
    case kGuiMouseLeftUp:
    {
        if (!window || window->GetCapture() != this)
        {
            m_dragging = false;
            return false;
        }
        const auto screen = event.getScreenPosition();
        SendDrag(kTextureDrag, 2, screen.x - m_pressScreen.x, screen.y - m_pressScreen.y, mk);
        window->ReleaseCapture();
        m_dragging = false;
        return true;
    }
    case kGuiMouseLeftDoubleClick:
        CapturePressGeometry(point);
        SendDrag(kTextureDoubleClick, 2, 0, 0, mk);
        return true;
    case kGuiMouseRightUp:
    {
        POINT p = ReferencePoint(point);
        LocalToAbsPoint(p);
        TTextureRightClickRecord record{m_id, p, m_userData, false};
        SendNotification(kTextureRightClick, &record);
        return record.handled;
    }
    case kGuiMouseEnter:
        if (m_reportHover && !(window && window->GetCapture()))
            SendNotification(kTextureHoverEnter, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_id)));
        return false;
    case kGuiMouseExit:
        if (!window || window->GetCapture() != this)
            m_zone = kZoneNone;
        if (m_reportHover && !(window && window->GetCapture()))
            SendNotification(kTextureHoverLeave, reinterpret_cast<void*>(static_cast<std::intptr_t>(m_id)));
        return false;
    default:
        return false;
    }
}

// --- CClientAreaTexture ---------------------------------------------------------

CClientAreaTexture::CClientAreaTexture(const char* elementName, CImageManager* images, CSkin* skin,
                                       CClientAreaOwner* owner)
    : CResizableGuiTexture(elementName, juce::Colour(), 0, 1, 1, images, skin), m_ownerDialog(owner)
{
}

bool CClientAreaTexture::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (CResizableGuiTexture::OnMouse(code, point, keyFlags, event))
        return true;
    return m_ownerDialog && m_ownerDialog->OnClientAreaMouse(code, point, keyFlags);
}
