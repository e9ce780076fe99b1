// Mixing the project down to audio files: which files and ranges are
// rendered, the checks before, the progress and cancel while the engine's
// render worker runs, and the clean-up after a cancelled or failed render.
#pragma once

#include "SaveLoad.h"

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

// The engine side of a render (the render worker implements it).
class IRenderBackend
{
public:
    virtual ~IRenderBackend() = default;
    virtual bool Start(const std::string& targetPath, const std::vector<RenderFileRange>& files, bool split) = 0;
    virtual bool Working() = 0;
    virtual double Progress() = 0; // 0..1
    virtual bool Failed() = 0;
    virtual void Abort() = 0;
    // The files the worker wrote or started (deleted after a cancel or failure).
    virtual std::vector<std::string> WrittenFiles() = 0;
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
