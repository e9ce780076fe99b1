// Windows metafiles (16-bit WMF, with or without the placeable header): reading
// the data, walking and storing the records, playing them and rendering the
// vector image at a size.
#include "imagetools/CImage.h"

#include "imagetools/CColorTable.h"
#include "platform/win32/winuser.h"
#include "wmf/WmfRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr size_t kHeaderSize = 18;
constexpr size_t kPlaceableSize = 22;

uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const unsigned char* p)
{
    return static_cast<uint32_t>(U16(p)) | (static_cast<uint32_t>(U16(p + 2)) << 16);
}

bool HeaderOk(const unsigned char* h)
{
    return U16(h + 2) == 9 && U16(h + 16) == 0 && U16(h) <= 1;
}
}

bool CImage::LoadWMFFromMemoryBuffer(unsigned char* bytes, int length)
{
    return OpenWindowsMetaFile(nullptr, bytes, length);
}

unsigned char* CImage::ConvertWMFtoEMF(const char* path, int& width, int& height, unsigned char* data, int length)
{
    width = 0;
    height = 0;
    FILE* f = nullptr;
    long long available = 0;
    unsigned char header[kHeaderSize];
    if (path)
    {
        f = std::fopen(path, "rb");
        if (!f)
            return nullptr;
        if (std::fseek(f, 0, SEEK_END) != 0 || (available = std::ftell(f)) < 0 || std::fseek(f, 0, SEEK_SET) != 0 ||
            std::fread(header, 1, kHeaderSize, f) != kHeaderSize)
        {
            std::fclose(f);
            return nullptr;
        }
    }
    else
    {
        if (!data || length < static_cast<int>(kHeaderSize))
            return nullptr;
        available = length;
        std::memcpy(header, data, kHeaderSize);
    }
    size_t start = 0;
    if (!HeaderOk(header))
    {
        unsigned char placeable[kPlaceableSize];
        if (path)
        {
            if (std::fseek(f, 0, SEEK_SET) != 0 || std::fread(placeable, 1, kPlaceableSize, f) != kPlaceableSize ||
                std::fread(header, 1, kHeaderSize, f) != kHeaderSize)
            {
                std::fclose(f);
                return nullptr;
            }
        }
        else
        {
            if (length < static_cast<int>(kPlaceableSize + kHeaderSize))
                return nullptr;
            std::memcpy(placeable, data, kPlaceableSize);
            std::memcpy(header, data + kPlaceableSize, kHeaderSize);
        }
        if (!HeaderOk(header))
        {
            if (f)
                std::fclose(f);
            return nullptr;
        }
        start = kPlaceableSize;
        const int left = static_cast<int16_t>(U16(placeable + 6)), top = static_cast<int16_t>(U16(placeable + 8));
        const int right = static_cast<int16_t>(U16(placeable + 10)), bottom = static_cast<int16_t>(U16(placeable + 12));
        const unsigned unitsPerInch = U16(placeable + 14);
        width = right - left + 1;
        height = bottom - top + 1;
        HDC screen = ::GetDC(nullptr);
        if (screen && unitsPerInch > 0)
        {
            const double ppi = ::GetDeviceCaps(screen, ::HORZRES) /
                               (::GetDeviceCaps(screen, ::HORZSIZE) / 25.4);
            width = static_cast<int>(width * ppi / unitsPerInch);
            height = static_cast<int>(height * ppi / unitsPerInch);
        }
        if (screen)
            ::ReleaseDC(nullptr, screen);
    }
    // A picture without a usable size (none given, or a box turned inside out) is 100 x 100.
    if (width <= 0 || height <= 0)
    {
        width = 100;
        height = 100;
    }
    if (f && std::fseek(f, static_cast<long>(start), SEEK_SET) != 0)
    {
        std::fclose(f);
        return nullptr;
    }
    DeleteVectorBuffers();
    m_pVector = new (std::nothrow) CVectorBuffer();
    if (!m_pVector)
    {
        if (f)
            std::fclose(f);
        return nullptr;
    }
    unsigned long long size = static_cast<unsigned long long>(U32(header + 6)) * 2;
    const unsigned long long after = available > static_cast<long long>(start)
                                         ? static_cast<unsigned long long>(available) - start
                                         : 0;
    bool cut = false;
    if (after < size)
    {
        size = after & ~1ULL;
        cut = true;
    }
    unsigned char* copy = size ? static_cast<unsigned char*>(std::calloc(1, static_cast<size_t>(size))) : nullptr;
    bool ok = copy != nullptr;
    if (ok && f)
        ok = std::fread(copy, 1, static_cast<size_t>(size), f) == size;
    else if (ok)
        std::memcpy(copy, data + start, static_cast<size_t>(size));
    if (f)
        std::fclose(f);
    if (!ok || size < kHeaderSize)
    {
        std::free(copy);
        DeleteVectorBuffers();
        return nullptr;
    }
    if (cut)
    {
        const uint32_t words = static_cast<uint32_t>(size / 2);
        for (int i = 0; i < 4; ++i)
            copy[6 + i] = static_cast<unsigned char>(words >> (8 * i));
    }
    m_pVector->dataLength = static_cast<uint32_t>(size);
    m_pVector->naturalWidth = width;
    m_pVector->naturalHeight = height;
    return copy;
}

bool CImage::OpenWindowsMetaFile(const char* path, unsigned char* data, int length)
{
    ScopedLock lock(*this);
    Delete(true, false, true, true);
    int width = 0, height = 0;
    unsigned char* wmf = ConvertWMFtoEMF(path, width, height, data, length);
    if (!wmf)
        return false;
    m_fileType = kImageTypeWMF;
    if (!m_buffer.BMI() && !m_buffer.AllocBitmapInfo())
    {
        DeleteVectorBuffers();
        std::free(wmf);
        return false;
    }
    BITMAPINFOHEADER& h = m_buffer.BMI()->bmiHeader;
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    m_buffer.SetVariablesFromBMI();
    m_vectorWidth = width;
    m_vectorHeight = height;
    LoadMetaFileRecords(wmf);
    std::free(wmf);
    m_bValidFull = IsValidFull();
    return true;
}

void CImage::LoadMetaFileRecords(unsigned char* data)
{
    CVectorBuffer* vb = m_pVector;
    if (!vb || !data || vb->dataLength <= kHeaderSize)
        return;
    vb->boundsValid = false;
    vb->minX = vb->minY = vb->maxX = vb->maxY = 0;
    vb->objectCount = U16(data + 10);
    const unsigned long long length = vb->dataLength;
    unsigned long long offset = kHeaderSize;
    int extents = 0, origins = 0, texts = 0;
    while (offset + 6 <= length)
    {
        const uint32_t s = U32(data + offset);
        const uint16_t f = U16(data + offset + 4);
        if (s < 3 || offset + 2ULL * s + 6 > length || f == 0)
            break;
        if (f == kWmfSetWindowExt || f == kWmfScaleWindowExt)
            ++extents;
        else if (f == kWmfSetWindowOrg || f == kWmfOffsetWindowOrg)
            ++origins;
        else if (f == kWmfTextOut || f == kWmfExtTextOut)
            ++texts;
        ParseMetaFileRecord(data + offset + 6, f, s);
        offset += 2ULL * s;
    }
    vb->contentOrgX = 0;
    vb->contentOrgY = 0;
    if (vb->boundsValid && extents <= 1 && origins <= 1 && texts == 0)
    {
        const double sx = vb->windowExtX ? (std::abs(vb->maxX - vb->minX) + 1.0) / std::abs(vb->windowExtX) : 1.0;
        const double sy = vb->windowExtY ? (std::abs(vb->maxY - vb->minY) + 1.0) / std::abs(vb->windowExtY) : 1.0;
        const double larger = std::max(sx, sy);
        if (larger > 0)
            vb->fitScale = 1.0 / larger;
        vb->contentOrgX = vb->windowExtX > 0 ? vb->minX : vb->maxX;
        vb->contentOrgY = vb->windowExtY > 0 ? vb->minY : vb->maxY;
    }
}

int CImage::ParseMetaFileRecord(unsigned char* params, unsigned short function, unsigned int sizeInWords)
{
    CWmfRecord* record = MakeWmfRecord(function);
    if (!record || !m_pVector)
    {
        delete record;
        return 1;
    }
    if (!m_pColorTable)
        m_pColorTable = new (std::nothrow) CColorTable();
    record->Parse(params, sizeInWords, m_pVector, m_pColorTable);
    m_pVector->AddRecord(record);
    return 1;
}

void CImage::PlayMetaFile(HDC dc, const RECT&)
{
    CVectorBuffer* vb = m_pVector;
    if (!vb)
        return;
    vb->ClearObjectCaches();
    if (vb->objectCount == 0)
        return;
    std::vector<HGDIOBJ> table;
    try
    {
        table.assign(vb->objectCount, nullptr);
    }
    catch (const std::bad_alloc&)
    {
        return;
    }
    const int saved = ::SaveDC(dc);
    vb->windowMapping = false;
    for (unsigned i = 0; i < vb->RecordCount(); ++i)
        vb->Record(i)->Play(dc, vb, table.data(), vb->objectCount);
    ::RestoreDC(dc, saved);
    for (HGDIOBJ& o : table)
    {
        if (o && !vb->IsCached(o))
            ::DeleteObject(o);
        o = nullptr;
    }
    vb->ClearObjectCaches();
}

bool CImage::FindAnUnusedColor(unsigned char* red, unsigned char* green, unsigned char* blue) const
{
    return m_pColorTable && m_pColorTable->FindAnUnusedColor(red, green, blue, false);
}

bool CImage::UpdateVectorBuffer(int width, int height, CImage* target)
{
    ScopedLock lock(*this);
    if (!m_pVector)
        return false;
    if (target)
        target->Delete(true, false, true, true);
    else
    {
        m_buffer.Delete(true);
        m_eightBit.Delete(true);
        m_mask.Delete(true);
        target = this;
    }
    const int angle = std::abs(m_editState.RotationAngle() % 360);
    if (angle == 90 || angle == 270)
        std::swap(width, height);
    m_bValidFull = false;
    if (!target->SetSize(width, height, 24, true))
        return false;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    m_pVector->targetWidth = width;
    m_pVector->targetHeight = height;
    m_pVector->windowOrgX = 0;
    m_pVector->windowOrgY = 0;
    HGDIOBJ old = nullptr;
    if (dc)
    {
        ::SetMapMode(dc, ::MM_ANISOTROPIC);
        ::SetWindowExtEx(dc, m_pVector->windowExtX, m_pVector->windowExtY, nullptr);
        ::SetWindowOrgEx(dc, 0, 0, nullptr);
        ::SetViewportExtEx(dc, width, height, nullptr);
        ::SetViewportOrgEx(dc, 0, 0, nullptr);
        old = ::SelectObject(dc, target->m_buffer.Bitmap());
    }
    unsigned char keyRed = 255, keyGreen = 255, keyBlue = 255;
    COLORREF background = 0xFFFFFF;
    if (m_bHasBackgroundColor)
        background = m_backgroundColor;
    else if (FindAnUnusedColor(&keyRed, &keyGreen, &keyBlue))
        background = RGB(keyRed, keyGreen, keyBlue);
    else
        keyRed = keyGreen = keyBlue = 255;
    target->ClearToColor(background, false);
    if (dc)
        PlayMetaFile(dc, RECT{0, 0, width - 1, height - 1});
    if (m_bVectorDirty)
        target->ApplyImageEdits(m_editState);
    target->MakeTransparent(keyRed, keyGreen, keyBlue, true, false);
    if (dc)
    {
        if (old)
            ::SelectObject(dc, old);
        ::DeleteDC(dc);
    }
    ::ReleaseDC(nullptr, screen);
    m_bValidFull = IsValidFull();
    return true;
}
