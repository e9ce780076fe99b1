// The tracks of a render: one record per file or per tagged section.
#pragma once

#include <cstdint>

struct _renderWorkerTrackStruct
{
    double startTime; // ms
    double endTime;   // ms
    char title[256];
    char artist[256];
    char album[256];
    char genre[256];
    std::int32_t trackNumber;
    std::int32_t genreNumber;
    std::int32_t year;
    char comment[1024];
    char copyright[260];
};

// A growable array of owned records.
class CTrackRenderList
{
public:
    CTrackRenderList() = default;
    virtual ~CTrackRenderList();
    CTrackRenderList(const CTrackRenderList& other);
    CTrackRenderList& operator=(const CTrackRenderList& other);

    bool AddTrackInfo(double startTime, double endTime, const char* title, const char* artist, const char* album,
                      const char* genre, int genreNumber, std::int32_t year, const char* comment,
                      const char* copyright, int trackNumber);
    bool AddTrackInfo(const _renderWorkerTrackStruct& track);
    void ClearTracks();
    bool Copy(const CTrackRenderList* other);
    // Null when the index is not below the count.
    _renderWorkerTrackStruct* GetTrack(int index) const;
    int NumTracks() const { return mCount; }

private:
    void Append(_renderWorkerTrackStruct* record);

    std::int32_t mCapacity = 0;
    std::int32_t mCount = 0;
    std::int32_t mGrowBy = 10;
    _renderWorkerTrackStruct** mTracks = nullptr;
};
