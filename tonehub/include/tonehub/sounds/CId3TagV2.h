// The ID3 version 2 tag at the start of an MP3 file: reads its frames into a
// TMusicInfo, looks up and changes single frames, rebuilds the tag from a
// TMusicInfo and writes it back. Versions 2.2, 2.3 and 2.4.
#pragma once

#include <cstdint>

class CFileObj;
struct TMusicInfo;

class CId3TagV2
{
public:
    explicit CId3TagV2(std::uint32_t size = 2048);
    virtual ~CId3TagV2();
    CId3TagV2(const CId3TagV2&) = delete;
    CId3TagV2& operator=(const CId3TagV2&) = delete;

    bool Read(CFileObj* file, std::uint32_t size);
    std::uint32_t ReadSize(CFileObj* file);
    bool GetMusicInfo(TMusicInfo* music);

    void GetTitle(char* out);
    void GetArtist(char* out);
    void GetAlbum(char* out);
    void GetComments(char* out);
    void GetEncoder(char* out);
    void GetCopyright(char* out);
    void GetGenre(char* out);
    void GetGenreIndex(int& index);
    void GetYear(int& year);
    void GetTrack(int& track, int& total);
    void GetMCDI(std::uint8_t* bytes, int& length);
    int GetId3V2Version() const { return mHeader[3]; }

    bool UpdateTitle(const char* text, bool overwrite);
    bool UpdateArtist(const char* text, bool overwrite);
    bool UpdateAlbum(const char* text, bool overwrite);
    bool UpdateComments(const char* text, bool overwrite);
    bool UpdateEncoder(const char* text, bool overwrite);
    bool UpdateCopyright(const char* text, bool overwrite);
    bool UpdateGenre(const char* text, bool overwrite);
    bool UpdateGenreIndex(int index, bool overwrite);
    bool UpdateYear(int year, bool overwrite);
    bool UpdateTrack(int track, int total, bool overwrite);
    bool UpdateMCDI(const std::uint8_t* bytes, int length, bool overwrite);
    bool UpdateFromMusicInfo(const TMusicInfo* music);

    bool Write(CFileObj* file);
    bool WriteHeader(CFileObj* file);
    bool WriteSize(CFileObj* file);
    bool CreateInitialTagV2(CFileObj* file);

    void SetSize(std::uint32_t size);
    std::uint32_t Size() const { return mDataSize + 10; }
    std::uint32_t DataSize() const { return mDataSize; }
    std::uint8_t* Data();
    std::uint32_t BytesUsed() { return GetBytesUsed(); }

private:
    void Init(std::uint32_t size);
    bool Resize(std::uint32_t size);
    bool FindFrame(const char* id, std::uint32_t& offset, std::uint32_t& size);
    std::uint32_t GetBytesUsed();
    bool GetFrame(int index, TMusicInfo* music);
    bool UpdateFrame(int index, const TMusicInfo* music, bool overwrite);
    // Size of the frame at offset (data bytes), from its header.
    std::uint32_t FrameDataSize(std::uint32_t offset) const;
    // Bytes before the first frame (an extended header).
    std::uint32_t FramesStart() const;

    std::uint8_t mHeader[10] = {};
    std::int32_t mFrameHeaderSize = 10;
    std::uint8_t* mData = nullptr;
    std::uint32_t mDataSize = 0;
    std::uint32_t mBytesUsed = 0;
    bool mReadComplete = false;
    std::uint32_t mPreviousDataSize = 0;
    bool mResized = false;
};

void GetLangCode(char* out);
void SetLangCode(const char* code);
