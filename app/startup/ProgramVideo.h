// The video commands of the arrangement window: loading a video clip or
// still images onto the video track, and exporting the project as a video
// (MP4, AVI or WMV: the video track's pictures with the project's mix).
#pragma once

#include "VideoEditing.h"
#include "VideoExport.h"
#include "VideoTrackHost.h"

#include <functional>
#include <memory>
#include <string>

namespace pvcmd
{
struct CommandStateFacts;
}
class CProject;
class CProjectEditor;
struct AddTrackHooks;

class CProgramVideo
{
public:
    // refresh lays the arrangement out again after an edit.
    CProgramVideo(CProject& project, CProjectEditor& editor, std::function<void()> refresh);
    ~CProgramVideo();

    // 11012-11014 (export), 16000 (load a video clip), 16001 (load still
    // images); false with handled unset for other commands.
    bool RunCommand(int id, bool& handled);
    void FillCommandFacts(pvcmd::CommandStateFacts& facts);

    // The file of an export: the chosen name with the format's extension.
    static std::string ExportTarget(const std::string& chosen, TVideoExportFormat format);
    // Writes the project as a video to target: the mix rendered to a
    // temporary WAV file, then the pictures and the mix encoded with
    // progress and cancel. False with an error text unless done
    // (cancelled then says whether the user stopped it).
    bool Export(const std::string& target, TVideoExportFormat format, bool& cancelled, std::string& error);

    CVideoTrackHost& Host() { return m_host; }
    CVideoEditing& Editing() { return m_editing; }

private:
    bool ExportFromDialog(TVideoExportFormat format);
    bool LoadVideoFromDialog();
    bool LoadImagesFromDialog();

    CProject& m_project;
    CProjectEditor& m_editor;
    std::function<void()> m_refresh;
    CVideoTrackHost m_host;
    CVideoEditing m_editing;
};

// The vocoder's set-up over the engine: its effect by name from the effects
// factory, the carrier's instrument preset and the side chain from the modulator.
void InstallVocoderHooks(AddTrackHooks& hooks, CProjectEditor& editor);
