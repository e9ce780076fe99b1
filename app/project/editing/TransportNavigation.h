// Navigation commands (markers, previous and next marker, start, end, a given
// time), the marker commands (add one, delete all), play/stop and record, the
// mix-to-CD command and closing and reopening the audio device, as calls on the
// transport, the ruler's markers, the caret and the arrangement's scroll.
#pragma once

#include "tonehub/mixer/CPCMMixer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CArrangementZoom;
class CProjectEditor;
class IArrangementTimes;
class IArrangementViewport;

// One marker of the ruler as navigation sees it.
struct TNavMarker
{
    std::int32_t id = 0;
    double time = 0.0; // real ms
    int key = -1;      // 0..11, -1 without a key
};

// The ruler's marker list, indexed from 0 in time order (the arrangement's
// ruler implements it).
class IProjectMarkers
{
public:
    virtual int GetMarkerCount() const = 0;
    virtual bool GetMarkerAtIndex(int index, TNavMarker& out) const = 0;
    // -1 when no marker has the id.
    virtual int GetMarkerIndexByID(std::int32_t id) const = 0;
    // A marker at a real time with a colour (ARGB), with undo.
    virtual bool AddMarker(double realTime, std::uint32_t colour) = 0;
    // refresh: the last deletion of a run refreshes the ruler.
    virtual bool DeleteMarker(int index, bool refresh) = 0;
    // The marker snapshot around a run of deletions, for undo.
    virtual void TakeMarkerSnapshot() = 0;
    virtual void CommitMarkerSnapshot() = 0;
    // A marker's key changed with undo (lastEdit ends the edit).
    virtual bool SetMarkerKey(int index, int key, bool lastEdit) = 0;
    // A real time snapped at a snap level.
    virtual double SnapTime(double realTime, int snapLevel) const = 0;
    virtual std::vector<std::uint32_t> MarkerColours() const = 0;
    // The marker dialog (modal) for a time; it adds the marker itself.
    virtual void OpenMarkerDialog(double realTime) = 0;

protected:
    ~IProjectMarkers() = default;
};

// The transport bar and the playback indicator.
class INavigationTransport
{
public:
    virtual bool IsPlaying() const = 0;
    virtual bool IsRecording() const = 0;
    // Playback from a tempo-adjusted time.
    virtual void PlayFrom(double adjustedTime) = 0;
    virtual void Stop() = 0;
    virtual void StopTransport() = 0;
    virtual void PlayFromCursor() = 0;
    virtual void PressRecord() = 0;
    virtual void EndRecordingIfActive() = 0;
    // The playback indicator (real ms).
    virtual double GetPlayPosition() const = 0;
    virtual void SetPlayPosition(double realTime) = 0;
    // Every track's automation at a real time.
    virtual void SetAutomationOnAllTracks(double realTime) = 0;
    virtual void LockEngine() = 0;
    virtual void UnlockEngine() = 0;

protected:
    ~INavigationTransport() = default;
};

// The CD writer (null until one exists).
class ICDWriter
{
public:
    virtual bool IsInitialised() const = 0;
    // Set when the condition "GOLDEN_Changed" reports holds.
    virtual bool HasChangedCondition() const = 0;
    virtual bool Initialise(int burnEngine) = 0;
    virtual void SetSource(double start, double end, bool wholeMix) = 0;
    virtual int GetBurnEngine() const = 0;
    virtual void RunDialog() = 0;

protected:
    ~ICDWriter() = default;
};

// The audio preferences the device is reopened with.
struct AudioDevicePreferences
{
    int driverType = 0;
    // Device settings: [0] for driver type 0, [1] for type 2, [2] for the others.
    _tInitMixer playback[3] = {};
    _tInitMixer recording[3] = {};
    int device[3] = {};
    double latencyMs = 0.0;
    bool exclusive = false;
    int periodFrames = 0;
};

// Questions and messages of the device and CD commands.
struct NavigationHooks
{
    // Yes/No(/Cancel) by string-table keys; 6 Yes, 7 No, 2 Cancel. None answers Yes.
    std::function<int(const char* bodyKey, const char* titleKey, int buttons)> ask;
    std::function<void(const char* bodyKey, const char* titleKey)> showError;
    std::function<bool()> hasMIDITrackWithoutInstrument;
    std::function<bool()> hasExternalMIDIOutput;
    std::function<bool()> isProjectModified;
    std::function<bool()> saveProject;
    std::function<void()> closeMIDIDevices;
    std::function<void()> openMIDIInputs;
    std::function<void()> refreshToolbar;
    // The driver's extra setting copied into the mixer (driver types other than 0 and 2).
    std::function<void(CPCMMixer&)> applyExtraDriverSetting;
};

class CTransportNavigator
{
public:
    static constexpr double kPreviousMarkerWindow = 300.0;

    CTransportNavigator(INavigationTransport& transport, IProjectMarkers& markers, CArrangementZoom& zoom,
                        IArrangementViewport& view, IArrangementTimes& times, CProjectEditor& editor);

    void SetHooks(NavigationHooks hooks) { m_hooks = std::move(hooks); }
    void SetMixer(CPCMMixer* mixer) { m_mixer = mixer; }
    void SetCDWriter(ICDWriter* writer) { m_cdWriter = writer; }
    void SetSnapLevel(std::function<int()> level) { m_snapLevel = std::move(level); }
    void SetDevicePreferences(const AudioDevicePreferences& prefs) { m_devicePrefs = prefs; }
    void SetBurnEnginePreference(int engine) { m_burnEnginePref = engine; }
    // Whether a region is selected (its start and end, real ms).
    void SetRegion(std::function<bool(double& start, double& end)> region) { m_region = std::move(region); }

    void TogglePlay();
    void PressRecord();
    void GoToMarker(int index);
    void GoToMarkerByID(std::int32_t id);
    void GoToPreviousMarker();
    void GoToNextMarker();
    void ReturnToStart();
    void GoToEnd();
    void MoveToTime(double timeMs);
    void AddMarker();
    void DeleteAllMarkers();
    bool PlayAlso(CPCMSound* sound);
    void StopAlso();
    // Without a CD writer the command is disabled; the reason is the text of reasonKey.
    bool CanBurnMixToCD(const char** reasonKey) const;
    bool BurnMixToCD();
    void CloseAudioDevice();
    bool ReopenAudioDevice();

    // A click on the ruler (notification 1029): the caret goes to the time, the
    // play position follows unless noPlayMove; realTime < 0: the time is x times the zoom value.
    void MoveCaretFromRuler(int x, double realTime, bool noPlayMove);
    void SetPlayFollowsClick(bool on) { m_bPlayFollowsClick = on; }
    // The ruler snaps a clicked time.
    void SetRulerSnaps(std::function<bool()> snaps) { m_rulerSnaps = std::move(snaps); }

    // Targets of previous and next marker (-1: none) for a play position.
    static int PreviousMarkerIndex(const std::vector<double>& times, double playPosition);
    static int NextMarkerIndex(const std::vector<double>& times, double playPosition);
    // The scroll that shows the end of a project.
    static int EndScroll(double lengthMs, double msPerPixel, int visibleWidth);
    // The colour a marker added during playback takes (red and blue swapped).
    static std::uint32_t PlaybackMarkerColour(const std::vector<std::uint32_t>& colours);

private:
    void PlaceCaretOnSelectedTrack(double realTime);
    std::vector<double> MarkerTimes() const;
    double Adjusted(double realTime) const;

    INavigationTransport& m_transport;
    IProjectMarkers& m_markers;
    CArrangementZoom& m_zoom;
    IArrangementViewport& m_view;
    IArrangementTimes& m_times;
    CProjectEditor& m_editor;
    NavigationHooks m_hooks;
    CPCMMixer* m_mixer = nullptr;
    ICDWriter* m_cdWriter = nullptr;
    std::function<int()> m_snapLevel;
    std::function<bool(double&, double&)> m_region;
    std::function<bool()> m_rulerSnaps;
    AudioDevicePreferences m_devicePrefs;
    int m_burnEnginePref = 4;
    bool m_bPlayFollowsClick = true;
};
