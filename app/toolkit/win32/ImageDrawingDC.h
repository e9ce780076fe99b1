// Window-layer device contexts over the pixels of a picture, so that GDI calls
// draw straight into a CImage (24 or 32 bits per pixel).
#pragma once

#include "platform/win32/wingdi.h"

class CImage;

// A window-layer bitmap over the picture's pixel memory; null for pictures that
// are not valid or not of 24 or 32 bits. Delete it before the picture changes.
HBITMAP CreateBitmapOverPicture(CImage& picture);

// Draws the whole picture with its top-left corner at (x, y): 32-bit pictures
// blended by their per-pixel opacity, pictures with a transparent colour
// without that colour (when useTransparency is set), others copied.
bool DrawPictureOn(HDC dc, CImage& picture, int x, int y, bool useTransparency);

class ImageDrawingDC
{
public:
    explicit ImageDrawingDC(CImage& picture);
    ~ImageDrawingDC();
    ImageDrawingDC(const ImageDrawingDC&) = delete;
    ImageDrawingDC& operator=(const ImageDrawingDC&) = delete;

    HDC Get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
};
