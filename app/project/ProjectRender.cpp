#include "ProjectRender.h"

#include "fileutil/Log.h"

#include <algorithm>
#include <chrono>
#include <strings.h>
#include <thread>
#include <unistd.h>

std::vector<RenderFileRange> PlanRenderFiles(double rangeEndMs, const std::vector<RenderMarker>& markers,
                                             bool filesForEachMarker, bool useMarkerTitles, bool quiet,
                                             const std::string& title, bool& split)
{
    std::vector<RenderFileRange> files;
    split = false;
    if (!quiet && filesForEachMarker && !markers.empty())
    {
        for (size_t j = 0; j < markers.size(); ++j)
        {
            RenderFileRange f;
            f.startMs = std::max(0.0, j == 0 ? 0.0 : markers[j].timeMs);
            f.endMs = std::min(rangeEndMs, j + 1 < markers.size() ? markers[j + 1].timeMs : rangeEndMs);
            f.title = useMarkerTitles ? markers[j].title : title;
            if (f.endMs >= 0.0)
                files.push_back(f);
            if (f.endMs >= rangeEndMs)
                break;
        }
        split = markers.size() >= 2;
        return files;
    }
    files.push_back({0.0, rangeEndMs, title});
    return files;
}

namespace
{
void DeletePartialFiles(IRenderBackend& backend, const std::string& target, bool split)
{
    std::vector<std::string> files = backend.WrittenFiles();
    // Files per marker are named by the worker; the target itself is not one of them.
    if (!split && std::find(files.begin(), files.end(), target) == files.end())
        files.push_back(target);
    for (const std::string& f : files)
        unlink(f.c_str());
}
} // namespace

RenderOutcome RenderProjectFile(const RenderRequest& r, IRenderBackend& backend, int& renderCounter, int pollMs)
{
    LogFmtA("CProject::RenderProject() - Enter %s", r.targetPath.c_str());
    RenderOutcome out;
    for (const std::string& used : r.filesInUse)
        if (strcasecmp(used.c_str(), r.targetPath.c_str()) == 0)
        {
            out.error = "Err_FileInUse_Body";
            return out;
        }
    const auto slash = r.targetPath.find_last_of('/');
    const auto dot = r.targetPath.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == r.targetPath.size())
    {
        LogFmtA("CProject::RenderProject - no extension & it needs an extension '%s'", r.targetPath.c_str());
        out.error = "The file name needs an extension that names the format.";
        return out;
    }
    bool split = false;
    const std::vector<RenderFileRange> files = PlanRenderFiles(r.rangeEndMs, r.markers, r.filesForEachMarker,
                                                               r.useMarkerTitles, r.quiet, r.title, split);
    // One file for the whole range replaces an existing target.
    if (!split)
        unlink(r.targetPath.c_str());
    RenderJob job;
    job.targetPath = r.targetPath;
    job.files = files;
    job.split = split;
    job.writeTags = r.writeTags;
    job.tags = r.tags;
    job.startMs = r.startMs;
    job.group = r.group;
    const auto started = std::chrono::steady_clock::now();
    if (!backend.Start(job))
    {
        backend.CleanUp(false);
        DeletePartialFiles(backend, r.targetPath, split);
        out.error = "Err_RenderFailedBody";
        return out;
    }
    ISaveLoadProgress* progress = SaveLoad::GetProgressSink();
    int shownPercent = -1;
    std::string shownText;
    while (backend.Working())
    {
        if (progress != nullptr)
        {
            const double percent = backend.Progress() * 100.0;
            if (static_cast<int>(percent) != shownPercent)
            {
                shownPercent = static_cast<int>(percent);
                std::string text = r.statusText ? r.statusText() : backend.ProgressText();
                if (text.size() > 511)
                    text.resize(511);
                if (text != shownText)
                {
                    shownText = text;
                    progress->SetStatusText(text);
                }
            }
            progress->SetProgress(percent);
            if (progress->IsCancelRequested())
            {
                LogFmtA("Render Project '%s' cancelled!", r.targetPath.c_str());
                backend.Abort();
                out.cancelled = true;
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    LogFmtA("Total Rendering Time: %0.2f Seconds.",
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    const bool failed = backend.Failed();
    if (out.cancelled || failed)
    {
        backend.CleanUp(false);
        // Half a mix-down is no mix-down: nothing partial stays behind.
        DeletePartialFiles(backend, r.targetPath, split);
        if (!out.cancelled)
            out.error = "Err_RenderFailedBody";
        return out;
    }
    backend.CleanUp(true);
    if (progress != nullptr)
        progress->SetProgress(100.0);
    out.rendered = true;
    ++renderCounter;
    Log("CProject::RenderProject() - EXIT");
    return out;
}
