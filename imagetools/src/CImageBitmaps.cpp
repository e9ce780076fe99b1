// Pictures from outside the file readers: bitmap handles of the window
// layer, bitmap resources, blocks of pixels in memory, the
// pixels of the program's windows; and the picture prepared as wallpaper.
// The system clipboard, the whole screen and the desktop wallpaper are not
// reachable here: those calls fail and log why.
#include "imagetools/CImage.h"

#include "ImageLog.h"
#include "PixelArea.h"
#include "platform/win32/dib.h"
#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"
#include "platform/folders.h"
#include "platform/resources.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// What a window shows, taken from its component: 24-bit rows, top row first,
// blue-green-red, width x 3 bytes each (the client area alone when asked).
bool SnapshotWindowRows(HWND window, bool clientOnly, int& width, int& height, std::vector<std::uint8_t>& rows)
{
    if (!::IsWindow(window))
        return false;
    RECT outer{}, client{};
    if (!::GetWindowRect(window, &outer) || !::GetClientRect(window, &client))
        return false;
    const juce::Image snap = pv::win32::SnapshotWindow(window);
    if (!snap.isValid())
        return false;
    // The window's component shows the whole window; the client area lies at its offset.
    int x0 = 0, y0 = 0;
    width = outer.right - outer.left;
    height = outer.bottom - outer.top;
    if (clientOnly)
    {
        POINT origin{0, 0};
        ::ClientToScreen(window, &origin);
        x0 = origin.x - outer.left;
        y0 = origin.y - outer.top;
        width = client.right;
        height = client.bottom;
    }
    if (width <= 0 || height <= 0)
        return false;
    rows.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
    const juce::Image::BitmapData data(snap, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const int sx = x0 + x, sy = y0 + y;
            if (sx < 0 || sy < 0 || sx >= data.width || sy >= data.height)
                continue;
            const juce::Colour c = data.getPixelColour(sx, sy);
            std::uint8_t* d = &rows[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            d[0] = c.getBlue();
            d[1] = c.getGreen();
            d[2] = c.getRed();
        }
    return true;
}
}

bool CImage::LoadFromHandle(HBITMAP bitmap)
{
    ScopedLock lock(*this);
    SetSize(0, 0, 0, true);
    if (!bitmap)
        return false;
    std::vector<unsigned char> block(CImageBuffer::kHeaderBlockSize, 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    if (::GetObjectType(bitmap) != OBJ_BITMAP)
        return false;
    HDC screen = ::GetDC(nullptr);
    struct ScreenRelease
    {
        HDC dc;
        ~ScreenRelease() { ::ReleaseDC(nullptr, dc); }
    } release{screen};
    if (!::GetDIBits(screen, bitmap, 0, 0, nullptr, info, ::DIB_RGB_COLORS))
        return false;
    const int depth = info->bmiHeader.biBitCount;
    if (depth != 24 && depth != 32)
        return false;
    const LONG width = info->bmiHeader.biWidth;
    const LONG rows = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    m_originalDepth = static_cast<unsigned>(depth);
    if (!SetSize(width, rows, depth, true))
        return false;
    const int copied = ::GetDIBits(screen, bitmap, 0, static_cast<UINT>(rows), m_buffer.Buffer(), m_buffer.BMI(),
                                   ::DIB_RGB_COLORS);
    m_buffer.SetVariablesFromBMI();
    RefreshValidity();
    OnImageModified();
    return copied > 0;
}

bool CImage::LoadFromResource(unsigned int id, HINSTANCE module)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(static_cast<WORD>(id & 0xFFFF)), RT_BITMAP);
    if (!found)
        return false;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    const DWORD size = SizeofResource(module, found);
    if (!bytes || size == 0)
        return false;
    // A bitmap resource is a packed DIB: header, colours, rows.
    HBITMAP bitmap = pv::win32::CreateDIBSectionFromPackedDib(bytes, size);
    if (!bitmap)
        return false;
    const bool ok = LoadFromHandle(bitmap);
    ::DeleteObject(bitmap);
    return ok;
}

bool CImage::LoadFromBuffer(const unsigned char* pixels, int width, int height, int sourceBytesPerPixel,
                            int sourceRowBytes, int targetBytesPerPixel)
{
    ScopedLock lock(*this);
    if (!pixels || width <= 0 || height <= 0 || sourceBytesPerPixel < 2 || sourceBytesPerPixel > 4 ||
        static_cast<long long>(sourceRowBytes) < static_cast<long long>(width) * sourceBytesPerPixel)
        return false;
    if (targetBytesPerPixel < 0)
        targetBytesPerPixel = sourceBytesPerPixel;
    SetSize(width, height, targetBytesPerPixel * 8, true);
    if (!IsValid())
        return false;
    const int tb = targetBytesPerPixel, sb = sourceBytesPerPixel;
    const unsigned rowBytes = m_buffer.WidthBytes();
    // The source is laid out like a bottom-up DIB: its first row is the picture's bottom row.
    if (sb == tb)
    {
        if (static_cast<unsigned>(sourceRowBytes) == rowBytes)
            std::memcpy(m_buffer.Buffer(), pixels, static_cast<size_t>(height) * rowBytes);
        else
        {
            const size_t n = std::min<size_t>({rowBytes, static_cast<size_t>(sourceRowBytes),
                                               static_cast<size_t>(width) * static_cast<size_t>(sb)});
            for (int y = 0; y < height; ++y)
                std::memcpy(imgarea::Row(m_buffer, y), pixels + static_cast<size_t>(y) * sourceRowBytes, n);
        }
        return true;
    }
    if (tb < 3)
        return false;
    for (int y = 0; y < height; ++y)
    {
        const unsigned char* s = pixels + static_cast<size_t>(y) * sourceRowBytes;
        unsigned char* d = imgarea::Row(m_buffer, y);
        for (int x = 0; x < width; ++x, s += sb, d += tb)
        {
            if (sb == 2)
            {
                // 16-bit pixels as 5-6-5, red in the high bits (little-endian words).
                const unsigned v = s[0] | (static_cast<unsigned>(s[1]) << 8);
                d[0] = static_cast<unsigned char>((v & 0x1F) * 255 / 31);
                d[1] = static_cast<unsigned char>(((v >> 5) & 0x3F) * 255 / 63);
                d[2] = static_cast<unsigned char>(((v >> 11) & 0x1F) * 255 / 31);
            }
            else
                std::memcpy(d, s, 3);
        }
    }
    return true;
}

bool CImage::CreateFromClipboard()
{
    ScopedLock lock(*this);
    imglog::LogFmt("CImage::CreateFromClipboard: no bitmap can be taken from the clipboard on this platform "
                   "(it carries text only)");
    return false;
}

bool CImage::GetWindowPixels(HWND window, bool clientOnly)
{
    ScopedLock lock(*this);
    if (!window)
    {
        if (!clientOnly)
            imglog::LogFmt("CImage::GetWindowPixels: the screen's pixels cannot be read on this platform");
        return false;
    }
    int width = 0, height = 0;
    std::vector<std::uint8_t> rows;
    if (!SnapshotWindowRows(window, clientOnly, width, height, rows))
    {
        imglog::LogFmt("CImage::GetWindowPixels: window %p is not a window of this program or shows nothing",
                       static_cast<void*>(window));
        return false;
    }
    SetSize(0, 0, 0, true);
    if (!SetSize(width, height, 24, true))
        return false;
    for (int y = 0; y < height; ++y)
        std::memcpy(imgarea::Row(m_buffer, height - 1 - y), &rows[static_cast<size_t>(y) * width * 3],
                    static_cast<size_t>(width) * 3);
    m_originalDepth = 24;
    RefreshValidity();
    OnImageModified();
    return true;
}

bool CImage::GetWindowClientPixelsSubset(HWND window, RECT area)
{
    ScopedLock lock(*this);
    CImage client;
    if (!client.GetWindowPixels(window, true))
        return false;
    RECT r{};
    if (!::IsWindow(window) || !::GetClientRect(window, &r) || r.right <= 0 || r.bottom <= 0)
        return false;
    RECT clipped{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, r.right - 1),
                 std::min<LONG>(area.bottom, r.bottom - 1)};
    if (clipped.right < clipped.left || clipped.bottom < clipped.top)
        return false;
    SetSize(clipped.right - clipped.left + 1, clipped.bottom - clipped.top + 1, 24, true);
    if (!IsValid())
        return false;
    ClearToColor(255, 255, 255, true);
    CopySection(&client, clipped, 0, 0, 100, true);
    return true;
}

void CImage::SetAsWallpaper(TWallpaperTypes arrangement, const char* folder)
{
    if (arrangement < kWallpaperTiled || arrangement > kWallpaperFit || !FileName())
        return;
    CImage picture;
    const std::string name = FileName();
    if (!picture.Open(name.c_str(), nullptr, true) || !picture.IsValidFull())
        return;
    std::string target = folder && std::strlen(folder) < MAX_PATH ? folder : pv::UserDataFolder();
    if (!target.empty() && target.back() != '/' && target.back() != '\\')
        target += '/';
    target += "wallpaper.bmp";

    HDC screen = ::GetDC(nullptr);
    const int sw = ::GetDeviceCaps(screen, ::HORZRES), sh = ::GetDeviceCaps(screen, ::VERTRES);
    ::ReleaseDC(nullptr, screen);
    auto scale = [&](double w, double h) {
        if (w >= 1 && h >= 1 && w <= 65535 && h <= 65535)
            picture.ScaleInternal(static_cast<unsigned short>(w), static_cast<unsigned short>(h), nullptr,
                                  kScaleAutomatic);
    };
    bool fit = arrangement == kWallpaperFit;
    if (picture.IsVectorImage())
    {
        const int vw = picture.VectorWidth(), vh = picture.VectorHeight();
        if (arrangement == kWallpaperTiledHalfSize)
            picture.UpdateVectorBuffer(vw > 1 && vh > 1 ? vw / 2 : vw, vw > 1 && vh > 1 ? vh / 2 : vh, nullptr);
        else if (arrangement == kWallpaperStretched)
            picture.UpdateVectorBuffer(sw, sh, nullptr);
        else
            picture.UpdateVectorBuffer(vw, vh, nullptr);
        fit = fit || arrangement == kWallpaperCentered;
        // The rendered picture is scaled and cut as pixels from here on.
        picture.SetImageType(kImageTypeBMP);
    }
    else if (arrangement == kWallpaperTiledHalfSize && picture.Width() > 1 && picture.Height() > 1)
        scale(picture.Width() / 2, picture.Height() / 2);
    const double w = picture.Width(), h = picture.Height();
    if (fit && w > 0 && h > 0 && !(w == sw && h == sh))
    {
        const double factor = std::min(sh / h, sw / w);
        scale(static_cast<int>(w * factor), static_cast<int>(h * factor));
    }
    else if (arrangement == kWallpaperFill && w > 0 && h > 0)
    {
        const double factor = std::max(sh / h, sw / w);
        const int W = static_cast<int>(w * factor), H = static_cast<int>(h * factor);
        scale(W, H);
        RECT keep{0, 0, W - 1, H - 1};
        if (W > sw)
        {
            keep.left = (W - sw) / 2;
            keep.right = W - (W - sw) / 2 - 1;
        }
        if (H > sh)
        {
            keep.top = (H - sh) / 2;
            keep.bottom = H - (H - sh) / 2 - 1;
        }
        picture.Crop(keep);
    }
    if (!picture.SaveAsBMPFile(target.c_str()))
    {
        imglog::LogFmt("CImage::SetAsWallpaper: the picture could not be saved as %s", target.c_str());
        return;
    }
    imglog::LogFmt("CImage::SetAsWallpaper: the desktop wallpaper cannot be set on this platform; "
                   "the prepared picture is saved as %s",
                   target.c_str());
}
