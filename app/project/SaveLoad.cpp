#include "SaveLoad.h"

#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"

namespace
{
ISaveLoadProgress* g_saveLoadProgress = nullptr;

bool ReportLoadProgress(CRIFF* riff, const char* cancelLine)
{
    if (g_saveLoadProgress == nullptr)
        return false;
    if (riff != nullptr && riff->GetRefObj() != nullptr)
    {
        CRefObj* stream = riff->GetRefObj();
        const auto size = stream->Size();
        if (size > 0)
            g_saveLoadProgress->SetProgress(static_cast<double>(stream->Tell()) / static_cast<double>(size) * 100.0);
    }
    if (!g_saveLoadProgress->IsCancelRequested())
        return false;
    LogFmtA("%s", cancelLine);
    return true;
}
} // namespace

void SaveLoad::SetProgressSink(ISaveLoadProgress* sink) { g_saveLoadProgress = sink; }
ISaveLoadProgress* SaveLoad::GetProgressSink() { return g_saveLoadProgress; }

bool SaveLoad::Save(CRIFF*)
{
    if (g_saveLoadProgress == nullptr || !g_saveLoadProgress->IsCancelRequested())
        return false;
    Log("Project Save cancelled.");
    return true;
}

bool SaveLoad::Load(CRIFF* riff) { return ReportLoadProgress(riff, "Project Load cancelled."); }

bool SaveLoad::LegacyLoad(CRIFF* riff) { return ReportLoadProgress(riff, "Project Legacy Load cancelled."); }
