#include "TOffscreenDC.h"

#include "ImageDrawingDC.h"

#include "imagetools/CImage.h"

TOffscreenDC::~TOffscreenDC()
{
    Free();
}

void TOffscreenDC::FreeContext()
{
    if (m_dc)
    {
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
    }
    m_dc = nullptr;
    m_previous = nullptr;
    if (m_bitmap)
        DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    if (m_pictureView)
        DeleteObject(m_pictureView);
    m_pictureView = nullptr;
}

void TOffscreenDC::Free()
{
    FreeContext();
    delete m_picture;
    m_picture = nullptr;
}

bool TOffscreenDC::Create(HWND window, int width, int height, bool usePicture, int bitsPerPixel)
{
    FreeContext();
    if (m_picture && (m_picture->Width() != width || m_picture->Height() != height))
        m_picture->DeleteImageBuffers();
    if (!usePicture)
    {
        delete m_picture;
        m_picture = nullptr;
    }
    if (window == nullptr || width <= 0 || height <= 0)
        return false;

    HDC windowDC = GetDC(window);
    m_dc = CreateCompatibleDC(windowDC);
    if (m_dc == nullptr)
    {
        ReleaseDC(window, windowDC);
        return false;
    }
    HGDIOBJ selected = nullptr;
    if (usePicture)
    {
        if (m_picture == nullptr)
            m_picture = new CImage();
        if (!m_picture->IsValid() || m_picture->Width() != width || m_picture->Height() != height ||
            m_picture->BitsPerPixel() != bitsPerPixel)
            m_picture->SetSize(width, height, bitsPerPixel, false);
        m_pictureView = CreateBitmapOverPicture(*m_picture);
        selected = m_pictureView;
    }
    else
    {
        m_bitmap = CreateCompatibleBitmap(windowDC, width, height);
        selected = m_bitmap;
    }
    if (selected == nullptr)
    {
        ReleaseDC(window, windowDC);
        FreeContext();
        return false;
    }
    m_previous = SelectObject(m_dc, selected);
    SetMapMode(m_dc, GetMapMode(windowDC));
    SelectObject(m_dc, GetStockObject(WHITE_BRUSH));
    SelectObject(windowDC, GetStockObject(WHITE_BRUSH));
    ReleaseDC(window, windowDC);
    return true;
}
