// What the selection rectangles need of the project, its track list, time grid
// and tempo map, and of the audio editor. The project document and the audio
// editor implement these; the toolkit only reads and calls them.
#pragma once

#include <cstdint>
#include <vector>

class CSelRect;
class CUndoMgr;

// The rows of one shown track in the arrangement's track area. Region rows
// and automation lanes are placed relative to the track's top, take lanes
// relative to the end of the region rows.
struct TSelTrackRows
{
    struct Row
    {
        int y = 0;
        int height = 0;
    };
    struct AutomationLane
    {
        int y = 0;
        int height = 0;
        bool visible = true;
        bool hasObject = true;
    };
    std::int32_t id = 0;
    int top = 0;      // the track panel's y in the track area
    int bottom = 0;   // the track panel's bottom
    bool hasPanel = true;
    std::vector<Row> regionRows;
    std::vector<Row> takeLanes;   // y = top offset, height: bottom offset = y + height
    std::vector<AutomationLane> automationLanes;

    int RegionRowsHeight() const
    {
        int h = 0;
        for (const Row& row : regionRows)
            h = row.y + row.height > h ? row.y + row.height : h;
        return h;
    }
};

class ISelRectProject
{
public:
    virtual ~ISelRectProject() = default;

    // The global undo manager; null while there is none.
    virtual CUndoMgr* GetUndoManager() = 0;
    virtual CSelRect* GetTrackSelRect() = 0;
    virtual CSelRect* GetTimelineSelRect() = 0;
    virtual void InvalidateProjectWindow() = 0;
    virtual void DeselectAll(bool keepFirstTrack) = 0;
    virtual void UpdateRangeSelections() = 0;

    // Tempo map: arrangement (tempo-adjusted) milliseconds and real time.
    virtual double GetRealTime(double adjusted) = 0;
    virtual double GetTempoAdjustedTime(double real) = 0;
    // Time grid: its current snap setting, its height, and its snap of a real
    // time with the given or the current setting (nearest point).
    virtual int GetSnapSetting() = 0;
    virtual int GetTimeGridHeight() = 0;
    virtual double SnapTime(double realTime, bool useGivenSetting, int setting) = 0;

    // The flattened, depth-first list of shown tracks; false when there is no
    // track list.
    virtual bool HasTrackList() = 0;
    virtual int GetTrackCount() = 0;
    virtual bool GetTrackRows(int index, TSelTrackRows& rows) = 0;
    // Index of the track with the id, -1 when it no longer exists.
    virtual int FindTrackIndexById(std::int32_t id) = 0;
};

// The project the rectangles of this run talk to (set by the project).
void SetSelRectProject(ISelRectProject* project);
ISelRectProject* GetSelRectProject();

class ISelRectAudioEditor
{
public:
    virtual ~ISelRectAudioEditor() = default;
    virtual double GetCurrentTimePerPixel() = 0;
    // The editor's snap: transients and beat marks within reach pixels, the
    // grid, warp markers and the clip's loop points, each when switched on.
    virtual double SnapTime(double time, bool transients, bool grid, int reach, bool warpMarkers, bool loopPoints) = 0;
};
