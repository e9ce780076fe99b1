// The render backend over the sound engine's render worker: the worker mixes
// the group into the target file (or one file per marker section) on its own
// thread; this side starts it with the job's files and tags, reports its
// progress and tells the files it created, so that a cancelled or failed
// render can remove them.
#pragma once

#include "ProjectRender.h"

#include "tonehub/mixer/CRenderWorker.h"

#include <atomic>
#include <memory>

class CPCMMixer;

// The engine's render worker, telling which files it created and whether the
// mix itself stopped short.
class CProjectRenderWorker : public CRenderWorker
{
public:
    std::vector<std::string> CreatedFilePaths();
    bool MixFailed() const { return m_mixFailed; }

protected:
    int RenderThroughMixer(tWAVEFORMATEX* format, double endTime, LONG bytesPerBuffer, double startTime) override;

private:
    std::atomic<bool> m_mixFailed{false};
};

class CEngineRenderBackend : public IRenderBackend
{
public:
    // worker: null for the plain render worker (tests pass their own).
    explicit CEngineRenderBackend(CPCMMixer* mixer, std::unique_ptr<CProjectRenderWorker> worker = nullptr);
    ~CEngineRenderBackend() override;

    // The worker's file type for the target's extension (kConvNone when it names none).
    static _tFileConversionTypedef FileTypeOfPath(const std::string& path);
    CProjectRenderWorker& Worker() { return *m_worker; }

    bool Start(const RenderJob& job) override;
    bool Working() override;
    double Progress() override;
    bool Failed() override;
    void Abort() override;
    std::vector<std::string> WrittenFiles() override;
    std::string ProgressText() override;
    double TailTimeMs() override;
    void CleanUp(bool rendered) override;

private:
    CPCMMixer* m_mixer;
    std::unique_ptr<CProjectRenderWorker> m_worker;
    bool m_started = false;
    bool m_running = false;
    // The files created before an abort removed them from the worker's list.
    std::vector<std::string> m_created;
};
