#include "EngineRenderBackend.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CTrackRenderList.h"

#include <algorithm>
#include <strings.h>

namespace
{
// The mixer's observers hear when a render begins and ends.
constexpr int kRenderBegins = 57;
constexpr int kRenderEnds = 58;
} // namespace

std::vector<std::string> CProjectRenderWorker::CreatedFilePaths()
{
    std::vector<std::string> paths;
    Lock();
    for (int i = 0; i < mCreatedFiles.Count(); ++i)
        if (const char* path = mCreatedFiles.Index(i))
            paths.emplace_back(path);
    Unlock();
    return paths;
}

int CProjectRenderWorker::RenderThroughMixer(tWAVEFORMATEX* format, double endTime, LONG bytesPerBuffer,
                                             double startTime)
{
    const int result = CRenderWorker::RenderThroughMixer(format, endTime, bytesPerBuffer, startTime);
    // An abort stops the mix on purpose; anything else that stops it is a failure.
    m_mixFailed = result == 0 && mKeepGoing.load() != 0;
    return result;
}

CEngineRenderBackend::CEngineRenderBackend(CPCMMixer* mixer, std::unique_ptr<CProjectRenderWorker> worker)
    : m_mixer(mixer), m_worker(worker ? std::move(worker) : std::make_unique<CProjectRenderWorker>())
{
}

CEngineRenderBackend::~CEngineRenderBackend()
{
    if (m_running)
        Abort();
    m_worker->CleanUp();
}

_tFileConversionTypedef CEngineRenderBackend::FileTypeOfPath(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return kConvNone;
    const std::string ext = path.substr(dot);
    for (std::uint32_t type = kConvWav; type < kConvNone; ++type)
    {
        const auto kind = static_cast<_tFileConversionTypedef>(type);
        if (strcasecmp(ext.c_str(), CRenderWorker::FileTypeExtension(kind)) == 0)
            return kind;
    }
    return kConvNone;
}

bool CEngineRenderBackend::Start(const RenderJob& job)
{
    m_started = false;
    m_created.clear();
    const _tFileConversionTypedef type = FileTypeOfPath(job.targetPath);
    if (type == kConvNone || m_mixer == nullptr || job.files.empty())
    {
        LogFmtA("CProject::RenderProject - no render format for '%s'", job.targetPath.c_str());
        return false;
    }
    m_worker->SetLastFormatUsed(type);
    CConv2FileFormat* format = m_worker->FormatDetails(type);
    if (format == nullptr)
        return false;
    if (format->wfx.nSamplesPerSec != m_mixer->GetFormat().nSamplesPerSec)
        LogFmtA("CProject::RenderProject - RenderWorker sample rate %d does not match playback sample rate %d . "
                "(Could cause some plugins to misbehave)",
                static_cast<int>(format->wfx.nSamplesPerSec), static_cast<int>(m_mixer->GetFormat().nSamplesPerSec));

    CTrackRenderList list;
    for (size_t i = 0; i < job.files.size(); ++i)
    {
        const RenderFileRange& f = job.files[i];
        list.AddTrackInfo(f.startMs, f.endMs, f.title.c_str(), job.tags.author.c_str(), job.tags.album.c_str(),
                          job.tags.genre.c_str(), job.tags.genreIndex, job.tags.year, job.tags.comments.c_str(),
                          job.tags.copyright.c_str(), static_cast<int>(i + 1));
    }
    m_mixer->SendNotification(kRenderBegins, nullptr);
    // Tags as asked; no artist, folder or album in the names; numbered files.
    const int started = m_worker->Start(job.split ? 1 : 0, job.group, &list, job.targetPath.c_str(), m_mixer, type,
                                        format, job.writeTags ? 1 : 0, 0, 0, 0, 1, 0, job.startMs, 0,
                                        job.files.back().endMs);
    m_running = true;
    m_started = started != 0;
    return m_started;
}

bool CEngineRenderBackend::Working() { return m_worker->Working() != 0; }

double CEngineRenderBackend::Progress() { return m_worker->Progress(); }

bool CEngineRenderBackend::Failed()
{
    return !m_started || m_worker->LastError() != RWERR_None || m_worker->MixFailed();
}

void CEngineRenderBackend::Abort()
{
    m_created = m_worker->CreatedFilePaths();
    // The worker stops, closes its file and deletes what it created.
    m_worker->Abort(1);
}

std::vector<std::string> CEngineRenderBackend::WrittenFiles()
{
    std::vector<std::string> files = m_created;
    for (const std::string& path : m_worker->CreatedFilePaths())
        if (std::find(files.begin(), files.end(), path) == files.end())
            files.push_back(path);
    return files;
}

std::string CEngineRenderBackend::ProgressText()
{
    char text[512] = {};
    m_worker->ProgressText(text, sizeof text);
    return text;
}

double CEngineRenderBackend::TailTimeMs() { return m_mixer != nullptr ? m_mixer->GetProjectTailTime() : 0.0; }

void CEngineRenderBackend::CleanUp(bool rendered)
{
    if (!m_running)
        return;
    // The list is kept: the caller deletes the files of a failed render after this.
    m_created = WrittenFiles();
    m_worker->CleanUp();
    m_running = false;
    bool result = rendered;
    if (m_mixer != nullptr)
        m_mixer->SendNotification(kRenderEnds, &result);
}
