// A plain track kind and a minimal clip kind over the real CClip for the clip
// tests, and the environment they install.
#pragma once

#include "CClip.h"
#include "ClipServices.h"
#include "CTrack.h"
#include "TrackServices.h"

#include "utilities/CUndoMgr.h"

#include <string>
#include <vector>

namespace clipstest
{
class PlainTrack : public CTrack
{
public:
    // One take lane.
    PlainTrack() : CTrack(false)
    {
        kind = 9;
        InsertLane(false, false, 0, false, -1, false, false);
    }
    PlainTrack(const PlainTrack& source) : CTrack(source) {}
    CTrack* Clone() const override { return new PlainTrack(*this); }
    void SnapshotState() override {}
    bool AddStateUndo(bool, const char*, int) override { return true; }
    bool IsArmed() const override { return false; }
    bool IsSolo() const override { return solo; }
    bool IsMute() const override { return mute; }
    bool IsMonitoring() const override { return false; }
    double GetVolume() const override { return 1.0; }
    double GetVolumeSliderPosition() const override { return 0.5; }
    double GetPan() const override { return 0.0; }
    bool Chill(bool) override { return false; }
    bool ThawOut(bool, bool) override { return true; }
    int Bounce(int) override { return -1; }
    bool AcceptsClips() const override { return true; }
    bool solo = false;
    bool mute = false;
};

// A clip kind whose times are plain fields; it counts its destructions.
class PlainClip : public CClip
{
public:
    explicit PlainClip(int* destroyed = nullptr) : CClip(kClipAudio), destroyedCount(destroyed) {}
    PlainClip(const PlainClip& source) : CClip(source), start(source.start), length(source.length),
                                         destroyedCount(source.destroyedCount)
    {
    }
    ~PlainClip() override
    {
        if (destroyedCount != nullptr)
            ++*destroyedCount;
    }
    CClip* Copy(double, double) override { return new PlainClip(*this); }
    bool GetObeyTempoMap() const override { return followTempo; }
    void SetObeyTempoMap(bool v, bool) override { followTempo = v; }
    double GetTempo() const override { return tempo; }
    double GetDetectedTempo() override { return 0.0; }
    void SetTempo(double t, bool) override { tempo = t; }
    bool GetObeyKeyMap() const override { return false; }
    void SetObeyKeyMap(bool, bool) override {}
    bool GetPitchRateCorrect() const override { return false; }
    void SetPitchRateCorrect(bool, bool) override {}
    std::int32_t GetKey() const override { return key; }
    void SetKey(std::int32_t k, bool) override { key = k; }
    double GetRate() const override { return rate; }
    void SetRate(double r, bool) override { rate = r; }
    double GetPitchShift() const override { return 0.0; }
    void SetPitchShift(double, bool) override {}
    void SaveUndoState() override { ++saves; }
    bool AddUndo(bool, const char* k, bool) override
    {
        undoKeys.push_back(k != nullptr ? k : "");
        return true;
    }
    double GetAbsoluteOffset(bool) const override { return start; }
    double GetLength() const override { return length; }
    double GetMediaLength() const override { return length; }
    double GetTempoAdjustedStart() const override { return start; }
    double GetTempoAdjustedLength() const override { return length; }
    bool Reload() override { return true; }
    int GetTimeSigNumerator() const override { return numerator; }
    int GetTimeSigDenominator() const override { return denominator; }

    double start = 0.0;
    double length = 1000.0;
    double rate = 1.0;
    bool followTempo = false;
    int numerator = 4;
    int denominator = 4;
    int saves = 0;
    std::vector<std::string> undoKeys;
    int* destroyedCount = nullptr;
};

// A performance-panel slot holding one reference on its clip.
class PlainSlot : public IClipSlot
{
public:
    ~PlainSlot() { SetClip(nullptr); }
    CClip* GetClip() const override { return clip; }
    void SetClip(CClip* c) override
    {
        if (c == clip)
            return;
        CClip* old = clip;
        clip = c;
        if (c != nullptr)
            c->IncrementRefCount();
        DeleteMyObject(old);
    }
    void ForgetClip(CClip* c) override
    {
        if (clip == c)
            clip = nullptr;
    }
    int GetWidth() const override { return width; }
    int GetHeight() const override { return 60; }
    std::int32_t GetNumber() const override { return number; }
    CTrack* GetLaneTrack() const override { return laneTrack; }
    std::int32_t GetLaneID() const override { return -1; }
    void StopClip() override { ++stops; }
    CClip* clip = nullptr;
    CTrack* laneTrack = nullptr;
    int width = 104;
    int number = 3;
    int stops = 0;
};

struct ScopedClipEnvironment
{
    ScopedClipEnvironment() { Tracks().undo = &undo; }
    ~ScopedClipEnvironment()
    {
        Tracks() = TrackEnvironment();
        Clips() = ClipEnvironment();
    }
    CUndoMgr undo{1000};
};
}
