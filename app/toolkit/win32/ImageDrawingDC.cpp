#include "ImageDrawingDC.h"

#include "imagetools/CImage.h"
#include "platform/win32/juce_bridge.h"

#include <cstring>

HBITMAP CreateBitmapOverPicture(CImage& picture)
{
    if (!picture.IsValid() || (picture.BitsPerPixel() != 24 && picture.BitsPerPixel() != 32))
        return nullptr;
    const BITMAPINFOHEADER* header = picture.BitmapInfoHeader();
    if (header == nullptr || picture.Buffer() == nullptr)
        return nullptr;
    return pv::win32::CreateBitmapOverMemory(*header, picture.Buffer(), static_cast<int>(picture.WidthBytes()));
}

ImageDrawingDC::ImageDrawingDC(CImage& picture)
{
    m_bitmap = CreateBitmapOverPicture(picture);
    if (m_bitmap == nullptr)
        return;
    m_dc = CreateCompatibleDC(nullptr);
    if (m_dc == nullptr)
    {
        DeleteObject(m_bitmap);
        m_bitmap = nullptr;
        return;
    }
    m_previous = SelectObject(m_dc, m_bitmap);
}

ImageDrawingDC::~ImageDrawingDC()
{
    if (m_dc)
    {
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
    }
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

bool DrawPictureOn(HDC dc, CImage& picture, int x, int y, bool useTransparency)
{
    if (dc == nullptr || !picture.IsValid() || picture.BitmapInfo() == nullptr || picture.Buffer() == nullptr)
        return false;
    const int w = picture.Width(), h = picture.Height();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biCompression = BI_RGB;
    const bool alpha = picture.BitsPerPixel() == 32;
    info.bmiHeader.biBitCount = static_cast<WORD>(alpha ? 32 : 24);
    void* bits = nullptr;
    HBITMAP work = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (work == nullptr)
        return false;
    HDC workDC = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(workDC, work);
    bool ok = true;
    if (alpha)
    {
        // Blending takes premultiplied pixels; the picture keeps straight ones.
        auto* out = static_cast<unsigned char*>(bits);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col, out += 4)
            {
                const unsigned long v = picture.GetRGBA(static_cast<unsigned>(col), static_cast<unsigned>(row));
                const unsigned a = (v >> 24) & 0xFF;
                out[0] = static_cast<unsigned char>(((v & 0xFF) * a + 127) / 255);
                out[1] = static_cast<unsigned char>((((v >> 8) & 0xFF) * a + 127) / 255);
                out[2] = static_cast<unsigned char>((((v >> 16) & 0xFF) * a + 127) / 255);
                out[3] = static_cast<unsigned char>(a);
            }
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ok = AlphaBlend(dc, x, y, w, h, workDC, 0, 0, w, h, blend) != FALSE;
    }
    else
    {
        StretchDIBits(workDC, 0, 0, w, h, 0, 0, w, h, picture.Buffer(), picture.BitmapInfo(), DIB_RGB_COLORS, SRCCOPY);
        if (useTransparency && picture.HasSkipColorTransparency())
            ok = TransparentBlt(dc, x, y, w, h, workDC, 0, 0, w, h, picture.TransparentColor()) != FALSE;
        else
            ok = BitBlt(dc, x, y, w, h, workDC, 0, 0, SRCCOPY) != FALSE;
    }
    SelectObject(workDC, old);
    DeleteDC(workDC);
    DeleteObject(work);
    return ok;
}
