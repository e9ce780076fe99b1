// The nested clip-art format: "AUM_ORVN", then records {marker 0x140452F1,
// type, length, payload}: 1 comment, 2 scramble key, 3 source type, 4 picture.
#include "imagetools/ClipArt.h"

#include "imagetools/CImage.h"
#include "ShellPath.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr char kSignature[8] = {'A', 'U', 'M', '_', 'O', 'R', 'V', 'N'};
constexpr DWORD kMarker = 0x140452F1;

bool Read32(FILE* f, DWORD& value)
{
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4)
        return false;
    value = static_cast<DWORD>(b[0]) | (static_cast<DWORD>(b[1]) << 8) | (static_cast<DWORD>(b[2]) << 16) |
            (static_cast<DWORD>(b[3]) << 24);
    return true;
}

bool Write32(FILE* f, DWORD value)
{
    const unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return std::fwrite(b, 1, 4, f) == 4;
}

bool HasSignature(FILE* f)
{
    char sig[8];
    return std::fread(sig, 1, 8, f) == 8 && std::memcmp(sig, kSignature, 8) == 0;
}

// Bytes left in the file from the current position.
long long Remaining(FILE* f)
{
    const long here = std::ftell(f);
    struct stat st;
    if (here < 0 || ::fstat(fileno(f), &st) != 0)
        return 0;
    return static_cast<long long>(st.st_size) - here;
}

void Scramble(unsigned char* bytes, size_t n, unsigned char key)
{
    if (key)
        for (size_t i = 0; i < n; ++i)
            bytes[i] ^= key;
}

unsigned int LoadToBuffer(const wchar_t* path, unsigned char* buffer, bool bounded, unsigned int capacity,
                          TOrvendaleImageSourceType& sourceType)
{
    sourceType = kOrvendaleSourceNone;
    if (!path || !imgpath::FileExists(path) || std::wcslen(path) >= MAX_PATH)
        return 0;
    FILE* f = imgpath::OpenWide(path, "rb");
    if (!f)
        return 0;
    unsigned char key = 0;
    unsigned int n = 0;
    bool pictureRead = false;
    if (!HasSignature(f))
    {
        std::fclose(f);
        return 0;
    }
    for (;;)
    {
        DWORD marker, type, length;
        if (!Read32(f, marker))
            break;
        if (marker != kMarker || !Read32(f, type) || type < 1 || type > 4 || !Read32(f, length))
            break;
        if (type == 1)
        {
            if (length == 0 || std::fseek(f, static_cast<long>(length), SEEK_CUR) != 0)
                break;
        }
        else if (type == 2)
        {
            DWORD value;
            if (length != 4 || !Read32(f, value) || value > 255)
                break;
            key = static_cast<unsigned char>(value);
        }
        else if (type == 3)
        {
            DWORD value;
            if (length != 4 || !Read32(f, value) || value > 2)
                break;
            sourceType = static_cast<TOrvendaleImageSourceType>(value);
        }
        else
        {
            n = length;
            if (length == 0)
                break;
            if (!buffer)
                break;
            // Never write past what the caller's buffer holds.
            if ((bounded && length > capacity) || std::fread(buffer, 1, length, f) != length)
            {
                n = 0;
                pictureRead = false;
                break;
            }
            pictureRead = true;
        }
    }
    // Unscrambled whenever a picture was read, also when data follows the records.
    if (pictureRead && n != 0)
        Scramble(buffer, n, key);
    std::fclose(f);
    return n;
}
}

bool FileIsOrvendaleNestedFormat(const wchar_t* path)
{
    if (!path || !*path || !imgpath::FileExists(path))
        return false;
    return imgpath::EqualsNoCase(imgpath::FindExtension(path), L".aum");
}

unsigned int LoadOrvendaleFormatToBuffer(const wchar_t* path, unsigned char* buffer,
                                         TOrvendaleImageSourceType& sourceType)
{
    if (!buffer)
        return LoadToBuffer(path, nullptr, false, 0, sourceType);
    // The caller sized its buffer from the size query: that length bounds the read.
    TOrvendaleImageSourceType queried;
    const unsigned int capacity = LoadToBuffer(path, nullptr, false, 0, queried);
    return LoadToBuffer(path, buffer, true, capacity, sourceType);
}

unsigned int LoadOrvendaleFormatToBuffer(const wchar_t* path, unsigned char* buffer, unsigned int capacity,
                                         TOrvendaleImageSourceType& sourceType)
{
    return LoadToBuffer(path, buffer, true, capacity, sourceType);
}

bool CImage::OpenOrvendaleFormat(const char* path)
{
    ScopedLock lock(*this);
    if (!path || !imgpath::FileExists(path) || std::strlen(path) >= MAX_PATH)
        return false;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    unsigned char key = 0;
    long long source = -1;
    unsigned char* picture = nullptr;
    DWORD length = 0;
    bool ok = true;
    DWORD marker;
    if (!HasSignature(f) || !Read32(f, marker))
        ok = false;
    while (ok)
    {
        DWORD type, size;
        if (marker != kMarker || !Read32(f, type) || type < 1 || type > 4 || !Read32(f, size))
        {
            ok = false;
            break;
        }
        if (type == 1)
        {
            if (size == 0 || std::fseek(f, static_cast<long>(size), SEEK_CUR) != 0)
            {
                ok = false;
                break;
            }
        }
        else if (type == 2 || type == 3)
        {
            DWORD value;
            if (size != 4 || !Read32(f, value) || value > (type == 2 ? 255u : 2u))
            {
                ok = false;
                break;
            }
            if (type == 2)
                key = static_cast<unsigned char>(value);
            else
                source = value;
        }
        else
        {
            std::free(picture);
            picture = nullptr;
            length = 0;
            // A record longer than the rest of the file cannot be read: refuse before allocating.
            if (size < 1 || static_cast<long long>(size) > Remaining(f))
            {
                ok = false;
                break;
            }
            picture = static_cast<unsigned char*>(std::malloc(size));
            if (!picture || std::fread(picture, 1, size, f) != size)
            {
                ok = false;
                break;
            }
            length = size;
        }
        if (!Read32(f, marker))
            break;
    }
    bool result = false;
    if (ok && picture && source >= 0 && length != 0)
    {
        Scramble(picture, length, key);
        if (source == kOrvendaleSourceJPEG)
            result = LoadJpegFromMemoryBuffer(picture, static_cast<int>(length), nullptr);
        else if (source == kOrvendaleSourcePNG)
        {
            result = LoadPNGFromMemoryBuffer(picture, static_cast<int>(length));
            if (result)
            {
                m_fileType = kImageTypePNG;
                MakeFirstPixelTransparent(m_transparency == kTransparencyFirstPixel);
                m_originalWidth = Width();
                m_originalHeight = Height();
            }
        }
        else
        {
            result = LoadWMFFromMemoryBuffer(picture, static_cast<int>(length));
            if (result)
            {
                m_originalDepth = 24;
                m_originalWidth = Width();
                m_originalHeight = Height();
            }
        }
    }
    std::free(picture);
    std::fclose(f);
    m_bValidFull = IsValidFull();
    return result;
}

TSaveAsOrvendaleImageResult SaveAsOrvendaleImage(const char* sourcePath, const char* comment, unsigned char key)
{
    if (!sourcePath || !imgpath::FileExists(sourcePath) || std::strlen(sourcePath) >= MAX_PATH)
        return kSaveOrvendaleBadSource;
    const char* ext = imgpath::FindExtension(sourcePath);
    DWORD sourceType;
    if (imgpath::EqualsNoCase(ext, ".jpg") || imgpath::EqualsNoCase(ext, ".jpeg"))
        sourceType = kOrvendaleSourceJPEG;
    else if (imgpath::EqualsNoCase(ext, ".png"))
        sourceType = kOrvendaleSourcePNG;
    else if (imgpath::EqualsNoCase(ext, ".wmf"))
        sourceType = kOrvendaleSourceWMF;
    else
        return kSaveOrvendaleBadExtension;
    const std::string target = std::string(sourcePath, static_cast<size_t>(ext - sourcePath)) + ".aum";
    if (imgpath::FileExists(target.c_str()))
        return kSaveOrvendaleTargetExists;
    FILE* out = std::fopen(target.c_str(), "wb");
    if (!out)
        return kSaveOrvendaleCannotCreateTarget;
    // A target that could not be filled is removed, so a later call can try again.
    auto fail = [&](TSaveAsOrvendaleImageResult result) {
        std::fclose(out);
        std::remove(target.c_str());
        return result;
    };
    FILE* in = std::fopen(sourcePath, "rb");
    if (!in)
        return fail(kSaveOrvendaleCannotOpenSource);
    struct stat st;
    const long long n = ::fstat(fileno(in), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    if (n <= 0 || n > 0xFFFFFFFFLL)
    {
        std::fclose(in);
        return fail(n <= 0 ? kSaveOrvendaleEmptySource : kSaveOrvendaleOutOfMemory);
    }
    unsigned char* bytes = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(n)));
    if (!bytes)
    {
        std::fclose(in);
        return fail(kSaveOrvendaleOutOfMemory);
    }
    const bool readAll = std::fread(bytes, 1, static_cast<size_t>(n), in) == static_cast<size_t>(n);
    std::fclose(in);
    if (!readAll)
    {
        std::free(bytes);
        return fail(kSaveOrvendaleCannotOpenSource);
    }
    Scramble(bytes, static_cast<size_t>(n), key);
    bool ok = std::fwrite(kSignature, 1, 8, out) == 8;
    ok = ok && Write32(out, kMarker) && Write32(out, 3) && Write32(out, 4) && Write32(out, sourceType);
    ok = ok && Write32(out, kMarker) && Write32(out, 2) && Write32(out, 4) && Write32(out, key);
    if (ok && comment && *comment)
    {
        const DWORD length = static_cast<DWORD>(std::strlen(comment));
        ok = Write32(out, kMarker) && Write32(out, 1) && Write32(out, length) &&
             std::fwrite(comment, 1, length, out) == length;
    }
    ok = ok && Write32(out, kMarker) && Write32(out, 4) && Write32(out, static_cast<DWORD>(n)) &&
         std::fwrite(bytes, 1, static_cast<size_t>(n), out) == static_cast<size_t>(n);
    std::free(bytes);
    if (!ok)
        return fail(kSaveOrvendaleWriteFailed);
    if (std::fclose(out) != 0)
    {
        std::remove(target.c_str());
        return kSaveOrvendaleWriteFailed;
    }
    return kSaveOrvendaleOK;
}
