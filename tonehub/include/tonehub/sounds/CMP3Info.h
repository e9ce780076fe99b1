// Scans an MPEG audio file's frame headers: where the audio starts and ends,
// its sample rate, mode and channels, bit rate (constant or variable, from a
// "Xing" header), and which ID3 tags it carries.
#pragma once

#include "tonehub/sounds/CFrameHeader.h"
#include "tonehub/sounds/CId3Tag.h"
#include "tonehub/sounds/CVBitRate.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <cstdint>

class CRefObj;

class CMP3Info
{
public:
    CMP3Info() = default;

    // 0 on success, 2 for a null stream, 4 when no valid frame header is found.
    int loadInfo(CRefObj* stream);
    // Milliseconds found by walking every frame.
    int GetLengthByCountingFrames(CRefObj* stream);
    // Reads only the ID3v1 tag; 1 when found.
    int getID3InfoOnly(CRefObj* stream);

    float GetAverageFrameSize() const;
    int getNumberOfFrames() const;
    int getBitrate() const;
    int getLengthInSeconds() const;
    int Channels() const { return mHeader.getModeIndex() == 3 ? 1 : 2; }
    void getMode(char* out) const { mHeader.getMode(out); }
    // "MPEG 1 Layer III" and the like.
    void getVersion(char* out) const;

    int getFrequency() const { return mHeader.getFrequency(); }
    int getLayer() const { return mHeader.getLayer(); }
    int getLayerIndex() const { return mHeader.getLayerIndex(); }
    float getZeVersion() const { return mHeader.getVersion(); }
    int Copyrighted() const { return mHeader.getCoprightBit(); }
    int Original() const { return mHeader.getOrginalBit(); }
    int Private() const { return mHeader.getPrivateBit(); }

    // ID3v1 fields (at most 30 characters).
    void getTitle(char* out) const;
    void getArtist(char* out) const;
    void getAlbum(char* out) const;
    void getComment(char* out) const;
    void getComposer(char* out) const;
    // The localised name of the tag's genre, at most 31 characters (out: 32 bytes).
    void getGenre(char* out) const;
    int getYear() const { return mId3v1.getYear(); }
    int getTrackNumber() const { return mId3v1.getTrackNumber(); }
    int getGenreIndex() const { return mId3v1.getGenreIndex(); }
    const char* TitleString() const { return mId3v1.TitleString(); }
    const char* ArtistString() const { return mId3v1.ArtistString(); }
    const char* AlbumString() const { return mId3v1.AlbumString(); }

    int getFileSize() const { return mFileSize; }
    int DataStart() const { return mDataStart; }
    int DataEnd() const { return mDataEnd; }
    int DataSize() const { return mDataEnd - mDataStart; }
    unsigned GetTagSize() const { return mTagSize; }
    _tTagTypedef GetTagType() const { return mTagType; }
    int GetID3V2TagOffset() const { return mId3v2Offset; }
    int isTagged() const { return mId3v1Found; }
    int isVBitRate() const { return (mHasVbrHeader != 0 || mVbrByFrames != 0) ? 1 : 0; }
    int BestSamplingRate() const { return mBestRate; }
    int BestMode() const { return mBestMode; }
    int BestNumChannels() const { return mBestChannels; }
    int BestBitrate() const { return mBestBitrate; }
    const CFrameHeader& FrameHeader() const { return mHeader; }
    const CVBitRate& VbrHeader() const { return mVbr; }
    int HasVbrHeader() const { return mHasVbrHeader; }

private:
    // The total size of an ID3v2 tag at the stream position, 0 when there is none.
    static std::int64_t readId3v2Size(CRefObj* stream, std::int64_t at);
    bool readId3v1(CRefObj* stream);
    bool readHeaderAt(std::int64_t offset, CFrameHeader& header);

    CFrameHeader mHeader;
    CVBitRate mVbr;
    CId3Tag mId3v1;
    int mHasVbrHeader = 0;
    int mVbrByFrames = 0;
    int mId3v1Found = 0;
    _tTagTypedef mTagType = kTagNone;
    int mId3v2Offset = 0;
    CRefObj* mSource = nullptr;
    int mFileSize = 0;
    int mDataStart = 0;
    int mDataEnd = 0;
    unsigned mTagSize = 0;
    int mBestRate = 1;
    int mBestMode = 3;
    int mBestChannels = 1;
    int mBestBitrate = 0;
};
