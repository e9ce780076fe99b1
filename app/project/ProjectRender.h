// Mixing the project down to audio files: which files and ranges are
// rendered, the checks before, the progress and cancel while the engine's
// render worker runs, and the clean-up after a cancelled or failed render.
#pragma once

#include "SaveLoad.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct RenderFileRange
{
    double startMs = 0.0;
    double endMs = 0.0;
    std::string title;
};

struct RenderMarker
{
    double timeMs = 0.0;
    std::string title;
};

// The output files: one per marker section when asked (markers relative to the
// range's start), else one for the whole range. split tells whether the
// worker writes one file per section.
std::vector<RenderFileRange> PlanRenderFiles(double rangeEndMs, const std::vector<RenderMarker>& markers,
                                             bool filesForEachMarker, bool useMarkerTitles, bool quiet,
                                             const std::string& title, bool& split);

// The song information written into the rendered files' tags.
struct RenderTags
{
    std::string author, album, genre, comments, copyright;
    std::int32_t year = 0;
    int genreIndex = 255;
};

class CSoundGroup;

// What one render writes: the target, its files (per marker section when
// split), the tags and the range of the group that is mixed.
struct RenderJob
{
    std::string targetPath;
    std::vector<RenderFileRange> files;
    bool split = false;
    bool writeTags = true;
    RenderTags tags;
    double startMs = 0.0;
    // The sound group mixed down (the project's root group or a selection's).
    CSoundGroup* group = nullptr;
};

// The engine side of a render (the render worker implements it).
class IRenderBackend
{
public:
    virtual ~IRenderBackend() = default;
    virtual bool Start(const RenderJob& job) = 0;
    virtual bool Working() = 0;
    virtual double Progress() = 0; // 0..1
    virtual bool Failed() = 0;
    virtual void Abort() = 0;
    // The files the worker wrote or started (deleted after a cancel or failure).
    virtual std::vector<std::string> WrittenFiles() = 0;
    // The status line while the render runs (empty for none).
    virtual std::string ProgressText() { return {}; }
    // The time the engine renders past the project's end (effect tails).
    virtual double TailTimeMs() { return 0.0; }
    // The render ended (finished, failed or cancelled): the worker is joined.
    virtual void CleanUp(bool /*rendered*/) {}
};

struct RenderRequest
{
    std::string targetPath;
    bool quiet = false;
    double rangeEndMs = 0.0;
    std::vector<RenderMarker> markers;
    bool filesForEachMarker = false;
    bool useMarkerTitles = false;
    std::string title;
    // Files the project's clips play: rendering over one of them is refused.
    std::vector<std::string> filesInUse;
    bool writeTags = true;
    RenderTags tags;
    double startMs = 0.0;
    CSoundGroup* group = nullptr;
    // Where the status line comes from instead of the worker (the video export sets it).
    std::function<std::string()> statusText;
};

struct RenderOutcome
{
    bool rendered = false;
    bool cancelled = false;
    std::string error;
};

// Runs a render to its end, polling every pollMs (cancel through the progress
// sink). A cancelled or failed render leaves no partial file and is not
// counted; counter is raised only for a finished render.
RenderOutcome RenderProjectFile(const RenderRequest& request, IRenderBackend& backend, int& renderCounter,
                                int pollMs = 100);
