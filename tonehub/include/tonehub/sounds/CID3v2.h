// An ID3 version 2 tag kept as a list of frames: read from a file, filled
// from a music information record and written back, in place when the file
// holds room enough, else by rewriting the file with a larger tag.
#pragma once

#include <cstdint>

class CFileObj;
class SNDENG_CMusicInfo;

// One frame: a 4-character ID (version 3) or a 3-character ID (version 2).
class CFrameHdr
{
public:
    CFrameHdr() = default;
    virtual ~CFrameHdr();
    CFrameHdr(const CFrameHdr&) = delete;
    CFrameHdr& operator=(const CFrameHdr&) = delete;

    // Replaces the data by encoding byte 0, the text and a terminator.
    void SetText(const char* text);
    // Replaces the data by a copy of length bytes.
    void SetData(const std::uint8_t* bytes, std::int32_t length);
    // The frame's header size in the written tag.
    std::int32_t HeaderSize() const { return version == 2 ? 6 : 10; }

    std::int32_t knownIndex = -1;
    char id[5] = {};
    std::int32_t version = 3;
    std::int32_t dataSize = 0;
    std::int32_t flags = 0;
    std::uint8_t* data = nullptr;
};

class CID3v2
{
public:
    CID3v2();
    virtual ~CID3v2();
    CID3v2(const CID3v2&) = delete;
    CID3v2& operator=(const CID3v2&) = delete;

    void Init();
    // An empty tag of at least size bytes at the start of a new file.
    bool NewTag(std::uint32_t size, const char* unused = nullptr);
    bool FindTagInFile(CFileObj* file);
    bool Read(CFileObj* file);
    std::uint8_t* GetData();
    std::uint8_t* tagData() const { return mData; }
    std::uint32_t tagSize() const { return mTagSize; }
    std::int32_t TagOffset() const { return mTagOffset; }
    void setTagOffset(std::int32_t offset) { mTagOffset = offset; }
    std::uint32_t Space() const { return mSpace; }
    const std::uint8_t* Header() const { return mHeader; }

    void Parse();
    std::uint32_t GetBytesUsed();

    CFrameHdr* AddFrame(const char* id, int version, const char* text);
    CFrameHdr* AddFrame(const char* id, int version, const std::uint8_t* bytes, std::int32_t length);
    CFrameHdr* AddFrame(const char* id, int version, int number);
    CFrameHdr* FindFrame(const char* id, const char* otherId) const;
    int FrameCount() const { return mCount; }
    CFrameHdr* Frame(int index) const { return index >= 0 && index < mCount ? mItems[index] : nullptr; }

    bool PutMusicInfo(const SNDENG_CMusicInfo* info);
    bool GetMusicInfo(SNDENG_CMusicInfo* info) const;
    static bool GetGenreString(char* out, int index);

    bool ResizeData(std::uint32_t size);
    void SetDataSize(std::uint32_t size, bool round);
    static void EncodeSize(std::uint32_t& out, std::uint32_t size, int bytes);
    static void DecodeSize(std::uint32_t& out, std::uint32_t stored, int bytes);

    bool WriteHeader(CFileObj* file);
    bool Write(CFileObj* file);
    // Writes the tag as the start of a new file at out's current position:
    // header, frames and zero padding up to the size the header declares.
    bool WriteTo(CFileObj* out);

private:
    CFrameHdr* Append(CFrameHdr* frame);
    CFrameHdr* NewFrame(const char* id, int version);
    void DeleteFrames();
    void SetHeaderSize(std::uint32_t declared);
    std::uint32_t DeclaredSize() const;
    bool WriteFrames(CFileObj* file);
    bool Rewrite(CFileObj* file);

    // Growable array of owned frames.
    int mCapacity = 0;
    int mCount = 0;
    int mStep = 10;
    CFrameHdr** mItems = nullptr;

    std::uint8_t* mData = nullptr;
    std::uint8_t mHeader[10] = {};
    std::uint32_t mBytesUsed = 0;
    bool mReadComplete = false;
    bool mParsed = false;
    std::uint32_t mTagSize = 0;
    std::uint32_t mSpace = 0;
    std::int32_t mTagOffset = -1;
};
