#include "tonehub/sounds/CMP3Info.h"

#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int kWindow = 8192;
constexpr int kSampledFrames = 10;

void copyField(char* out, const char* text)
{
    if (out == nullptr)
        return;
    std::strncpy(out, text, 30);
    out[30] = 0;
}
}

std::int64_t CMP3Info::readId3v2Size(CRefObj* stream, std::int64_t at)
{
    unsigned char header[10];
    if (stream->Seek(at, 0) == 0 || stream->Read(header, 10) != 10)
        return 0;
    if (header[0] != 'I' || header[1] != 'D' || header[2] != '3' || header[3] == 0xFF || header[4] == 0xFF)
        return 0;
    if ((header[6] | header[7] | header[8] | header[9]) & 0x80)
        return 0;
    const std::int64_t size = (static_cast<std::int64_t>(header[6]) << 21) | (header[7] << 14) | (header[8] << 7) |
                              header[9];
    // A footer (version 4) repeats the header at the end of the tag.
    const std::int64_t footer = (header[3] >= 4 && (header[5] & 0x10) != 0) ? 10 : 0;
    return 10 + size + footer;
}

bool CMP3Info::readHeaderAt(std::int64_t offset, CFrameHeader& header)
{
    unsigned char bytes[4];
    if (mSource == nullptr || mSource->Seek(offset, 0) == 0 || mSource->Read(bytes, 4) != 4)
        return false;
    header.loadHeader(bytes);
    return true;
}

bool CMP3Info::readId3v1(CRefObj* stream)
{
    mId3v1 = CId3Tag();
    if (mFileSize < 128)
        return false;
    unsigned char tag[128];
    if (stream->Seek(mFileSize - 128, 0) == 0 || stream->Read(tag, 128) != 128)
        return false;
    return mId3v1.loadTag(tag) != 0;
}

int CMP3Info::loadInfo(CRefObj* stream)
{
    mTagSize = 0;
    mTagType = kTagNone;
    mId3v2Offset = 0;
    if (stream == nullptr)
        return 2;
    std::int64_t scan = stream->Tell();
    const std::int64_t size = stream->Size();
    mFileSize = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    mSource = stream;

    const std::int64_t tag = readId3v2Size(stream, scan);
    if (tag > 0)
    {
        mTagSize = static_cast<unsigned>(tag);
        mTagType = kTagID3v2;
        mId3v2Offset = static_cast<int>(scan);
        scan += tag;
    }

    mBestRate = 1;
    mBestChannels = 1;
    mBestMode = 3;
    mBestBitrate = 0;
    mVbrByFrames = 0;

    std::vector<unsigned char> window(kWindow);
    std::int64_t windowStart = -1;
    int windowLength = 0;
    std::int64_t position = scan;
    std::int64_t firstOffset = -1;
    std::int64_t decidingOffset = -1;
    int firstBitrate = 0;
    int firstMode = 0;
    int sampled = 0;
    double rateSum = 0.0;
    int rates[kSampledFrames] = {};
    std::int64_t offsets[kSampledFrames] = {};

    while (position + 4 <= mFileSize)
    {
        if (windowStart < 0 || position < windowStart || position + 4 > windowStart + windowLength)
        {
            if (stream->Seek(position, 0) == 0)
                break;
            windowLength = stream->Read(window.data(), kWindow);
            windowStart = position;
            if (windowLength < 4)
                break;
        }
        CFrameHeader header;
        header.loadHeader(window.data() + (position - windowStart));
        const int frameSize = header.getFrameSize();
        if (header.isValidHeader() == 0 || frameSize <= 0)
        {
            ++position;
            continue;
        }
        const int bitrate = header.getBitrate();
        const int rate = header.getFrequency();
        if (firstOffset < 0)
        {
            firstOffset = position;
            decidingOffset = position;
            mBestBitrate = bitrate;
            firstBitrate = bitrate;
            firstMode = header.getModeIndex();
        }
        else
        {
            if (bitrate != firstBitrate || header.getModeIndex() != firstMode)
                mVbrByFrames = 1;
            if (bitrate > mBestBitrate)
                mBestBitrate = bitrate;
        }
        rateSum += rate;
        rates[sampled] = rate;
        offsets[sampled] = position;
        if (rate > mBestRate)
        {
            mBestRate = rate;
            decidingOffset = position;
        }
        if (header.getModeIndex() < mBestMode)
            mBestMode = header.getModeIndex();
        if (mBestMode != 3)
            mBestChannels = 2;
        position += frameSize;
        if (++sampled == kSampledFrames)
            break;
    }

    if (sampled > 0 && mBestRate > 0)
    {
        const double average = rateSum / sampled;
        if (std::fabs(average - mBestRate) / mBestRate >= 0.4)
        {
            static constexpr int kRates[7] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
            int bestIndex = -1;
            int bestCount = 0;
            std::int64_t bestFirst = -1;
            for (int r = 0; r < 7; ++r)
            {
                int count = 0;
                std::int64_t first = -1;
                for (int i = 0; i < sampled; ++i)
                {
                    if (rates[i] == kRates[r])
                    {
                        if (first < 0)
                            first = offsets[i];
                        ++count;
                    }
                }
                if (count > bestCount)
                {
                    bestCount = count;
                    bestIndex = r;
                    bestFirst = first;
                }
            }
            if (bestIndex >= 0)
            {
                LogFmtA("***>>>MP3 Using Highest Count Sample Rate %d instead of Max sample rate %d   ( Avg Sample "
                        "Rate = %0.1f )",
                        kRates[bestIndex], mBestRate, average);
                mBestRate = kRates[bestIndex];
                decidingOffset = bestFirst;
                CFrameHeader header;
                if (readHeaderAt(decidingOffset, header) && header.isValidHeader() != 0)
                {
                    mBestBitrate = header.getBitrate();
                    mBestChannels = 1;
                    mBestMode = 3;
                    if (header.getModeIndex() < 3)
                    {
                        mBestMode = header.getModeIndex();
                        mBestChannels = 2;
                    }
                }
            }
        }
    }

    if (!readHeaderAt(decidingOffset >= 0 ? decidingOffset : position, mHeader) || mHeader.isValidHeader() == 0)
        return 4;

    mDataStart = static_cast<int>(firstOffset);
    const bool mono = mHeader.getModeIndex() == 3;
    const int sideInfo = mHeader.getVersionIndex() == 3 ? (mono ? 21 : 36) : (mono ? 13 : 21);
    unsigned char xing[12] = {};
    if (stream->Seek(mDataStart + sideInfo, 0) != 0 && stream->Read(xing, 12) == 12)
        mHasVbrHeader = mVbr.loadHeader(xing);
    else
        mHasVbrHeader = 0;

    mDataEnd = mFileSize;
    if (readId3v1(stream))
    {
        mId3v1Found = 1;
        mDataEnd -= 128;
        if (mTagType != kTagID3v2)
        {
            mTagSize = 128;
            mTagType = kTagID3v1;
        }
    }
    else
    {
        mId3v1Found = 0;
    }
    return 0;
}

int CMP3Info::GetLengthByCountingFrames(CRefObj* stream)
{
    if (stream == nullptr)
        return 0;
    std::int64_t position = stream->Tell();
    const std::int64_t size = stream->Size();
    mFileSize = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    mSource = stream;
    const std::int64_t tag = readId3v2Size(stream, position);
    if (tag > 0)
    {
        mTagSize = static_cast<unsigned>(tag);
        mTagType = kTagID3v2;
        position += tag;
    }
    std::vector<unsigned char> window(kWindow);
    std::int64_t windowStart = -1;
    int windowLength = 0;
    double seconds = 0.0;
    while (position + 4 <= mFileSize)
    {
        if (windowStart < 0 || position < windowStart || position + 4 > windowStart + windowLength)
        {
            if (stream->Seek(position, 0) == 0)
                break;
            windowLength = stream->Read(window.data(), kWindow);
            windowStart = position;
            if (windowLength < 4)
                break;
        }
        CFrameHeader header;
        header.loadHeader(window.data() + (position - windowStart));
        const int frameSize = header.getFrameSize();
        if (header.isValidHeader() == 0 || frameSize <= 0)
        {
            ++position;
            continue;
        }
        seconds += static_cast<double>(header.getSamplesPerFrame()) / header.getFrequency();
        position += frameSize;
    }
    return static_cast<int>(seconds * 1000.0);
}

int CMP3Info::getID3InfoOnly(CRefObj* stream)
{
    if (stream == nullptr)
        return 0;
    const std::int64_t size = stream->Size();
    mFileSize = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    mDataEnd = mFileSize;
    mId3v1Found = readId3v1(stream) ? 1 : 0;
    if (mId3v1Found != 0)
    {
        mTagSize = 128;
        mTagType = kTagID3v1;
    }
    return mId3v1Found;
}

float CMP3Info::GetAverageFrameSize() const
{
    const int frames = mVbr.getNumberOfFrames();
    if (mHasVbrHeader != 0 && frames > 1 && mFileSize >= frames)
        return static_cast<float>(mFileSize) / frames;
    const int rate = mHeader.getFrequency();
    if (rate == 0)
        return 0.0f;
    return static_cast<float>(1000.0 * mHeader.getBitrate() / rate * mHeader.getFrameFactor());
}

int CMP3Info::getNumberOfFrames() const
{
    if (mHasVbrHeader != 0 && mVbr.getNumberOfFrames() > 1)
        return mVbr.getNumberOfFrames();
    const float average = GetAverageFrameSize();
    return average > 0.0f ? static_cast<int>(mFileSize / average) : 0;
}

int CMP3Info::getBitrate() const
{
    if (mHasVbrHeader == 0)
        return mHeader.getBitrate();
    const float average = GetAverageFrameSize();
    if (mVbr.getNumberOfFrames() <= 1 && (average <= 0.0f || mFileSize / average <= 1.0f))
        return mHeader.getBitrate();
    const int frames = getNumberOfFrames();
    const int factor = mHeader.getFrameFactor();
    if (frames <= 0 || factor == 0)
        return mHeader.getBitrate();
    return static_cast<int>(static_cast<double>(mFileSize) / frames * mHeader.getFrequency() / (factor * 1000.0));
}

int CMP3Info::getLengthInSeconds() const
{
    const int bitrate = getBitrate();
    if (bitrate <= 0)
        return 0;
    return static_cast<int>(static_cast<std::int64_t>(mFileSize) * 8 / 1000 / bitrate);
}

void CMP3Info::getVersion(char* out) const
{
    if (out == nullptr)
        return;
    static const char* const kRoman[4] = {"", "I", "II", "III"};
    const int layer = mHeader.getLayer();
    std::sprintf(out, "MPEG %g Layer %s", static_cast<double>(mHeader.getVersion()),
                 layer >= 1 && layer <= 3 ? kRoman[layer] : "");
}

void CMP3Info::getTitle(char* out) const
{
    copyField(out, mId3v1.TitleString());
}

void CMP3Info::getArtist(char* out) const
{
    copyField(out, mId3v1.ArtistString());
}

void CMP3Info::getAlbum(char* out) const
{
    copyField(out, mId3v1.AlbumString());
}

void CMP3Info::getComment(char* out) const
{
    char text[31];
    mId3v1.getComment(text);
    copyField(out, text);
}

void CMP3Info::getComposer(char* out) const
{
    char text[31];
    mId3v1.getComposer(text);
    copyField(out, text);
}

void CMP3Info::getGenre(char* out) const
{
    if (out == nullptr)
        return;
    // genreString only writes into the text when the flag is set; the tag is a copy.
    CId3Tag tag(mId3v1);
    char name[256] = {};
    tag.genreString(name, 1);
    std::strncpy(out, name, 31);
    out[31] = 0;
}
