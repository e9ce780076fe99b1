// Bitmaps, cursors, icons and strings from module resources (or files), the
// standard cursors and icons, and icon drawing. Every resource blob is read
// with bounds checks; a malformed one fails with ERROR_INVALID_DATA.
#include "GdiInternal.h"
#include "WindowInternal.h"

#include "platform/lasterror.h"
#include "platform/paths.h"
#include "platform/picturesides.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace pv::win32
{
namespace
{
std::mutex gCursorMutex;
std::unordered_map<std::uintptr_t, std::shared_ptr<CursorObject>> gCursors;
std::uintptr_t gNextCursor = 0x100;
std::map<std::tuple<HINSTANCE, std::string, UINT>, HANDLE> gShared;

WORD Rd16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD Rd32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

std::string NameKey(LPCSTR name)
{
    if (name == nullptr)
        return {};
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
    return name;
}

// A packed DIB (header, colours, bits) inside [data, data + size). The header
// and colours are copied into infoCopy (resource data need not be aligned for
// them); a DIB with no bytes after them has no pixels and is refused.
bool ReadPackedDib(const BYTE* data, size_t size, BITMAPINFOHEADER& header, std::vector<BYTE>& infoCopy,
                   const BITMAPINFO*& info, const BYTE*& bits, size_t& bitsSize)
{
    if (data == nullptr || size < sizeof(BITMAPINFOHEADER))
        return false;
    std::memcpy(&header, data, sizeof header);
    const size_t infoSize = PackedDibInfoSize(data, size);
    if (header.biSize < sizeof(BITMAPINFOHEADER) || infoSize == 0 || infoSize >= size)
        return false;
    infoCopy.assign(data, data + infoSize);
    info = reinterpret_cast<const BITMAPINFO*>(infoCopy.data());
    bits = data + infoSize;
    bitsSize = size - infoSize;
    return true;
}

juce::Image StandardIcon(int id)
{
    juce::Image img(juce::Image::ARGB, 32, 32, true, juce::SoftwareImageType());
    juce::Graphics g(img);
    const juce::Rectangle<float> r(2.0f, 2.0f, 28.0f, 28.0f);
    g.setFont(juce::Font(22.0f, juce::Font::bold));
    switch (id)
    {
    case 32515: // warning
    {
        juce::Path tri;
        tri.addTriangle(16.0f, 2.0f, 30.0f, 29.0f, 2.0f, 29.0f);
        g.setColour(juce::Colour(0xFFFFCC00));
        g.fillPath(tri);
        g.setColour(juce::Colour(0xFF7A5C00));
        g.strokePath(tri, juce::PathStrokeType(1.0f));
        g.setColour(juce::Colours::black);
        g.drawText("!", juce::Rectangle<int>(0, 8, 32, 22), juce::Justification::centred);
        break;
    }
    case 32513: // error
        g.setColour(juce::Colour(0xFFE81123));
        g.fillEllipse(r);
        g.setColour(juce::Colours::white);
        g.drawLine(11, 11, 21, 21, 3.0f);
        g.drawLine(21, 11, 11, 21, 3.0f);
        break;
    case 32514: // question
    case 32516: // information
        g.setColour(juce::Colour(0xFF0063B1));
        g.fillEllipse(r);
        g.setColour(juce::Colours::white);
        g.drawText(id == 32514 ? "?" : "i", juce::Rectangle<int>(0, 0, 32, 32), juce::Justification::centred);
        break;
    default: // application
        g.setColour(juce::Colours::white);
        g.fillRect(3, 5, 26, 22);
        g.setColour(juce::Colour(0xFF0078D7));
        g.fillRect(3, 5, 26, 5);
        g.setColour(juce::Colours::darkgrey);
        g.drawRect(3, 5, 26, 22, 1);
        break;
    }
    return img;
}

juce::MouseCursor NoEntryCursor()
{
    juce::Image img(juce::Image::ARGB, 32, 32, true, juce::SoftwareImageType());
    juce::Graphics g(img);
    g.setColour(juce::Colours::white);
    g.drawEllipse(4.0f, 4.0f, 24.0f, 24.0f, 5.0f);
    g.setColour(juce::Colour(0xFFD00000));
    g.drawEllipse(4.0f, 4.0f, 24.0f, 24.0f, 3.0f);
    g.drawLine(8.5f, 8.5f, 23.5f, 23.5f, 3.0f);
    return juce::MouseCursor(img, 16, 16);
}

HCURSOR StandardCursor(int id)
{
    static std::map<int, HCURSOR> made;
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    auto it = made.find(id);
    if (it != made.end())
        return it->second;
    auto c = std::make_shared<CursorObject>();
    c->standard = id;
    c->shared = true;
    using MC = juce::MouseCursor;
    switch (id)
    {
    case 32513: c->cursor = MC::IBeamCursor; break;
    case 32514:
    case 32650: c->cursor = MC::WaitCursor; break;
    case 32515: c->cursor = MC::CrosshairCursor; break;
    case 32642: c->cursor = MC::TopLeftCornerResizeCursor; break;
    case 32643: c->cursor = MC::TopRightCornerResizeCursor; break;
    case 32644: c->cursor = MC::LeftRightResizeCursor; break;
    case 32645: c->cursor = MC::UpDownResizeCursor; break;
    case 32646: c->cursor = MC::UpDownLeftRightResizeCursor; break;
    case 32648: c->cursor = NoEntryCursor(); break;
    case 32649: c->cursor = MC::PointingHandCursor; break;
    default: c->cursor = MC::NormalCursor; break;
    }
    HCURSOR h = AddCursor(c);
    made[id] = h;
    return h;
}

HICON StandardIconHandle(int id)
{
    static std::map<int, HICON> made;
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    auto it = made.find(id);
    if (it != made.end())
        return it->second;
    auto c = std::make_shared<CursorObject>();
    c->standard = id;
    c->shared = true;
    c->image = StandardIcon(id);
    c->cursor = juce::MouseCursor(c->image, 16, 16);
    HICON h = AddCursor(c);
    made[id] = h;
    return h;
}

// The largest icon or cursor image read, either kind.
constexpr int kMaxIconSide = 512;

// One icon or cursor image (DIB with its AND mask, or PNG) to ARGB.
bool DecodeIconImage(const BYTE* data, size_t size, juce::Image& out)
{
    if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0)
    {
        // The header's sides are checked before the decoder allocates anything for them.
        std::uint32_t pngWidth = 0, pngHeight = 0;
        constexpr auto side = static_cast<std::uint32_t>(kMaxIconSide);
        if (!pv::ReadPictureSides(data, size, pngWidth, pngHeight) ||
            !pv::PictureSidesWithin(pngWidth, pngHeight, side, std::uint64_t(side) * side))
            return false;
        out = juce::ImageFileFormat::loadFrom(data, size);
        return out.isValid() && out.getWidth() <= kMaxIconSide && out.getHeight() <= kMaxIconSide;
    }
    BITMAPINFOHEADER h{};
    std::vector<BYTE> infoCopy;
    const BITMAPINFO* info = nullptr;
    const BYTE* bits = nullptr;
    size_t bitsSize = 0;
    if (!ReadPackedDib(data, size, h, infoCopy, info, bits, bitsSize))
        return false;
    if (h.biHeight <= 0 || (h.biHeight & 1))
        return false;
    const int width = h.biWidth;
    const int height = h.biHeight / 2;
    if (width <= 0 || width > kMaxIconSide || height <= 0 || height > kMaxIconSide)
        return false;
    // The colour part has half the stored height.
    std::vector<BYTE> header(data, data + (bits - data));
    BITMAPINFOHEADER xh = h;
    xh.biHeight = height;
    std::memcpy(header.data(), &xh, sizeof xh);
    const size_t xorStride = ((static_cast<size_t>(width) * h.biBitCount + 31) / 32) * 4;
    const size_t andStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
    const size_t xorBytes = xorStride * static_cast<size_t>(height);
    if (xorBytes > bitsSize)
        return false;
    const bool hasMask = xorBytes + andStride * static_cast<size_t>(height) <= bitsSize;
    juce::Image colour;
    int bpp = 0;
    if (!DecodeDib(reinterpret_cast<const BITMAPINFO*>(header.data()), bits, xorBytes, colour, &bpp, nullptr))
        return false;
    out = juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    bool anyAlpha = false;
    if (bpp == 32)
    {
        juce::Image::BitmapData c(colour, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < height && !anyAlpha; ++y)
            for (int x = 0; x < width; ++x)
                if (GetImagePixel(c, x, y) >> 24)
                {
                    anyAlpha = true;
                    break;
                }
    }
    juce::Image::BitmapData c(colour, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData o(out, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const BYTE* maskRow = hasMask ? bits + xorBytes + andStride * static_cast<size_t>(height - 1 - y) : nullptr;
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t v = GetImagePixel(c, x, y);
            const bool transparent = maskRow && ((maskRow[x >> 3] >> (7 - (x & 7))) & 1);
            juce::PixelARGB px;
            if (anyAlpha)
                px = juce::PixelARGB(static_cast<juce::uint8>(v >> 24), static_cast<juce::uint8>(v >> 16),
                                     static_cast<juce::uint8>(v >> 8), static_cast<juce::uint8>(v));
            else if (transparent)
            {
                // Mask 1 with colour: the screen would be inverted there; show it dark.
                px = (v & 0xFFFFFF) ? juce::PixelARGB(160, 0, 0, 0) : juce::PixelARGB(0, 0, 0, 0);
            }
            else
                px = juce::PixelARGB(255, static_cast<juce::uint8>(v >> 16), static_cast<juce::uint8>(v >> 8),
                                     static_cast<juce::uint8>(v));
            px.premultiply();
            reinterpret_cast<juce::PixelARGB*>(o.getPixelPointer(x, y))->set(px);
        }
    }
    return true;
}

// The best entry of a cursor or icon group for the wanted size.
bool PickGroupEntry(const BYTE* data, size_t size, bool cursor, int wantW, WORD& id)
{
    if (data == nullptr || size < 6)
        return false;
    const WORD type = Rd16(data + 2);
    const WORD count = Rd16(data + 4);
    if (type != (cursor ? 2 : 1) || count == 0 || 6 + static_cast<size_t>(count) * 14 > size)
        return false;
    int bestScore = 1 << 30;
    for (WORD i = 0; i < count; ++i)
    {
        const BYTE* e = data + 6 + i * 14;
        const int width = cursor ? Rd16(e) : (e[0] == 0 ? 256 : e[0]);
        const int score = std::abs(width - wantW) * 64 - (cursor ? 0 : Rd16(e + 6));
        if (score < bestScore)
        {
            bestScore = score;
            id = Rd16(e + 12);
        }
    }
    return true;
}

HANDLE LoadCursorOrIcon(HINSTANCE instance, LPCSTR name, bool cursor, int wantW)
{
    if (instance == nullptr && IS_INTRESOURCE(name))
    {
        const int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
        return cursor ? StandardCursor(id) : StandardIconHandle(id);
    }
    const auto group = pv::LoadResourceBytes(instance, name, cursor ? RT_GROUP_CURSOR : RT_GROUP_ICON);
    if (group.data == nullptr)
        return nullptr;
    WORD entry = 0;
    if (!PickGroupEntry(group.data, group.size, cursor, wantW, entry))
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const auto image = pv::LoadResourceBytes(instance, MAKEINTRESOURCEA(entry), cursor ? RT_CURSOR : RT_ICON);
    if (image.data == nullptr)
        return nullptr;
    auto c = std::make_shared<CursorObject>();
    int hotX = 0, hotY = 0;
    const BYTE* dib = image.data;
    size_t dibSize = image.size;
    if (cursor)
    {
        if (image.size < 4)
        {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
        hotX = Rd16(image.data);
        hotY = Rd16(image.data + 2);
        dib += 4;
        dibSize -= 4;
    }
    if (!DecodeIconImage(dib, dibSize, c->image))
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    hotX = std::clamp(hotX, 0, c->image.getWidth() - 1);
    hotY = std::clamp(hotY, 0, c->image.getHeight() - 1);
    c->cursor = juce::MouseCursor(c->image, hotX, hotY);
    c->standard = -1;
    return AddCursor(c);
}

// A .cur or .ico file.
HANDLE LoadCursorOrIconFile(const std::string& path, bool cursor)
{
    std::ifstream in(pv::ToNativePath(path), std::ios::binary);
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 6 + 16 || Rd16(bytes.data() + 2) != (cursor ? 2 : 1) || Rd16(bytes.data() + 4) == 0)
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const BYTE* e = bytes.data() + 6;
    const DWORD length = Rd32(e + 8), offset = Rd32(e + 12);
    if (offset > bytes.size() || length > bytes.size() - offset)
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto c = std::make_shared<CursorObject>();
    if (!DecodeIconImage(bytes.data() + offset, length, c->image))
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const int hotX = cursor ? std::clamp<int>(Rd16(e + 4), 0, c->image.getWidth() - 1) : c->image.getWidth() / 2;
    const int hotY = cursor ? std::clamp<int>(Rd16(e + 6), 0, c->image.getHeight() - 1) : c->image.getHeight() / 2;
    c->cursor = juce::MouseCursor(c->image, hotX, hotY);
    return AddCursor(c);
}

HBITMAP BitmapFromPackedDib(const BYTE* data, size_t size, UINT flags, int width, int height)
{
    // DIB sections at their own size take every stored layout (run-length and core ones too).
    if ((flags & LR_CREATEDIBSECTION) && width <= 0 && height <= 0)
        return CreateDIBSectionFromPackedDib(data, size);
    BITMAPINFOHEADER h{};
    std::vector<BYTE> infoCopy;
    const BITMAPINFO* info = nullptr;
    const BYTE* bits = nullptr;
    size_t bitsSize = 0;
    juce::Image decoded;
    int bpp = 0;
    if (!ReadPackedDib(data, size, h, infoCopy, info, bits, bitsSize) || !DecodeDib(info, bits, bitsSize, decoded, &bpp, nullptr))
    {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    HBITMAP result = nullptr;
    const bool scale = (width > 0 && width != h.biWidth) || (height > 0 && height != std::abs(h.biHeight));
    if ((flags & LR_CREATEDIBSECTION) && !scale)
    {
        const size_t stride = ((static_cast<size_t>(h.biWidth) * bpp + 31) / 32) * 4;
        result = CreateDibSectionInternal(info, nullptr, bits, std::min(bitsSize, stride * std::abs(h.biHeight)));
    }
    else
    {
        juce::Image img = decoded;
        if (scale)
            img = decoded.rescaled(width > 0 ? width : decoded.getWidth(), height > 0 ? height : decoded.getHeight(),
                                   juce::Graphics::lowResamplingQuality);
        if (bpp == 1 && !(flags & LR_CREATEDIBSECTION))
        {
            result = CreateBitmap(img.getWidth(), img.getHeight(), 1, 1, nullptr);
            if (auto b = FindBitmap(result))
                b->image = img.convertedToFormat(juce::Image::RGB);
        }
        else
            result = BitmapFromImage(img, bpp == 32 ? 32 : 24);
    }
    return result;
}
}

std::shared_ptr<CursorObject> FindCursor(HCURSOR cursor)
{
    std::lock_guard<std::mutex> lock(gCursorMutex);
    auto it = gCursors.find(reinterpret_cast<std::uintptr_t>(cursor));
    return it == gCursors.end() ? nullptr : it->second;
}

HCURSOR AddCursor(std::shared_ptr<CursorObject> cursor)
{
    std::lock_guard<std::mutex> lock(gCursorMutex);
    const std::uintptr_t value = (gNextCursor++) * 16 + 12;
    gCursors[value] = std::move(cursor);
    return reinterpret_cast<HCURSOR>(value);
}
}

using namespace pv::win32;

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    return static_cast<HCURSOR>(LoadCursorOrIcon(instance, name, true, 32));
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    return static_cast<HICON>(LoadCursorOrIcon(instance, name, false, 32));
}

BOOL DestroyCursor(HCURSOR cursor)
{
    auto c = FindCursor(cursor);
    if (!c)
        return FALSE;
    if (c->shared)
        return TRUE;
    std::lock_guard<std::mutex> lock(gCursorMutex);
    gCursors.erase(reinterpret_cast<std::uintptr_t>(cursor));
    return TRUE;
}

BOOL DestroyIcon(HICON icon)
{
    return DestroyCursor(icon);
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags)
{
    if (name == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto key = std::make_tuple(instance, NameKey(name), type);
    if (flags & LR_SHARED)
    {
        std::lock_guard<std::mutex> lock(gCursorMutex);
        auto it = gShared.find(key);
        if (it != gShared.end())
            return it->second;
    }
    HANDLE result = nullptr;
    if (flags & LR_LOADFROMFILE)
    {
        if (IS_INTRESOURCE(name))
            return nullptr;
        if (type == IMAGE_BITMAP)
        {
            std::ifstream in(pv::ToNativePath(name), std::ios::binary);
            std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (bytes.size() < sizeof(BITMAPFILEHEADER) || bytes[0] != 'B' || bytes[1] != 'M')
            {
                SetLastError(ERROR_INVALID_DATA);
                return nullptr;
            }
            // The bits start at the file header's offset when it is plausible, else right after the colours.
            const size_t fileHeader = sizeof(BITMAPFILEHEADER);
            const BYTE* packed = bytes.data() + fileHeader;
            const size_t packedSize = bytes.size() - fileHeader;
            const size_t infoSize = PackedDibInfoSize(packed, packedSize);
            DWORD offBits = 0;
            std::memcpy(&offBits, bytes.data() + 10, sizeof offBits);
            if (infoSize != 0 && infoSize <= packedSize && offBits >= fileHeader + infoSize && offBits < bytes.size()
                && offBits != fileHeader + infoSize)
            {
                std::vector<BYTE> repacked(infoSize + (bytes.size() - offBits));
                std::memcpy(repacked.data(), packed, infoSize);
                std::memcpy(repacked.data() + infoSize, bytes.data() + offBits, bytes.size() - offBits);
                result = BitmapFromPackedDib(repacked.data(), repacked.size(), flags, width, height);
            }
            else
                result = BitmapFromPackedDib(packed, packedSize, flags, width, height);
        }
        else
            result = LoadCursorOrIconFile(name, type == IMAGE_CURSOR);
    }
    else if (type == IMAGE_BITMAP)
    {
        const auto r = pv::LoadResourceBytes(instance, name, RT_BITMAP);
        if (r.data == nullptr)
            return nullptr;
        result = BitmapFromPackedDib(r.data, r.size, flags, width, height);
    }
    else if (type == IMAGE_CURSOR || type == IMAGE_ICON)
    {
        const int want = width > 0 ? width : ((flags & LR_DEFAULTSIZE) || type == IMAGE_CURSOR ? 32 : 32);
        result = LoadCursorOrIcon(instance, name, type == IMAGE_CURSOR, want);
        if (auto c = FindCursor(static_cast<HCURSOR>(result)); c && (flags & LR_SHARED))
            c->shared = true;
    }
    if (result && (flags & LR_SHARED))
    {
        std::lock_guard<std::mutex> lock(gCursorMutex);
        gShared[key] = result;
    }
    return result;
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name)
{
    return static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, 0));
}

namespace
{
// The UTF-16 text of string id in a module's string table ("" when absent).
bool LoadStringUnits(HINSTANCE instance, UINT id, std::u16string& out)
{
    const auto block = pv::LoadResourceBytes(instance, MAKEINTRESOURCEA(static_cast<WORD>((id >> 4) + 1)), RT_STRING);
    if (block.data == nullptr)
        return false;
    size_t pos = 0;
    for (UINT i = 0; i <= (id & 15); ++i)
    {
        if (pos + 2 > block.size)
        {
            SetLastError(ERROR_INVALID_DATA);
            return false;
        }
        const WORD len = Rd16(block.data + pos);
        pos += 2;
        if (pos + static_cast<size_t>(len) * 2 > block.size)
        {
            SetLastError(ERROR_INVALID_DATA);
            return false;
        }
        if (i == (id & 15))
        {
            out.clear();
            for (WORD k = 0; k < len; ++k)
                out.push_back(static_cast<char16_t>(Rd16(block.data + pos + k * 2)));
            return len > 0;
        }
        pos += static_cast<size_t>(len) * 2;
    }
    return false;
}
}

int LoadStringA(HINSTANCE instance, UINT id, LPSTR out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    out[0] = 0;
    std::u16string units;
    if (!LoadStringUnits(instance, id, units))
        return 0;
    pv::CopyBounded(out, static_cast<size_t>(size), pv::Utf16ToUtf8(units));
    return static_cast<int>(std::strlen(out));
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    out[0] = 0;
    std::u16string units;
    if (!LoadStringUnits(instance, id, units))
        return 0;
    const std::wstring wide = pv::Utf16ToWide(units);
    const size_t n = std::min(wide.size(), static_cast<size_t>(size) - 1);
    std::copy_n(wide.begin(), n, out);
    out[n] = 0;
    return static_cast<int>(n);
}

BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT, HBRUSH, UINT)
{
    auto c = FindCursor(icon);
    auto d = FindDC(dc);
    if (!c || !d)
        return FALSE;
    juce::Image img = c->image;
    if (!img.isValid())
        img = StandardIcon(32512);
    DCGraphics g(*d);
    if (!g.valid())
        return TRUE;
    const int w = width > 0 ? width : img.getWidth();
    const int h = height > 0 ? height : img.getHeight();
    g.graphics->drawImage(img, x, y, w, h, 0, 0, img.getWidth(), img.getHeight());
    g.markDirty({x, y, w, h});
    return TRUE;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon)
{
    return DrawIconEx(dc, x, y, icon, 0, 0, 0, nullptr, 0);
}
