#include "tonehub/mixer/CTrackRenderList.h"

#include <cstring>

namespace
{
void CopyRecordText(char* target, size_t size, const char* source)
{
    if (source == nullptr)
        return;
    std::strncpy(target, source, size - 1);
    target[size - 1] = 0;
}
} // namespace

CTrackRenderList::~CTrackRenderList()
{
    ClearTracks();
}

CTrackRenderList::CTrackRenderList(const CTrackRenderList& other)
{
    Copy(&other);
}

CTrackRenderList& CTrackRenderList::operator=(const CTrackRenderList& other)
{
    if (this != &other)
        Copy(&other);
    return *this;
}

void CTrackRenderList::Append(_renderWorkerTrackStruct* record)
{
    if (mCount == mCapacity)
    {
        auto** grown = new _renderWorkerTrackStruct*[static_cast<size_t>(mCapacity + mGrowBy)]();
        for (int i = 0; i < mCount; ++i)
            grown[i] = mTracks[i];
        delete[] mTracks;
        mTracks = grown;
        mCapacity += mGrowBy;
    }
    mTracks[mCount++] = record;
}

bool CTrackRenderList::AddTrackInfo(double startTime, double endTime, const char* title, const char* artist,
                                    const char* album, const char* genre, int genreNumber, std::int32_t year,
                                    const char* comment, const char* copyright, int trackNumber)
{
    auto* record = new _renderWorkerTrackStruct;
    std::memset(record, 0, sizeof(*record));
    record->startTime = startTime;
    record->endTime = endTime;
    CopyRecordText(record->title, sizeof(record->title), title);
    CopyRecordText(record->artist, sizeof(record->artist), artist);
    CopyRecordText(record->album, sizeof(record->album), album);
    CopyRecordText(record->genre, sizeof(record->genre), genre);
    record->genreNumber = genreNumber;
    record->year = year;
    CopyRecordText(record->comment, sizeof(record->comment), comment);
    CopyRecordText(record->copyright, sizeof(record->copyright), copyright);
    record->trackNumber = trackNumber;
    Append(record);
    return true;
}

bool CTrackRenderList::AddTrackInfo(const _renderWorkerTrackStruct& track)
{
    auto* record = new _renderWorkerTrackStruct;
    std::memcpy(record, &track, sizeof(track));
    Append(record);
    return true;
}

void CTrackRenderList::ClearTracks()
{
    for (int i = 0; i < mCount; ++i)
        delete mTracks[i];
    delete[] mTracks;
    mTracks = nullptr;
    mCount = 0;
    mCapacity = 0;
}

bool CTrackRenderList::Copy(const CTrackRenderList* other)
{
    if (other == this)
        return true;
    ClearTracks();
    if (other)
        for (int i = 0; i < other->NumTracks(); ++i)
            AddTrackInfo(*other->GetTrack(i));
    return true;
}

_renderWorkerTrackStruct* CTrackRenderList::GetTrack(int index) const
{
    return index >= 0 && index < mCount ? mTracks[index] : nullptr;
}
