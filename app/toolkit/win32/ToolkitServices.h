// Services of the toolkit core and the utility library that the plain Win32
// windows use, kept here until those subsystems provide them: centring and
// window geometry, language texts, number formatting, the dialog and GUI
// fonts, control background brushes, the message-box background element and
// the promotion player. Namespace pvtk keeps them apart from the final ones.
#pragma once

#include "platform/win32/winuser.h"
#include "utilities/CDynArray.h"

#include <cstdint>

class CImage;
struct TGradientLayer;

namespace pvtk
{
// The utility library's window helpers (WindowHelpers.h): the window moved
// (no resize, z-order change or activation) to the centre of the reference
// window (its parent when none), kept on the monitor of the reference's
// centre; with onMonitor, or without any reference, centred over that monitor.
void CenterWindow(HWND window, HWND reference, bool horizontally, bool vertically, bool redraw, bool onMonitor);
// The window's rectangle in its parent's client coordinates; (0, 0, 0, 0)
// when the window or its parent does not exist.
RECT GetWindowCoordsRelativeToParent(HWND window);
// (window width - client width, window height - client height); from
// AdjustWindowRectEx of the styles when the rectangles cannot be read; (0, 0)
// for no window.
SIZE GetWindowFrameSize(HWND window);

// The text of key from the "Strings" section of the current language file
// (the key itself when absent), "\n" -> CR LF, "\t" -> tab. Returns its length.
int LoadGuiString(const char* key, char* buffer, int size);
// Whether the current language file has a text for key.
bool HasGuiString(const char* key);
// The value in decimal with separator between groups of three digits.
void FormatNumberWithSeparators(std::uint64_t value, char* buffer, char separator);
// "\n" (backslash, n) -> CR LF in place.
void ConvertNewlineEscapes(char* text);

// The program's dialog font and GUI font (null when not set; not owned).
HFONT GetDialogFont();
void SetDialogFont(HFONT font);
HFONT GetGuiFont();
void SetGuiFont(HFONT font);

// The WM_CTLCOLORSTATIC brush of a dialog with a background picture: sets a
// transparent background mode; for trackbars, buttons, static controls and
// disabled edit controls the brush cached for the control or, with a valid
// picture, a new pattern brush of the picture's pixels under the control
// (appended to both arrays, which own the brushes). Null otherwise.
HBRUSH GetControlBackgroundBrush(HWND dialog, HDC dc, HWND control, CImage* picture, CDynArray<HWND>& windows,
                                 CDynArray<HBRUSH>& brushes);

// A background element of the skin: gradient layers, a solid colour, a
// picture file or a picture resource.
struct SkinElement
{
    enum Kind : int
    {
        kGradient = 0,
        kSolidColour = 1,
        kPictureFile = 2,
        kPictureResource = 3,
        kPictureFileOther = 4,
        kNone = -1,
    };

    SkinElement() = default;
    SkinElement(const SkinElement& other);
    SkinElement& operator=(const SkinElement& other);
    ~SkinElement();

    // Takes a copy of the layer.
    bool AddLayer(const TGradientLayer& layer);
    void ClearLayers();
    // Fills the picture with the element at the size (needed for gradients and
    // colours; pictures keep their own size when none is given). False when
    // the element is none or its picture cannot be read.
    bool RenderToImage(CImage& picture, const SIZE* size, HINSTANCE module) const;

    int kind = kNone;
    CDynArray<TGradientLayer*> layers{8};
    COLORREF colour = 0;
    char path[260] = {};
    int resourceId = 0;
};

// The program-wide message-box background element.
SkinElement& MessageBoxElement();

// The promotion-script player as the message box drives it: the utility
// library's CPromoScript unless another factory is installed.
class PromoPlayer
{
public:
    virtual ~PromoPlayer() = default;
    virtual void SetWindow(HWND window) = 0;
    virtual void SetSourceFile(const char* path) = 0;
    virtual void SetStartScriptName(const char* name) = 0;
    virtual void Go() = 0;
};
using PromoPlayerFactory = PromoPlayer* (*)();
void SetPromoPlayerFactory(PromoPlayerFactory factory);
PromoPlayer* CreatePromoPlayer();
}
