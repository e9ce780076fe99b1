// An offscreen drawing buffer: a memory device context with either a
// compatible bitmap or a 24- or 32-bit picture behind it.
#pragma once

#include "platform/win32/winuser.h"

class CImage;

class TOffscreenDC
{
public:
    TOffscreenDC() = default;
    ~TOffscreenDC();
    TOffscreenDC(const TOffscreenDC&) = delete;
    TOffscreenDC& operator=(const TOffscreenDC&) = delete;

    // (Re)creates the buffer for the window at width x height: with usePicture
    // a picture of bitsPerPixel, else a bitmap compatible with the window's
    // context. False for a null window or a size of 0.
    bool Create(HWND window, int width, int height, bool usePicture, int bitsPerPixel);
    // Deletes the device context, the bitmap and the picture.
    void Free();
    bool HasBitmap() const { return m_bitmap != nullptr; }

    HDC DC() const { return m_dc; }
    HBITMAP Bitmap() const { return m_bitmap; }
    CImage* Picture() const { return m_picture; }

private:
    void FreeContext();

    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    CImage* m_picture = nullptr;
    // The window layer's view of the picture's pixels while it is selected.
    HBITMAP m_pictureView = nullptr;
    HGDIOBJ m_previous = nullptr;
};
