#include "tonehub/sounds/CId3TagV2.h"

#include "fileutil/CFileObj.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/CId3Tag.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace
{
constexpr std::uint32_t kTagMissing = 0x20000110;
constexpr std::uint32_t kNoMemory = 0x20000001;

std::mutex gLangLock;
char gLang[4] = "eng";
int gFrameHeaderSize = 10;

enum class FrameKind
{
    Text,
    Comment,
    Raw,
    Year,
    Genre,
    Track
};

struct FrameRow
{
    const char* id;
    const char* id22;
    FrameKind kind;
};

const FrameRow kFrames[10] = {
    {"TPE1", "TP1", FrameKind::Text}, {"TALB", "TAL", FrameKind::Text},   {"TIT2", "TT2", FrameKind::Text},
    {"COMM", "COM", FrameKind::Comment}, {"TENC", "TEN", FrameKind::Text}, {"TCOP", "TCR", FrameKind::Text},
    {"MCDI", "MCI", FrameKind::Raw},  {"TYER", "TYE", FrameKind::Year},   {"TCON", "TCO", FrameKind::Genre},
    {"TRCK", "TRK", FrameKind::Track}};

char* textField(TMusicInfo& m, int index)
{
    switch (index)
    {
        case 0:
            return m.artist;
        case 1:
            return m.album;
        case 2:
            return m.title;
        case 3:
            return m.comment;
        case 4:
            return m.encoder;
        case 5:
            return m.copyright;
        case 8:
            return m.genreText;
        default:
            return nullptr;
    }
}

std::uint32_t syncsafe(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0] & 0x7F) << 21) | (static_cast<std::uint32_t>(p[1] & 0x7F) << 14) |
           (static_cast<std::uint32_t>(p[2] & 0x7F) << 7) | (p[3] & 0x7F);
}

void putSyncsafe(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>((v >> 21) & 0x7F);
    p[1] = static_cast<std::uint8_t>((v >> 14) & 0x7F);
    p[2] = static_cast<std::uint8_t>((v >> 7) & 0x7F);
    p[3] = static_cast<std::uint8_t>(v & 0x7F);
}

std::uint32_t be32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

std::uint32_t roundedSize(std::uint32_t size)
{
    size = std::max<std::uint32_t>(size, 2048);
    return (size + 2047) / 2048 * 2048;
}

void appendUtf8(std::string& out, std::uint32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Text of an ID3 encoding (0 Latin-1, 1 UTF-16 with byte-order mark, 2 UTF-16
// big-endian, 3 UTF-8) as UTF-8, up to its first terminator.
std::string decodeText(int encoding, const std::uint8_t* p, std::uint32_t n)
{
    std::string out;
    if (encoding == 1 || encoding == 2)
    {
        bool big = encoding == 2;
        std::uint32_t i = 0;
        if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE)
            big = false, i = 2;
        else if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF)
            big = true, i = 2;
        for (; i + 1 < n; i += 2)
        {
            std::uint32_t u = big ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i]);
            if (u == 0)
                break;
            if (u >= 0xD800 && u < 0xDC00 && i + 3 < n)
            {
                const std::uint32_t low = big ? (p[i + 2] << 8 | p[i + 3]) : (p[i + 3] << 8 | p[i + 2]);
                if (low >= 0xDC00 && low < 0xE000)
                {
                    u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    i += 2;
                }
            }
            appendUtf8(out, u);
        }
        return out;
    }
    for (std::uint32_t i = 0; i < n && p[i] != 0; ++i)
    {
        if (encoding == 3 || p[i] < 0x80)
            out += static_cast<char>(p[i]);
        else
            appendUtf8(out, p[i]);
    }
    return out;
}

// Length of the terminator of an encoding and the offset just behind the
// first terminator at or after from; 0 when there is none.
std::uint32_t findTerminator(int encoding, const std::uint8_t* p, std::uint32_t from, std::uint32_t n)
{
    if (encoding == 1 || encoding == 2)
    {
        for (std::uint32_t i = from; i + 1 < n; i += 2)
            if (p[i] == 0 && p[i + 1] == 0)
                return i + 2;
        return 0;
    }
    for (std::uint32_t i = from; i < n; ++i)
        if (p[i] == 0)
            return i + 1;
    return 0;
}

void storeText(char* field, const std::string& text)
{
    size_t n = std::min<size_t>(text.size(), 1023);
    // Never cut a UTF-8 sequence in two.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

// Encoding byte and text: Latin-1 when every character fits, else UTF-16 with
// a byte-order mark (so that no text is corrupted).
std::vector<std::uint8_t> encodeText(const char* text, bool terminate)
{
    std::vector<std::uint32_t> chars;
    bool latin = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0;)
    {
        std::uint32_t c = *p++;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra > 0)
            c &= 0x3F >> extra;
        for (; extra > 0 && (*p & 0xC0) == 0x80; --extra)
            c = (c << 6) | (*p++ & 0x3F);
        if (c > 0xFF)
            latin = false;
        chars.push_back(c);
    }
    std::vector<std::uint8_t> out;
    out.push_back(latin ? 0 : 1);
    if (latin)
    {
        for (std::uint32_t c : chars)
            out.push_back(static_cast<std::uint8_t>(c));
        if (terminate)
            out.push_back(0);
        return out;
    }
    out.push_back(0xFF);
    out.push_back(0xFE);
    auto unit = [&out](std::uint32_t u) {
        out.push_back(static_cast<std::uint8_t>(u));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    };
    for (std::uint32_t c : chars)
    {
        if (c >= 0x10000)
        {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            unit(c);
    }
    if (terminate)
        unit(0);
    return out;
}

bool sameLang(const std::uint8_t* a, const char* b)
{
    for (int i = 0; i < 3; ++i)
        if (std::tolower(a[i]) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool readFrame(int index, const std::uint8_t* data, std::uint32_t n, TMusicInfo& m)
{
    const FrameKind kind = kFrames[index].kind;
    if (kind == FrameKind::Raw)
    {
        const std::uint32_t count = std::min<std::uint32_t>(n, 803);
        std::memcpy(m.cdIdentifier, data, count);
        m.cdIdentifierLength = static_cast<std::int32_t>(count);
        return true;
    }
    if (n == 0)
        return true;
    const int encoding = data[0];
    if (kind == FrameKind::Comment)
    {
        if (n < 4)
            return false;
        const std::uint32_t end = findTerminator(encoding, data, 4, n);
        if (end == 0)
            return false;
        const std::string description = decodeText(encoding, data + 4, end - 4);
        const std::uint32_t rest = n - end;
        const std::uint32_t unit = (encoding == 1 || encoding == 2) ? 2 : 1;
        bool emptyText = rest == 0;
        if (!emptyText)
        {
            emptyText = true;
            for (std::uint32_t i = end; i < n; ++i)
                emptyText = emptyText && data[i] == 0;
            emptyText = emptyText && rest <= unit;
        }
        const std::string text = emptyText ? description : decodeText(encoding, data + end, rest);
        char lang[4];
        GetLangCode(lang);
        if (m.comment[0] == 0 || sameLang(data + 1, lang))
            storeText(m.comment, text);
        return true;
    }
    const std::string text = decodeText(encoding, data + 1, n - 1);
    switch (kind)
    {
        case FrameKind::Text:
            storeText(textField(m, index), text);
            return true;
        case FrameKind::Year:
        {
            const int year = std::atoi(text.substr(0, 4).c_str());
            m.year = (year >= 1000 && year <= 3000) ? year : 0;
            return true;
        }
        case FrameKind::Genre:
        {
            const char* t = text.c_str();
            if (t[0] == '(')
            {
                int digits = 0;
                while (digits < 4 && std::isdigit(static_cast<unsigned char>(t[1 + digits])))
                    ++digits;
                if (digits >= 1 && digits <= 3 && t[1 + digits] == ')')
                {
                    const int number = std::atoi(t + 1);
                    if (number < 255)
                    {
                        m.genreIndex = number;
                        storeText(m.genreText, text);
                    }
                }
            }
            CId3Tag tag;
            std::string lookup = text;
            tag.genreString(lookup.data(), 0);
            if (tag.getGenreIndex() != 255)
            {
                m.genreIndex = tag.getGenreIndex();
                std::snprintf(m.genreText, sizeof(m.genreText), "(%d)", m.genreIndex);
            }
            else
                storeText(m.genreText, text);
            return true;
        }
        case FrameKind::Track:
        {
            const std::string head = text.substr(0, 7);
            const size_t slash = head.find('/');
            const int track = std::atoi(head.substr(0, slash).c_str());
            m.track = (track >= 1 && track <= 99) ? track : -1;
            if (slash != std::string::npos && slash + 1 < head.size())
            {
                const int total = std::atoi(head.c_str() + slash + 1);
                m.totalTracks = (total >= 1 && total <= 99) ? total : -1;
            }
            return true;
        }
        default:
            return true;
    }
}

// Frame data of a row from the record; empty for no frame.
std::vector<std::uint8_t> writeFrame(int index, const TMusicInfo& m)
{
    std::vector<std::uint8_t> out;
    char number[32];
    switch (kFrames[index].kind)
    {
        case FrameKind::Text:
        {
            const char* text = textField(const_cast<TMusicInfo&>(m), index);
            if (text[0] != 0)
                out = encodeText(text, false);
            break;
        }
        case FrameKind::Comment:
        {
            if (m.comment[0] == 0)
                break;
            const std::vector<std::uint8_t> description = encodeText("Comments", true);
            const std::vector<std::uint8_t> text = encodeText(m.comment, false);
            out.push_back(text[0]);
            char lang[4];
            GetLangCode(lang);
            out.insert(out.end(), lang, lang + 3);
            if (text[0] == 0)
                out.insert(out.end(), description.begin() + 1, description.end());
            else
            {
                const char* d = "Comments";
                out.push_back(0xFF);
                out.push_back(0xFE);
                for (const char* p = d; *p != 0; ++p)
                {
                    out.push_back(static_cast<std::uint8_t>(*p));
                    out.push_back(0);
                }
                out.push_back(0);
                out.push_back(0);
            }
            out.insert(out.end(), text.begin() + 1, text.end());
            break;
        }
        case FrameKind::Raw:
            if (m.cdIdentifierLength != 0 && m.totalTracks >= 1)
                out.assign(m.cdIdentifier,
                           m.cdIdentifier + std::min<std::int32_t>(std::max(m.cdIdentifierLength, 0), 803));
            break;
        case FrameKind::Year:
            if (m.year >= 1000 && m.year <= 3000)
            {
                std::snprintf(number, sizeof(number), "%d", m.year);
                out = encodeText(number, false);
            }
            break;
        case FrameKind::Genre:
            if (m.genreIndex >= 0 && m.genreIndex <= 254)
            {
                std::snprintf(number, sizeof(number), "(%d)", m.genreIndex);
                out = encodeText(number, false);
            }
            else if (m.genreText[0] != 0)
                out = encodeText(m.genreText, false);
            break;
        case FrameKind::Track:
            if (m.track >= 1 && m.track <= 99)
            {
                if (m.totalTracks >= 1 && m.totalTracks <= 99)
                    std::snprintf(number, sizeof(number), "%d/%d", m.track, m.totalTracks);
                else
                    std::snprintf(number, sizeof(number), "%d", m.track);
                out = encodeText(number, false);
            }
            break;
    }
    return out;
}
}

void GetLangCode(char* out)
{
    std::lock_guard<std::mutex> lock(gLangLock);
    std::memcpy(out, gLang, 3);
    out[3] = 0;
}

void SetLangCode(const char* code)
{
    if (code == nullptr)
        return;
    std::lock_guard<std::mutex> lock(gLangLock);
    for (int i = 0; i < 3; ++i)
        gLang[i] = code[i] != 0 ? code[i] : ' ';
    gLang[3] = 0;
}

CId3TagV2::CId3TagV2(std::uint32_t size)
{
    Init(size);
}

CId3TagV2::~CId3TagV2()
{
    delete[] mData;
}

void CId3TagV2::Init(std::uint32_t size)
{
    std::memcpy(mHeader, "ID3", 3);
    mHeader[3] = 3;
    mHeader[4] = 0;
    mHeader[5] = 0;
    mFrameHeaderSize = 10;
    gFrameHeaderSize = 10;
    delete[] mData;
    mData = nullptr;
    mDataSize = roundedSize(size);
    putSyncsafe(mHeader + 6, mDataSize);
    mBytesUsed = 0;
    mReadComplete = false;
    mPreviousDataSize = 0;
    mResized = false;
}

std::uint8_t* CId3TagV2::Data()
{
    if (mData == nullptr)
    {
        mData = new (std::nothrow) std::uint8_t[mDataSize]();
        if (mData == nullptr)
            SetLastError(kNoMemory);
    }
    return mData;
}

void CId3TagV2::SetSize(std::uint32_t size)
{
    mDataSize = roundedSize(size);
    putSyncsafe(mHeader + 6, mDataSize);
}

bool CId3TagV2::Resize(std::uint32_t size)
{
    const std::uint32_t newSize = roundedSize(size);
    auto* buffer = new (std::nothrow) std::uint8_t[newSize]();
    if (buffer == nullptr)
    {
        SetLastError(kNoMemory);
        return false;
    }
    if (mData != nullptr)
        std::memcpy(buffer, mData, std::min(newSize, mDataSize));
    delete[] mData;
    mData = buffer;
    if (!mResized)
        mPreviousDataSize = mDataSize;
    mDataSize = newSize;
    putSyncsafe(mHeader + 6, mDataSize);
    mResized = true;
    return true;
}

bool CId3TagV2::Read(CFileObj* file, std::uint32_t size)
{
    mReadComplete = false;
    if (file == nullptr)
        return false;
    if (file->Read(mHeader, 10) != 10 || std::memcmp(mHeader, "ID3", 3) != 0)
    {
        SetLastError(kTagMissing);
        return false;
    }
    mFrameHeaderSize = mHeader[3] == 2 ? 6 : 10;
    gFrameHeaderSize = mFrameHeaderSize;
    // The tag's own size wins over the caller's: frames never run into the audio behind it.
    const std::uint32_t tagSize = syncsafe(mHeader + 6);
    const std::uint32_t wanted = tagSize != 0 ? tagSize : (size != 0 ? size : mDataSize);
    // A size field larger than the file asks for up to 256 MB: hold only what the file has.
    std::uint32_t toRead = wanted;
    const std::int64_t total = file->Size();
    if (total > 0)
    {
        const std::int64_t remaining = std::max<std::int64_t>(total - file->Tell(), 0);
        if (static_cast<std::uint64_t>(remaining) < toRead)
            toRead = static_cast<std::uint32_t>(remaining);
    }
    delete[] mData;
    mData = nullptr;
    mDataSize = roundedSize(toRead);
    if (Data() == nullptr)
        return false;
    mBytesUsed = 0;
    mResized = false;
    const int got = file->Read(mData, static_cast<int>(toRead));
    // The header keeps the tag's size as read, so that a later Write knows where the audio starts.
    if (tagSize != 0)
    {
        mDataSize = std::max<std::uint32_t>(std::min(tagSize, toRead), 1);
        mPreviousDataSize = tagSize;
    }
    mReadComplete = got == static_cast<int>(wanted);
    return mReadComplete;
}

std::uint32_t CId3TagV2::ReadSize(CFileObj* file)
{
    if (file == nullptr || file->Seek(6, 0) == 0 || file->Read(mHeader + 6, 4) != 4)
    {
        SetLastError(kTagMissing);
        return 0;
    }
    const std::uint32_t size = syncsafe(mHeader + 6);
    if (size == 0)
        SetLastError(kTagMissing);
    return size;
}

std::uint32_t CId3TagV2::FramesStart() const
{
    if (mData == nullptr || (mHeader[5] & 0x40) == 0 || mHeader[3] < 3 || mDataSize < 4)
        return 0;
    // Version 2.3 counts the extended header without its size field, 2.4 with it.
    const std::uint32_t size = mHeader[3] == 3 ? be32(mData) + 4 : syncsafe(mData);
    return size <= mDataSize ? size : mDataSize;
}

std::uint32_t CId3TagV2::FrameDataSize(std::uint32_t offset) const
{
    const std::uint8_t* p = mData + offset;
    if (mFrameHeaderSize == 6)
        return (static_cast<std::uint32_t>(p[3]) << 16) | (p[4] << 8) | p[5];
    return mHeader[3] >= 4 ? syncsafe(p + 4) : be32(p + 4);
}

bool CId3TagV2::GetMusicInfo(TMusicInfo* music)
{
    if (mData == nullptr || music == nullptr)
    {
        SetLastError(kTagMissing);
        return false;
    }
    const std::uint32_t header = static_cast<std::uint32_t>(mFrameHeaderSize);
    std::uint32_t offset = FramesStart();
    while (offset + header <= mDataSize)
    {
        const std::uint32_t size = FrameDataSize(offset);
        if (size == 0)
        {
            mBytesUsed = offset;
            return true;
        }
        if (size > mDataSize - offset - header)
        {
            SetLastError(kTagMissing);
            return false;
        }
        const std::uint8_t* frame = mData + offset;
        for (int i = 0; i < 10; ++i)
        {
            const bool match = header == 6 ? std::memcmp(frame, kFrames[i].id22, 3) == 0
                                           : std::memcmp(frame, kFrames[i].id, 4) == 0;
            if (match)
            {
                if (!readFrame(i, frame + header, size, *music))
                {
                    SetLastError(kTagMissing);
                    return false;
                }
                break;
            }
        }
        offset += header + size;
    }
    mBytesUsed = offset < mDataSize ? offset : mDataSize;
    return true;
}

bool CId3TagV2::FindFrame(const char* id, std::uint32_t& offset, std::uint32_t& size)
{
    if (mData == nullptr)
        return false;
    const std::uint32_t header = static_cast<std::uint32_t>(mFrameHeaderSize);
    std::uint32_t at = FramesStart();
    while (at + header <= mDataSize)
    {
        const std::uint32_t n = FrameDataSize(at);
        if (n == 0)
            return false;
        if (n > mDataSize - at - header)
        {
            SetLastError(kTagMissing);
            return false;
        }
        if (std::memcmp(mData + at, id, header == 6 ? 3 : 4) == 0)
        {
            offset = at;
            size = n;
            return true;
        }
        at += header + n;
    }
    return false;
}

std::uint32_t CId3TagV2::GetBytesUsed()
{
    if (mBytesUsed != 0 || mData == nullptr)
        return mBytesUsed;
    const std::uint32_t header = static_cast<std::uint32_t>(mFrameHeaderSize);
    std::uint32_t at = FramesStart();
    while (at + header <= mDataSize)
    {
        const std::uint32_t n = FrameDataSize(at);
        if (n == 0)
            break;
        if (n > mDataSize - at - header)
        {
            SetLastError(kTagMissing);
            return 0;
        }
        at += header + n;
    }
    mBytesUsed = std::min(at, mDataSize);
    return mBytesUsed;
}

bool CId3TagV2::GetFrame(int index, TMusicInfo* music)
{
    std::uint32_t offset = 0;
    std::uint32_t size = 0;
    const char* id = mFrameHeaderSize == 6 ? kFrames[index].id22 : kFrames[index].id;
    if (!FindFrame(id, offset, size))
        return false;
    return readFrame(index, mData + offset + static_cast<std::uint32_t>(mFrameHeaderSize), size, *music);
}

void CId3TagV2::GetTitle(char* out)
{
    TMusicInfo m;
    GetFrame(2, &m);
    std::strcpy(out, m.title);
}
void CId3TagV2::GetArtist(char* out)
{
    TMusicInfo m;
    GetFrame(0, &m);
    std::strcpy(out, m.artist);
}
void CId3TagV2::GetAlbum(char* out)
{
    TMusicInfo m;
    GetFrame(1, &m);
    std::strcpy(out, m.album);
}
void CId3TagV2::GetComments(char* out)
{
    TMusicInfo m;
    GetFrame(3, &m);
    std::strcpy(out, m.comment);
}
void CId3TagV2::GetEncoder(char* out)
{
    TMusicInfo m;
    GetFrame(4, &m);
    std::strcpy(out, m.encoder);
}
void CId3TagV2::GetCopyright(char* out)
{
    TMusicInfo m;
    GetFrame(5, &m);
    std::strcpy(out, m.copyright);
}
void CId3TagV2::GetGenre(char* out)
{
    TMusicInfo m;
    GetFrame(8, &m);
    std::strcpy(out, m.genreText);
}
void CId3TagV2::GetGenreIndex(int& index)
{
    TMusicInfo m;
    GetFrame(8, &m);
    index = m.genreIndex;
}
void CId3TagV2::GetYear(int& year)
{
    TMusicInfo m;
    GetFrame(7, &m);
    year = m.year;
}
void CId3TagV2::GetTrack(int& track, int& total)
{
    TMusicInfo m;
    GetFrame(9, &m);
    track = m.track;
    total = m.totalTracks;
}
void CId3TagV2::GetMCDI(std::uint8_t* bytes, int& length)
{
    TMusicInfo m;
    GetFrame(6, &m);
    length = m.cdIdentifierLength;
    if (bytes != nullptr && length > 0)
        std::memcpy(bytes, m.cdIdentifier, static_cast<size_t>(length));
}

namespace
{
TMusicInfo withText(int index, const char* text)
{
    TMusicInfo m;
    if (char* field = textField(m, index))
        std::snprintf(field, 1024, "%s", text != nullptr ? text : "");
    return m;
}
}

bool CId3TagV2::UpdateTitle(const char* text, bool overwrite)
{
    const TMusicInfo m = withText(2, text);
    return UpdateFrame(2, &m, overwrite);
}
bool CId3TagV2::UpdateArtist(const char* text, bool overwrite)
{
    const TMusicInfo m = withText(0, text);
    return UpdateFrame(0, &m, overwrite);
}
bool CId3TagV2::UpdateAlbum(const char* text, bool overwrite)
{
    const TMusicInfo m = withText(1, text);
    return UpdateFrame(1, &m, overwrite);
}
bool CId3TagV2::UpdateComments(const char* text, bool overwrite)
{
    const TMusicInfo m = withText(3, text);
    return UpdateFrame(3, &m, overwrite);
}
bool CId3TagV2::UpdateEncoder(const char* text, bool overwrite)
{
    const TMusicInfo m = withText(4, text);
    return UpdateFrame(4, &m, overwrite);
}
bool CId3TagV2::UpdateCopyright(const char* text, bool overwrite)
{
    const TMusicInfo m = withText(5, text);
    return UpdateFrame(5, &m, overwrite);
}
bool CId3TagV2::UpdateGenre(const char* text, bool overwrite)
{
    const TMusicInfo m = withText(8, text);
    return UpdateFrame(8, &m, overwrite);
}
bool CId3TagV2::UpdateGenreIndex(int index, bool overwrite)
{
    TMusicInfo m;
    m.genreIndex = index;
    return UpdateFrame(8, &m, overwrite);
}
bool CId3TagV2::UpdateYear(int year, bool overwrite)
{
    TMusicInfo m;
    m.year = year;
    return UpdateFrame(7, &m, overwrite);
}
bool CId3TagV2::UpdateTrack(int track, int total, bool overwrite)
{
    TMusicInfo m;
    m.track = track;
    m.totalTracks = total;
    return UpdateFrame(9, &m, overwrite);
}
bool CId3TagV2::UpdateMCDI(const std::uint8_t* bytes, int length, bool overwrite)
{
    TMusicInfo m;
    m.cdIdentifierLength = std::clamp(length, 0, 803);
    if (bytes != nullptr)
        std::memcpy(m.cdIdentifier, bytes, static_cast<size_t>(m.cdIdentifierLength));
    m.totalTracks = 1;
    return UpdateFrame(6, &m, overwrite);
}

bool CId3TagV2::UpdateFrame(int index, const TMusicInfo* music, bool overwrite)
{
    if (Data() == nullptr || music == nullptr)
        return false;
    const std::uint32_t header = static_cast<std::uint32_t>(mFrameHeaderSize);
    const char* id = header == 6 ? kFrames[index].id22 : kFrames[index].id;
    std::uint32_t offset = 0;
    std::uint32_t oldSize = 0;
    const bool exists = FindFrame(id, offset, oldSize);
    if (exists && !overwrite)
        return true;
    const std::vector<std::uint8_t> data = writeFrame(index, *music);
    const std::uint32_t used = GetBytesUsed();
    const std::uint32_t oldTotal = exists ? header + oldSize : 0;
    const std::uint32_t newTotal = data.empty() ? 0 : header + static_cast<std::uint32_t>(data.size());
    if (!exists)
        offset = used;
    const std::int64_t newUsed = static_cast<std::int64_t>(used) - oldTotal + newTotal;
    if (newUsed < 0)
        return false;
    if (static_cast<std::uint32_t>(newUsed) > mDataSize && !Resize(static_cast<std::uint32_t>(newUsed)))
        return false;
    // Frames behind the changed one move so that all stay contiguous from the start.
    const std::uint32_t tail = used - (offset + oldTotal);
    std::memmove(mData + offset + newTotal, mData + offset + oldTotal, tail);
    if (newTotal > 0)
    {
        std::uint8_t* p = mData + offset;
        std::memcpy(p, id, header == 6 ? 3 : 4);
        const std::uint32_t n = static_cast<std::uint32_t>(data.size());
        if (header == 6)
        {
            p[3] = static_cast<std::uint8_t>(n >> 16);
            p[4] = static_cast<std::uint8_t>(n >> 8);
            p[5] = static_cast<std::uint8_t>(n);
        }
        else
        {
            if (mHeader[3] >= 4)
                putSyncsafe(p + 4, n);
            else
            {
                p[4] = static_cast<std::uint8_t>(n >> 24);
                p[5] = static_cast<std::uint8_t>(n >> 16);
                p[6] = static_cast<std::uint8_t>(n >> 8);
                p[7] = static_cast<std::uint8_t>(n);
            }
            p[8] = p[9] = 0;
        }
        std::memcpy(p + header, data.data(), n);
    }
    const std::uint32_t end = static_cast<std::uint32_t>(newUsed);
    if (end < used)
        std::memset(mData + end, 0, used - end);
    mBytesUsed = end;
    return true;
}

bool CId3TagV2::UpdateFromMusicInfo(const TMusicInfo* music)
{
    if (music == nullptr)
        return false;
    const std::uint32_t previous = mResized ? mPreviousDataSize : mDataSize;
    const bool wasResized = mResized;
    const std::uint32_t size = mDataSize;
    Init(size);
    // The tag on file keeps its size until Write moves the audio behind it.
    mPreviousDataSize = previous;
    mResized = wasResized || mDataSize != previous;
    if (Data() == nullptr)
        return false;
    std::vector<std::uint8_t> frames;
    for (int i = 0; i < 10; ++i)
    {
        const std::vector<std::uint8_t> data = writeFrame(i, *music);
        if (data.empty())
            continue;
        const std::uint32_t n = static_cast<std::uint32_t>(data.size());
        frames.insert(frames.end(), kFrames[i].id, kFrames[i].id + 4);
        frames.push_back(static_cast<std::uint8_t>(n >> 24));
        frames.push_back(static_cast<std::uint8_t>(n >> 16));
        frames.push_back(static_cast<std::uint8_t>(n >> 8));
        frames.push_back(static_cast<std::uint8_t>(n));
        frames.push_back(0);
        frames.push_back(0);
        frames.insert(frames.end(), data.begin(), data.end());
    }
    if (frames.size() > mDataSize && !Resize(static_cast<std::uint32_t>(frames.size())))
        return false;
    std::memcpy(mData, frames.data(), frames.size());
    mBytesUsed = static_cast<std::uint32_t>(frames.size());
    return true;
}

bool CId3TagV2::WriteHeader(CFileObj* file)
{
    return file != nullptr && file->Write(mHeader, 10) == 10;
}

bool CId3TagV2::WriteSize(CFileObj* file)
{
    return file != nullptr && file->Seek(6, 0) != 0 && file->Write(mHeader + 6, 4) == 4;
}

bool CId3TagV2::Write(CFileObj* file)
{
    if (mData == nullptr || file == nullptr)
    {
        SetLastError(kTagMissing);
        return false;
    }
    if (mResized && mPreviousDataSize != mDataSize)
    {
        // Move the audio behind the old tag so that it follows the new one.
        const std::int64_t oldEnd = 10 + static_cast<std::int64_t>(mPreviousDataSize);
        const std::int64_t total = file->Size();
        std::vector<std::uint8_t> rest;
        if (total > oldEnd)
        {
            try
            {
                rest.resize(static_cast<size_t>(total - oldEnd));
            }
            catch (const std::bad_alloc&)
            {
                SetLastError(kNoMemory);
                return false;
            }
            if (file->Seek(oldEnd, 0) == 0 || file->Read(rest.data(), static_cast<int>(rest.size())) !=
                                                  static_cast<int>(rest.size()))
                return false;
        }
        if (!WriteSize(file))
            return false;
        if (!rest.empty() && (file->Seek(10 + static_cast<std::int64_t>(mDataSize), 0) == 0 ||
                              file->Write(rest.data(), static_cast<int>(rest.size())) !=
                                  static_cast<int>(rest.size())))
            return false;
        mResized = false;
        mPreviousDataSize = mDataSize;
    }
    return file->Seek(10, 0) != 0 &&
           file->Write(mData, static_cast<int>(mDataSize)) == static_cast<int>(mDataSize);
}

bool CId3TagV2::CreateInitialTagV2(CFileObj* file)
{
    if (Data() == nullptr || file == nullptr)
        return false;
    mResized = false;
    return WriteHeader(file) && Write(file);
}
