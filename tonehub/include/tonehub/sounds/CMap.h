// The volume, pan and rate envelopes of a sound as one time-ordered event
// list, stored as the "smap" chunk.
#pragma once

#include "platform/wintypes.h"
#include "utilities/CMyArrayList.h"

#include <cstdint>

class CRIFF;

enum TMapType : std::int32_t
{
    kMapVolume = 0,
    kMapPan = 1,
    kMapRate = 2,
    kMapAllTypes = 10
};

// One event; its time is the sort value of the map's list.
struct _tvol_pan_data
{
    std::int32_t type;
    std::int32_t reserved1;
    void* data;
    std::uint32_t length;
    std::int32_t reserved2;
};

constexpr DWORD FOURCC_SMAP = 0x70616d73; // "smap"

class CMap
{
public:
    using TypeCombineCallback = void (*)(_tvol_pan_data*, _tvol_pan_data*, _tvol_pan_data*);

    CMap();
    CMap(const CMap& source);
    CMap(const CMap& source, int from, int to);
    CMap& operator=(const CMap&) = delete;
    virtual ~CMap();
    // type -1 counts every event.
    virtual int NumEvents(int type);

    // Data blocks come from malloc; the map owns them once added.
    int AddEvent(int type, int time, void* data, std::uint32_t length);
    int AddSimpleEvent(int type, int time, double value);
    int AddCalcSimplePoint(int type, int time, double a, double b);
    void SetDefaultMap(int length, int type);

    double GetSimpleValueAtTime(int time, int type) const;
    _tvol_pan_data* GetEventData(int index, int* time = nullptr) const;
    _tvol_pan_data* GetNextEvent(int type, int& index, int* time = nullptr) const;
    _tvol_pan_data* GetDataBefore(int time, int type, int* eventTime = nullptr, int* index = nullptr) const;
    int EventNumberToIndex(int number, int type) const;
    int IndexToEventNumber(int index, TMapType& type) const;

    void RemoveEvent(int index);
    void RemoveSimpleEvent(int type, int time);
    void RemoveSimpleEventByIndex(int index);
    void RemoveAllSimpleEvents(int type);

    int Copy(const CMap& source, int type, int from, int to);
    int Copy(const CMap& source, int type);
    void CombineMap(const CMap& other, int offset, int type);
    void OffsetEvents(int type, int offset, int unused1 = 0, int unused2 = 0);
    void AdjustEndPoint(int type, int newTime);
    void ScaleEvents(double factor);
    void InvertSimpleEvents(int type);
    void MultiplySimpleEvents(int type, double factor);

    double GetRateMapAdjustedTime(int time) const;
    double GetRateTime(int time) const;

    std::uint32_t MapSaveSize() const;
    int WriteMap(CRIFF* writer) const;
    int ReadMap(CRIFF* reader);

    int LastIndex() const { return m_lastIndex; }
    double GetLegacyRate() const { return m_legacyRate; }
    void SetLegacyRate(double rate) { m_legacyRate = rate; }
    void SetTypeCombineCallback(int type, TypeCombineCallback callback);

private:
    void CopyType(const CMap& source, int type, int from, int to);
    void OffsetType(int type, int offset);
    void AdjustEndPointOfType(int type, int newTime);
    double RateIntegral(int time, bool reciprocal) const;
    void FreeEventAt(int index);

    CMyArrayList m_events;
    int m_lastIndex = -1;
    double m_legacyRate = 1.0;
};
