// Texture panels: the toolkit's skinned background. A panel fills itself from
// one skin element (solid colour, image file, tiled image file, gradient drawn
// once into a thin strip and tiled). The resizable texture adds mouse zones on
// its body, edges and corners and reports presses, drags and releases to its
// observers; the client-area texture passes what it does not take to its owner.
#pragma once

#include "object/KYRGuiObject.h"
#include "skin/CSkin.h"
#include "utilities/Observable.h"

class CImageManager;

// Notifications of the resizable texture.
constexpr int kTextureRightClick = 0x60000004;
constexpr int kTextureDoubleClick = 0x60000005;
constexpr int kTextureHoverEnter = 0x60000006;
constexpr int kTextureHoverLeave = 0x60000007;
constexpr int kTextureDrag = 0x60000008;

class GuiTexturePanel : public KYRGuiObject
{
public:
    GuiTexturePanel(const char* elementName, juce::Colour colour, int value, int width, int height,
                    CImageManager* images, CSkin* skin, int stripSize = 5);
    // Sized from the element's image.
    GuiTexturePanel(const char* elementName, CImageManager* images, CSkin* skin);
    GuiTexturePanel(CImageManager* images, CSkin* skin, int width, int height);
    GuiTexturePanel(const GuiTexturePanel& other);
    ~GuiTexturePanel() override;

    void paint(juce::Graphics& g) override;
    void SetSize(int width, int height) override;

    void SetSolidColour(COLORREF colour);
    bool SetSkinElement(const char* elementName, int rotation = 0, bool force = false);
    bool SetSkinElementRecord(const TSkinElement& element, int rotation = 0);
    void SetStretchToFit(bool follow);

    const TSkinElement& GetElement() const { return m_element; }
    TSkinElement& GetElement() { return m_element; }
    const char* GetElementName() const { return m_elementName; }
    juce::Drawable* GetImage() const { return m_image; }
    juce::Drawable* GetTiledImage() const { return m_tiledImage; }
    const juce::AffineTransform& GetTilingTransform() const { return m_tilingTransform; }
    int GetRotation() const { return m_rotation; }

    // Set directly by derived and owning classes.
    bool m_paintingEnabled = true;
    bool m_drawStretched = false;
    int m_gradientOrientation = 0;
    int m_stripSize = 5;
    COLORREF m_constructionColour = 0;
    int m_constructionValue = 0;

protected:
    CImageManager* m_images = nullptr;
    CSkin* m_skin = nullptr;

private:
    // Reads the element and takes solid colours and tiled images; false without one.
    bool ReadElement(const char* elementName, int& kind);
    void TakeSharedImage();
    bool Reload(int rotation);
    void ReleaseImage();
    void ReleaseTiledImage(juce::Drawable* image, bool owned);
    void SetOwnImage(const juce::Image& image);

    TSkinElement m_element;
    juce::Drawable* m_image = nullptr;
    juce::DrawableImage* m_drawableImage = nullptr;
    juce::AffineTransform m_tilingTransform;
    juce::String m_imageName;
    bool m_ownsImage = false;
    bool m_fixedImage = false;
    juce::Drawable* m_tiledImage = nullptr;
    juce::String m_tiledImageName;
    bool m_ownsTiledImage = false;
    bool m_followSize = true;
    int m_rotation = 0;
    char m_elementName[128] = {};
};

// Zones of the resizable texture.
enum TTextureZone : int
{
    kZoneBody = 0,
    kZoneLeft = 1,
    kZoneRight = 2,
    kZoneTop = 3,
    kZoneBottom = 4,
    kZoneTopLeft = 5,
    kZoneTopRight = 6,
    kZoneBottomLeft = 7,
    kZoneBottomRight = 8,
    kZoneNone = 10,
};

class CResizableGuiTexture;

// Data of kTextureDrag and kTextureDoubleClick.
struct TTextureDragRecord
{
    int offsetX;
    int offsetY;
    int zone;
    KYRGuiObject* pressParent;
    int pressX;
    int pressY;
    int pressWidth;
    int pressHeight;
    int phase; // 0 pressed, 1 dragging, 2 released
    void* userData;
    bool moved;
    POINT pressPoint;
    CResizableGuiTexture* texture;
    int keyFlags; // MK_ flags
};

// Data of kTextureRightClick.
struct TTextureRightClickRecord
{
    int id;
    POINT point;
    void* userData;
    bool handled;
};

class CResizableGuiTexture : public GuiTexturePanel, public Observable
{
public:
    CResizableGuiTexture(const char* elementName, juce::Colour colour, int value, int width, int height,
                         CImageManager* images, CSkin* skin, int stripSize = 5);
    CResizableGuiTexture(const char* elementName, CImageManager* images, CSkin* skin);

    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;

    void SetZoneCursor(int zone, HCURSOR cursor);
    int ZoneAt(int x, int y) const;
    int GetCurrentZone() const { return m_zone; }
    bool IsDragging() const { return m_dragging; }

    int m_id = 0;
    KYRGuiObject* m_scrollReference = nullptr;
    bool m_addScrollOffsets = true;
    bool m_cornerZones = false;
    bool m_zoneBody = false;
    bool m_zoneLeft = false;
    bool m_zoneRight = false;
    bool m_zoneTop = false;
    bool m_zoneBottom = false;
    bool m_zoneTopLeft = false;
    bool m_zoneTopRight = false;
    bool m_zoneBottomLeft = false;
    bool m_zoneBottomRight = false;
    void* m_userData = nullptr;
    int m_grabSize = 6;
    bool m_reportHover = false;
    // Set and cleared by the owner while it drags the texture around.
    bool m_beingDragged = false;

private:
    POINT ReferencePoint(POINT point) const;
    void CapturePressGeometry(POINT point);
    void SendDrag(int message, int phase, int offsetX, int offsetY, int keyFlags);
    HCURSOR CursorForZone(int zone) const;

    POINT m_lastPoint{0, 0};
    POINT m_pressPoint{0, 0};
    juce::Point<int> m_pressScreen;
    bool m_moved = false;
    int m_zone = kZoneNone;
    KYRGuiObject* m_pressParent = nullptr;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_pressWidth = 0;
    int m_pressHeight = 0;
    HCURSOR m_zoneCursors[9] = {};
    bool m_dragging = false;
};

// What the owner of a client-area texture offers for the mouse events the
// texture does not take (a dialog implements it).
class CClientAreaOwner
{
public:
    virtual ~CClientAreaOwner() = default;
    virtual bool OnClientAreaMouse(int code, POINT point, int keyFlags) { return false; }
};

class CClientAreaTexture : public CResizableGuiTexture
{
public:
    CClientAreaTexture(const char* elementName, CImageManager* images, CSkin* skin, CClientAreaOwner* owner);
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    CClientAreaOwner* GetOwnerDialog() const { return m_ownerDialog; }

private:
    CClientAreaOwner* m_ownerDialog;
};
