// A Win32 dialog from a template with what the plain dialog manager lacks: a
// painted background (picture, gradient or colour) drawn through an offscreen
// buffer with chosen children cut out, static controls on a transparent
// background cut from that picture, texts painted in place of hidden static
// controls, and an anchoring layout that moves and sizes the controls.
#pragma once

#include "TOffscreenDC.h"

#include "imagetools/Gradients.h"
#include "platform/win32/winuser.h"
#include "utilities/CDynArray.h"

#include <cstdint>

class CImage;

// Anchor flags of a layout item, by edge (the first that applies wins).
enum TLayoutAnchor : std::uint32_t
{
    kAnchorTop = 0x1,
    kAnchorTopToRefTop = 0x10,
    kAnchorTopOffset = 0x100,
    kAnchorTopRefTopOffset = 0x1000,
    kAnchorTopRefBottomOffset = 0x40000,
    kAnchorTopToRefBottom = 0x400000,
    kAnchorBottom = 0x2,
    kAnchorBottomToRefBottom = 0x20,
    kAnchorBottomOffset = 0x200,
    kAnchorBottomRefBottomOffset = 0x2000,
    kAnchorBottomRefTopOffset = 0x80000,
    kAnchorBottomToRefTop = 0x800000,
    kAnchorLeft = 0x4,
    kAnchorLeftOffset = 0x400,
    kAnchorLeftToRefLeft = 0x40,
    kAnchorLeftRefLeftOffset = 0x4000,
    kAnchorLeftRefRightOffset = 0x10000,
    kAnchorLeftToRefRight = 0x100000,
    kAnchorRight = 0x8,
    kAnchorRightOffset = 0x800,
    kAnchorRightToRefRight = 0x80,
    kAnchorRightRefRightOffset = 0x8000,
    kAnchorRightRefLeftOffset = 0x20000,
    kAnchorRightToRefLeft = 0x200000,
};
constexpr std::uint32_t kAnchorTopGroup = 0x441111;
constexpr std::uint32_t kAnchorBottomGroup = 0x882222;
constexpr std::uint32_t kAnchorLeftGroup = 0x114444;
constexpr std::uint32_t kAnchorRightGroup = 0x228888;

// Leaves the control alone when it answers true.
using TLayoutSkipCallback = bool (*)(std::int32_t controlId, int clientWidth, int clientHeight, void* user);

struct TLayoutItem
{
    std::int32_t controlId = 0;
    std::uint32_t anchors = 0;
    bool stretchWidth = false;
    bool stretchHeight = false;
    bool visible = true;
    std::int32_t leftOffset = 0;
    std::int32_t topOffset = 0;
    std::int32_t rightOffset = 0;
    std::int32_t bottomOffset = 0;
    std::int32_t leftReference = -1; // indexes into the same layout; out of range: none
    std::int32_t topReference = -1;
    std::int32_t rightReference = -1;
    std::int32_t bottomReference = -1;
    TLayoutSkipCallback skip = nullptr;
    void* skipUser = nullptr;
    // Taken when the dialog opens (client coordinates of the dialog).
    std::int32_t initialLeft = 0;
    std::int32_t initialTop = 0;
    std::int32_t initialRight = 0;
    std::int32_t initialBottom = 0;
};

struct TDialogLayout
{
    CDynArray<TLayoutItem> items{8};
    std::int32_t initialClientWidth = 0;
    std::int32_t initialClientHeight = 0;
};

struct TPaintedText
{
    std::int32_t controlId = 0;
    std::uint32_t format = 0;
    char* text = nullptr;
    bool paint = true;
};

class CBaseDialog
{
public:
    CBaseDialog();
    virtual ~CBaseDialog();
    CBaseDialog(const CBaseDialog&) = delete;
    CBaseDialog& operator=(const CBaseDialog&) = delete;

    // True when the dialog's end code is above 0.
    virtual bool DoModal(HINSTANCE instance, HWND parent, int templateId, const char* picturePath, int scalePicture,
                         bool sizeToPicture);
    // The dialog window, or null.
    virtual HWND DoModeless(HINSTANCE instance, HWND parent, int templateId, const char* picturePath,
                            int scalePicture);
    virtual INT_PTR DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual void PaintBackground(HDC dc, const RECT& rect);
    virtual void LayoutControls(int clientWidth, int clientHeight);
    virtual bool OnSizing(HWND window, int edge, RECT* rect);

    static INT_PTR StaticDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Filling the layouts and painted texts (before the dialog opens).
    int AddLayout();
    bool AddLayoutItem(int layout, const TLayoutItem& item);
    void SetCurrentLayout(int layout) { m_currentLayout = layout; }
    int GetCurrentLayout() const { return m_currentLayout; }
    TDialogLayout* GetLayout(int layout);
    bool AddPaintedText(std::int32_t controlId, std::uint32_t format, const char* text);

    // Background settings.
    void SetBackgroundColour(COLORREF colour);
    // Background kind 1: a gradient picture of the client size from these layers (copied).
    bool AddGradientLayer(const TGradientLayer& layer);
    void SetBackgroundKind(int kind) { m_backgroundKind = kind; }
    void SetClipRectangle(const RECT& rect, bool use);
    void SetCutOuts(bool buttons, bool comboBoxes, bool others);
    void SetCentreOnOpen(bool on) { m_centreOnOpen = on; }
    void SetPaintThroughBuffer(bool on) { m_paintThroughBuffer = on; }
    void SetLayoutSuspended(bool on) { m_layoutSuspended = on; }
    void SetEraseOnPaint(bool on) { m_eraseOnPaint = on; }

    HWND GetWindow() const { return m_dialog; }
    CImage* BackgroundPicture() const { return m_picture; }
    HRGN ClipRegion() const { return m_clipRegion; }
    TOffscreenDC& Buffer() { return m_buffer; }

protected:
    void OnInitDialog(HWND window);
    void BuildClipRegion();
    void PaintThroughBuffer(HDC dc, const RECT& rect);
    void FreeBackground();
    void FreeControlBrushes();
    void FreeGradientLayers();
    HBRUSH BackgroundBrush();

    HWND m_dialog = nullptr;
    HINSTANCE m_instance = nullptr;
    CImage* m_picture = nullptr;
    CDynArray<HBRUSH> m_controlBrushes{10};
    CDynArray<HWND> m_controlWindows{10};
    std::int32_t m_scalePicture = 0;
    std::int32_t m_backgroundKind = 0;
    CDynArray<TGradientLayer*> m_gradientLayers{8};
    COLORREF m_backgroundColour = 0;
    HBRUSH m_backgroundBrush = nullptr;
    bool m_centreOnOpen = true;
    RECT m_clipRect{};
    bool m_useClipRect = false;
    TOffscreenDC m_buffer;
    bool m_cutButtons = false;
    bool m_cutComboBoxes = false;
    bool m_cutOthers = false;
    HRGN m_clipRegion = nullptr;
    CDynArray<TDialogLayout*> m_layouts{8};
    std::int32_t m_currentLayout = -1;
    bool m_paintThroughBuffer = true;
    CDynArray<TPaintedText*> m_paintedTexts{8};
    bool m_layoutSuspended = false;
    bool m_sizeToPicture = false;
    bool m_eraseOnPaint = false;
};
