#include "tonehub/sounds/CID3v2.h"

#include "ReaderScan.h"
#include "fileutil/CFileObj.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/CId3Tag.h"
#include "tonehub/sounds/SNDENG_CMusicInfo.h"
#include "utilities/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

namespace
{
constexpr std::uint32_t kMaxTag = 0x400000;
constexpr std::uint32_t kTagStep = 2048;
constexpr DWORD kTagMissing = 0x20000110;
constexpr DWORD kNoMemory = 0x20000001;
constexpr int kTagCopyBlock = 102400;

const char* const kIds[11] = {"TPE1", "TALB", "TIT2", "COMM", "TENC", "TCOP",
                              "MCDI", "TYER", "TCON", "TRCK", "TCOM"};
const char* const kIds22[9] = {"TP1", "TAL", "TT2", "COM", "TEN", "TCR", "TYE", "TCO", "TRK"};

int knownIndex(const char* id, int version)
{
    if (version == 2)
    {
        for (int i = 0; i < 9; ++i)
            if (std::strcmp(id, kIds22[i]) == 0)
                return i;
        return -1;
    }
    for (int i = 0; i < 11; ++i)
        if (std::strcmp(id, kIds[i]) == 0)
            return i;
    return -1;
}

std::uint32_t roundUp(std::uint32_t size)
{
    size = std::max(size, kTagStep);
    return (size + kTagStep - 1) / kTagStep * kTagStep;
}

// The English name of genre 0 to 125, taken from its string key.
std::string englishGenre(int index)
{
    std::string name = CId3Tag::genreKey(index) + 4;
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

// A frame's text from its first byte above 10 (past the encoding byte).
void frameText(const CFrameHdr* f, int from, char* out, unsigned size)
{
    int i = from;
    while (i < f->dataSize && f->data[i] <= 10)
        ++i;
    out[0] = 0;
    if (i < f->dataSize)
        CopyCharToTChar(reinterpret_cast<const char*>(f->data + i), static_cast<unsigned>(f->dataSize - i), out,
                        size);
}

// The text after a comment frame's description (language at 1, description from 4).
void commentText(const CFrameHdr* f, char* out, unsigned size)
{
    out[0] = 0;
    if (f->dataSize < 5)
        return;
    int i = 4;
    while (i < f->dataSize && f->data[i] != 0)
        ++i;
    ++i;
    if (i < f->dataSize)
        CopyCharToTChar(reinterpret_cast<const char*>(f->data + i), static_cast<unsigned>(f->dataSize - i), out,
                        size);
}

void setTrack(const char* text, std::int32_t& track, std::int32_t& total)
{
    track = std::atoi(text);
    const char* slash = std::strchr(text, '/');
    total = slash != nullptr ? std::atoi(slash + 1) : -1;
}

// "(N)" gives N; otherwise the English name's index or -1.
int genreIndexOf(const char* text, bool& numbered)
{
    const char* open = std::strchr(text, '(');
    numbered = open != nullptr;
    if (numbered)
        return std::atoi(open + 1);
    for (int i = 0; i < 126; ++i)
        if (readers::SameTextNoCase(text, englishGenre(i).c_str()))
            return i;
    return -1;
}

void copyLimited(char* out, const char* text, size_t limit)
{
    const size_t n = std::min(std::strlen(text), limit);
    std::memcpy(out, text, n);
    out[n] = 0;
}
}

CFrameHdr::~CFrameHdr()
{
    delete[] data;
}

void CFrameHdr::SetData(const std::uint8_t* bytes, std::int32_t length)
{
    auto* copy = length > 0 ? new std::uint8_t[static_cast<size_t>(length)] : nullptr;
    if (copy != nullptr)
        std::memcpy(copy, bytes, static_cast<size_t>(length));
    delete[] data;
    data = copy;
    dataSize = copy != nullptr ? length : 0;
}

void CFrameHdr::SetText(const char* text)
{
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    std::vector<std::uint8_t> bytes(n + 2, 0);
    if (n > 0)
        std::memcpy(bytes.data() + 1, text, n);
    SetData(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

CID3v2::CID3v2()
{
    Init();
    mTagSize = 0;
    mTagOffset = -1;
}

CID3v2::~CID3v2()
{
    DeleteFrames();
    delete[] mData;
    std::free(mItems);
}

void CID3v2::Init()
{
    std::memset(mHeader, 0, sizeof(mHeader));
    std::memcpy(mHeader, "ID3", 3);
    mHeader[3] = 3;
    delete[] mData;
    mData = nullptr;
    mBytesUsed = 0;
    mReadComplete = false;
    mParsed = false;
    mSpace = 0;
}

void CID3v2::DeleteFrames()
{
    for (int i = 0; i < mCount; ++i)
        delete mItems[i];
    mCount = 0;
}

bool CID3v2::NewTag(std::uint32_t size, const char*)
{
    Init();
    DeleteFrames();
    mTagSize = 0;
    if (!ResizeData(size))
        return false;
    mSpace = mTagSize;
    mTagOffset = 0;
    return true;
}

void CID3v2::SetHeaderSize(std::uint32_t declared)
{
    std::uint32_t stored = 0;
    EncodeSize(stored, declared, 4);
    std::memcpy(mHeader + 6, &stored, 4);
}

std::uint32_t CID3v2::DeclaredSize() const
{
    std::uint32_t stored = 0;
    std::memcpy(&stored, mHeader + 6, 4);
    std::uint32_t size = 0;
    DecodeSize(size, stored, 4);
    return size;
}

void CID3v2::EncodeSize(std::uint32_t& out, std::uint32_t size, int bytes)
{
    std::uint8_t b[4] = {};
    for (int i = bytes - 1; i >= 0; --i)
    {
        b[i] = static_cast<std::uint8_t>(size & 0x7F);
        size >>= 7;
    }
    std::memcpy(&out, b, 4);
}

void CID3v2::DecodeSize(std::uint32_t& out, std::uint32_t stored, int bytes)
{
    std::uint8_t b[4];
    std::memcpy(b, &stored, 4);
    out = 0;
    for (int i = 0; i < bytes; ++i)
        out = (out << 7) | (b[i] & 0x7F);
}

bool CID3v2::FindTagInFile(CFileObj* file)
{
    mTagOffset = -1;
    char id[3] = {};
    if (file->Seek(0, 0) && file->Read(id, 3) == 3 && std::memcmp(id, "ID3", 3) == 0)
    {
        mTagOffset = 0;
        return true;
    }
    const std::int64_t size = file->Size();
    if (size < 10 || !file->Seek(size - 10, 0) || file->Read(id, 3) != 3 || std::memcmp(id, "3DI", 3) != 0)
        return false;
    mTagOffset = static_cast<std::int32_t>(size - 10);
    return true;
}

std::uint8_t* CID3v2::GetData()
{
    if (mTagSize > kMaxTag)
        return nullptr;
    if (mData == nullptr)
    {
        mData = new (std::nothrow) std::uint8_t[mTagSize == 0 ? 1 : mTagSize]();
        if (mData == nullptr)
            SetLastError(kNoMemory);
    }
    return mData;
}

bool CID3v2::Read(CFileObj* file)
{
    if (file == nullptr)
        return false;
    if (!file->IsOpen())
    {
        if (file->FilePath()[0] == 0 || !file->Open(file->FilePath(), 0, 0))
            return false;
    }
    if (mTagOffset < 0 && !FindTagInFile(file))
        return false;
    std::uint8_t header[10];
    if (!file->Seek(mTagOffset, 0) || file->Read(header, 10) != 10)
        return false;
    std::uint32_t stored = 0;
    std::memcpy(&stored, header + 6, 4);
    std::uint32_t declared = 0;
    DecodeSize(declared, stored, 4);
    // A new tag replaces what was read before.
    delete[] mData;
    mData = nullptr;
    DeleteFrames();
    mParsed = false;
    mBytesUsed = 0;
    std::memcpy(mHeader, header, 10);
    mTagSize = 10 + declared;
    if (GetData() == nullptr)
    {
        SetLastError(kTagMissing);
        return false;
    }
    // The bytes after the header: the size the header declares.
    const int got = declared > 0 ? file->Read(mData, static_cast<int>(declared)) : 0;
    mSpace = mTagSize;
    mReadComplete = got == static_cast<int>(declared);
    return mReadComplete;
}

void CID3v2::Parse()
{
    if (!mReadComplete || mParsed || mData == nullptr)
        return;
    const std::uint32_t end = mTagSize >= 10 ? mTagSize - 10 : 0;
    std::uint32_t pos = 0;
    while (pos < end && mData[pos] != 0)
    {
        const std::uint8_t* p = mData + pos;
        const bool four = pos + 4 <= end && (std::isdigit(p[3]) || std::isupper(p[3]));
        const std::uint32_t headerSize = four ? 10 : 6;
        if (pos + headerSize > end)
            break;
        const std::uint32_t size = four ? (static_cast<std::uint32_t>(p[4]) << 24) | (p[5] << 16) | (p[6] << 8) | p[7]
                                        : (static_cast<std::uint32_t>(p[3]) << 16) | (p[4] << 8) | p[5];
        if (size > end - pos - headerSize)
            break;
        char id[5] = {};
        std::memcpy(id, p, four ? 4 : 3);
        // Frames read are kept byte for byte.
        CFrameHdr* frame = NewFrame(id, four ? 3 : 2);
        frame->SetData(p + headerSize, static_cast<std::int32_t>(size));
        frame->knownIndex = knownIndex(frame->id, frame->version);
        pos += size + headerSize;
    }
    mBytesUsed = 0;
    for (int i = 0; i < mCount; ++i)
        mBytesUsed += static_cast<std::uint32_t>(mItems[i]->dataSize);
    mParsed = true;
}

std::uint32_t CID3v2::GetBytesUsed()
{
    if (!mParsed)
        Parse();
    return mBytesUsed;
}

CFrameHdr* CID3v2::Append(CFrameHdr* frame)
{
    if (mCount == mCapacity)
    {
        auto* grown = static_cast<CFrameHdr**>(
            std::realloc(mItems, sizeof(CFrameHdr*) * static_cast<size_t>(mCapacity + mStep)));
        if (grown == nullptr)
        {
            delete frame;
            SetLastError(kNoMemory);
            return nullptr;
        }
        mItems = grown;
        mCapacity += mStep;
    }
    mItems[mCount++] = frame;
    return frame;
}

CFrameHdr* CID3v2::NewFrame(const char* id, int version)
{
    auto* frame = new CFrameHdr;
    std::strncpy(frame->id, id, version == 2 ? 3 : 4);
    frame->version = version == 2 ? 2 : 3;
    return Append(frame);
}

CFrameHdr* CID3v2::AddFrame(const char* id, int version, const char* text)
{
    if (text == nullptr || text[0] == 0)
        return nullptr;
    CFrameHdr* frame = NewFrame(id, version);
    if (frame != nullptr)
        frame->SetText(text);
    return frame;
}

CFrameHdr* CID3v2::AddFrame(const char* id, int version, const std::uint8_t* bytes, std::int32_t length)
{
    if (length <= 0 || bytes == nullptr)
        return nullptr;
    CFrameHdr* frame = NewFrame(id, version);
    if (frame == nullptr)
        return nullptr;
    if (bytes[0] == 0)
    {
        frame->SetData(bytes, length);
        return frame;
    }
    std::vector<std::uint8_t> data(static_cast<size_t>(length) + 1, 0);
    std::memcpy(data.data() + 1, bytes, static_cast<size_t>(length));
    frame->SetData(data.data(), length + 1);
    return frame;
}

CFrameHdr* CID3v2::AddFrame(const char* id, int version, int number)
{
    CFrameHdr* frame = NewFrame(id, version);
    if (frame == nullptr)
        return nullptr;
    std::uint8_t data[4] = {};
    char text[16];
    std::snprintf(text, sizeof(text), "%d", number);
    std::memcpy(data, text, std::min<size_t>(std::strlen(text), 3));
    frame->SetData(data, 4);
    return frame;
}

CFrameHdr* CID3v2::FindFrame(const char* id, const char* otherId) const
{
    for (int i = 0; i < mCount; ++i)
        if ((id != nullptr && std::strcmp(mItems[i]->id, id) == 0) ||
            (otherId != nullptr && std::strcmp(mItems[i]->id, otherId) == 0))
            return mItems[i];
    return nullptr;
}

bool CID3v2::GetGenreString(char* out, int index)
{
    if (index >= 0 && index < 148)
    {
        readers::EngineText(CId3Tag::genreKey(index), out, 256);
        return true;
    }
    readers::EngineText("ID3_not_supported", out, 256);
    return false;
}

bool CID3v2::PutMusicInfo(const SNDENG_CMusicInfo* info)
{
    const auto known = [this](int row) -> CFrameHdr* {
        CFrameHdr* f = FindFrame(kIds[row], nullptr);
        if (f != nullptr)
            return f;
        const int rows22[11] = {0, 1, 2, 3, 4, 5, -1, 6, 7, 8, -1};
        return rows22[row] >= 0 ? FindFrame(nullptr, kIds22[rows22[row]]) : nullptr;
    };
    const auto added = [this](int row) {
        CFrameHdr* f = NewFrame(kIds[row], 3);
        if (f != nullptr)
            f->knownIndex = row;
        return f;
    };
    // Artist, album, title: an empty text empties an existing frame.
    const struct
    {
        int row;
        const char* text;
        bool keepWhenEmpty;
    } texts[5] = {{0, info->artist, false},
                  {1, info->album, false},
                  {2, info->title, false},
                  {4, info->encoder, true},
                  {5, info->copyright, true}};
    for (const auto& t : texts)
    {
        CFrameHdr* f = known(t.row);
        if (f != nullptr)
        {
            if (t.text[0] != 0)
                f->SetText(t.text);
            else if (!t.keepWhenEmpty)
                f->SetData(nullptr, 0);
        }
        else if (t.text[0] != 0 && (f = added(t.row)) != nullptr)
            f->SetText(t.text);
    }

    CFrameHdr* year = known(7);
    if (year == nullptr && (year = added(7)) != nullptr)
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%i", local.tm_year + 1900);
        std::uint8_t data[5] = {};
        std::memcpy(data + 1, digits, 4);
        year->SetData(data, 5);
    }
    if (year != nullptr && info->year != 0)
    {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%d", info->year);
        year->SetText(digits);
    }

    CFrameHdr* genre = known(8);
    if (genre == nullptr && (genre = added(8)) != nullptr)
        genre->SetText("(17)");
    if (genre != nullptr)
    {
        char name[256];
        if (info->genreText[0] != 0)
            genre->SetText(info->genreText);
        else if (GetGenreString(name, info->genreIndex))
            genre->SetText(name);
    }

    CFrameHdr* track = known(9);
    if (track == nullptr && (track = added(9)) != nullptr)
        track->SetText("1/1");
    if (track != nullptr && info->track != 0 && info->track != -1)
    {
        char text[32];
        if (info->totalTracks == -1)
            std::snprintf(text, sizeof(text), "%d", info->track);
        else
            std::snprintf(text, sizeof(text), "%d/%d", info->track, info->totalTracks);
        track->SetText(text);
    }

    CFrameHdr* comment = known(3);
    if (comment == nullptr && info->comment[0] != 0)
        comment = added(3);
    if (comment != nullptr)
    {
        const size_t n = strnlen(info->comment, sizeof(info->comment));
        std::vector<std::uint8_t> data(n + 14, 0);
        std::memcpy(data.data() + 1, "engComments", 11);
        std::memcpy(data.data() + 13, info->comment, n);
        comment->SetData(data.data(), static_cast<std::int32_t>(data.size()));
    }

    std::uint32_t needed = 10;
    for (int i = 0; i < mCount; ++i)
        needed += static_cast<std::uint32_t>(mItems[i]->dataSize + mItems[i]->HeaderSize());
    if (mTagSize < needed)
        ResizeData(needed);
    mBytesUsed = needed;
    mTagSize = needed;
    return true;
}

bool CID3v2::GetMusicInfo(SNDENG_CMusicInfo* info) const
{
    char text[2048];
    for (int i = 0; i < mCount; ++i)
    {
        const CFrameHdr* f = mItems[i];
        if (f->knownIndex < 0 || f->data == nullptr)
            continue;
        const int k = f->knownIndex;
        if (f->version != 2)
        {
            switch (k)
            {
                case 0: frameText(f, 0, info->artist, 256); break;
                case 1: frameText(f, 0, info->album, 256); break;
                case 2: frameText(f, 0, info->title, 256); break;
                case 4: frameText(f, 0, info->encoder, 256); break;
                case 5: frameText(f, 0, info->copyright, 1024); break;
                case 10: frameText(f, 0, info->composer, 256); break;
                case 3: commentText(f, info->comment, 2048); break;
                case 6:
                {
                    std::memset(info->cdIdentifier, 0, sizeof(info->cdIdentifier));
                    int from = 0;
                    while (from < f->dataSize && f->data[from] <= 9)
                        ++from;
                    const int n = std::min(f->dataSize - from, 804);
                    std::memcpy(info->cdIdentifier, f->data + from, static_cast<size_t>(n));
                    info->cdIdentifierLength = n;
                    break;
                }
                case 7:
                    frameText(f, 0, text, 33);
                    info->year = std::atoi(text);
                    break;
                case 8:
                {
                    frameText(f, 0, text, 65);
                    bool numbered = false;
                    const int index = genreIndexOf(text, numbered);
                    info->genreIndex = index;
                    if (numbered && index >= 0 && index < 126)
                        copyLimited(info->genreText, englishGenre(index).c_str(), 255);
                    else if (!numbered && index >= 0)
                        copyLimited(info->genreText, englishGenre(index).c_str(), 255);
                    else
                        copyLimited(info->genreText, text, 255);
                    break;
                }
                case 9:
                    frameText(f, 0, text, 64);
                    setTrack(text, info->track, info->totalTracks);
                    break;
                default: break;
            }
            continue;
        }
        switch (k)
        {
            case 0: frameText(f, 0, info->artist, 256); break;
            case 1: frameText(f, 0, info->album, 256); break;
            case 2: frameText(f, 0, info->title, 256); break;
            case 4: frameText(f, 0, info->encoder, 256); break;
            case 5: frameText(f, 0, info->copyright, 1024); break;
            case 3: commentText(f, info->comment, 256); break;
            case 6:
                frameText(f, 0, text, 33);
                info->year = std::atoi(text);
                break;
            case 7:
            {
                frameText(f, 0, text, 65);
                bool numbered = false;
                info->genreIndex = genreIndexOf(text, numbered);
                break;
            }
            case 8:
                frameText(f, 0, text, 64);
                setTrack(text, info->track, info->totalTracks);
                break;
            default: break;
        }
    }
    return true;
}

bool CID3v2::ResizeData(std::uint32_t size)
{
    if (mTagSize >= size)
        return true;
    const std::uint32_t rounded = roundUp(size);
    if (rounded > kMaxTag)
        return false;
    if (!mParsed)
        Parse();
    auto* grown = new (std::nothrow) std::uint8_t[rounded]();
    if (grown == nullptr)
    {
        SetLastError(kNoMemory);
        return false;
    }
    if (mData != nullptr)
        std::memcpy(grown, mData, std::min({mBytesUsed, mTagSize, rounded}));
    delete[] mData;
    mData = grown;
    mTagSize = rounded;
    SetHeaderSize(mTagSize - 10);
    return true;
}

void CID3v2::SetDataSize(std::uint32_t size, bool round)
{
    mTagSize = round ? roundUp(size) : size;
    SetHeaderSize(mTagSize >= 10 ? mTagSize - 10 : 0);
}

bool CID3v2::WriteHeader(CFileObj* file)
{
    return file != nullptr && file->Seek(mTagOffset < 0 ? 0 : mTagOffset, 0) && file->Write(mHeader, 10) == 10;
}

bool CID3v2::WriteFrames(CFileObj* file)
{
    for (int i = 0; i < mCount; ++i)
    {
        const CFrameHdr* f = mItems[i];
        std::uint8_t header[10] = {};
        const auto size = static_cast<std::uint32_t>(f->dataSize);
        int headerSize = 10;
        if (f->version == 2)
        {
            headerSize = 6;
            std::memcpy(header, f->id, 3);
            header[3] = static_cast<std::uint8_t>(size >> 16);
            header[4] = static_cast<std::uint8_t>(size >> 8);
            header[5] = static_cast<std::uint8_t>(size);
        }
        else
        {
            std::memcpy(header, f->id, 4);
            header[4] = static_cast<std::uint8_t>(size >> 24);
            header[5] = static_cast<std::uint8_t>(size >> 16);
            header[6] = static_cast<std::uint8_t>(size >> 8);
            header[7] = static_cast<std::uint8_t>(size);
        }
        if (file->Write(header, headerSize) != headerSize)
            return false;
        if (f->dataSize > 0 && file->Write(f->data, f->dataSize) != f->dataSize)
            return false;
    }
    return true;
}

namespace
{
bool writeZeros(CFileObj* file, std::int64_t count)
{
    static const std::uint8_t zeros[4096] = {};
    while (count > 0)
    {
        const int n = static_cast<int>(std::min<std::int64_t>(count, sizeof(zeros)));
        if (file->Write(zeros, n) != n)
            return false;
        count -= n;
    }
    return true;
}
}

bool CID3v2::Write(CFileObj* file)
{
    if (file == nullptr)
        return false;
    if (mSpace >= mTagSize)
    {
        if (!WriteHeader(file) || !WriteFrames(file) || !writeZeros(file, mSpace - mTagSize))
        {
            file->Close();
            return false;
        }
        return true;
    }
    return Rewrite(file);
}

bool CID3v2::WriteTo(CFileObj* out)
{
    if (out == nullptr)
        return false;
    const std::int64_t start = out->Tell();
    if (out->Write(mHeader, 10) != 10 || !WriteFrames(out))
        return false;
    const std::int64_t end = start + 10 + static_cast<std::int64_t>(DeclaredSize());
    return writeZeros(out, end - out->Tell());
}

bool CID3v2::Rewrite(CFileObj* file)
{
    const std::string path = file->FilePath();
    if (path.empty())
        return false;
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    const std::string temp =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path) + ".$$$";

    CFileObj tempFile;
    CFileObj* out = &tempFile;
    const auto fail = [&] {
        out->Close();
        std::remove(temp.c_str());
        return false;
    };
    if (!out->Create(temp.c_str()))
        return fail();
    const std::int32_t offset = mTagOffset;
    if (!WriteTo(out))
        return fail();
    const std::uint32_t declaredEnd = 10 + DeclaredSize();

    // The audio after the old tag (or before a tag at the end).
    const std::int64_t from = offset == 0 ? mSpace : 0;
    std::int64_t left = file->Size() - mSpace;
    if (!file->Seek(from, 0))
        return fail();
    std::vector<std::uint8_t> block(kTagCopyBlock);
    while (left > 0)
    {
        const int want = static_cast<int>(std::min<std::int64_t>(left, kTagCopyBlock));
        const int got = file->Read(block.data(), want);
        if (got <= 0 || out->Write(block.data(), got) != got)
            return fail();
        left -= got;
    }
    out->Close();
    file->Close();
    // One rename replaces the tagged file; on failure it stays as it was.
    if (std::rename(temp.c_str(), path.c_str()) != 0)
    {
        std::remove(temp.c_str());
        file->Open(path.c_str(), 0, 1);
        return false;
    }
    mSpace = declaredEnd;
    mTagOffset = 0;
    return file->Open(path.c_str(), 0, 1) != 0;
}
