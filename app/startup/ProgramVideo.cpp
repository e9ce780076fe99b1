#include "ProgramVideo.h"

#include "AddTrackMenu.h"
#include "CMIDITrack.h"
#include "CMainGroup.h"
#include "CProject.h"
#include "CommandStates.h"
#include "ProjectEditor.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffectV3.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/effects/EffectsFactory.h"
#include "utilities/KeyText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
void Warn(const char* titleKey, const std::string& body)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon,
                                           juce::String::fromUTF8(LoadKeyText(titleKey).c_str()),
                                           juce::String::fromUTF8(body.c_str()));
}

// The export on its own thread behind a progress window with a cancel button.
class ExportProgress : public juce::ThreadWithProgressWindow
{
public:
    ExportProgress(const VideoExportJob& job, IVideoFrameSource& source)
        : juce::ThreadWithProgressWindow(juce::String::fromUTF8(LoadKeyText("VIDEO_Render_Video_Progress").c_str()), true,
                                         true),
          m_job(job), m_source(source)
    {
    }
    void run() override
    {
        result = ExportVideo(m_job, m_source,
                             [this](double progress) {
                                 setProgress(progress);
                                 return !threadShouldExit();
                             },
                             error);
    }
    TVideoExportResult result = TVideoExportResult::Failed;
    std::string error;

private:
    const VideoExportJob& m_job;
    IVideoFrameSource& m_source;
};
} // namespace

CProgramVideo::CProgramVideo(CProject& project, CProjectEditor& editor, std::function<void()> refresh)
    : m_project(project), m_editor(editor), m_refresh(std::move(refresh)), m_host(editor), m_editing(editor, m_host)
{
    VideoEditHooks hooks;
    hooks.warn = Warn;
    m_editing.SetHooks(std::move(hooks));
    m_editor.SetVideoDropper([this](const std::vector<std::string>& paths, double time) {
        m_editor.SetProjectFolder(m_project.GetProjectFolder());
        const int added = m_editing.DropFiles(paths, time);
        if (m_refresh)
            m_refresh();
        return added;
    });
}

CProgramVideo::~CProgramVideo() { m_editor.SetVideoDropper({}); }

bool CProgramVideo::RunCommand(int id, bool& handled)
{
    TVideoExportFormat format = TVideoExportFormat::MP4;
    handled = true;
    switch (id)
    {
    case 11012:
    case 11013:
    case 11014:
        // 11012 MP4, 11013 AVI, 11014 WMV: the export menu's numbers 2, 1, 0.
        VideoExportFormatOf(11014 - id, format);
        return ExportFromDialog(format);
    case 16000:
        return LoadVideoFromDialog();
    case 16001:
        return LoadImagesFromDialog();
    default:
        handled = false;
        return false;
    }
}

void CProgramVideo::FillCommandFacts(pvcmd::CommandStateFacts& facts)
{
    CVideoTrack* track = m_host.VideoTrack();
    facts.hasVideoTrack = m_host.GetVideoTrack() != nullptr;
    facts.videoLengthMs = track != nullptr ? track->VideoLengthSeconds() * 1000.0 : 0.0;
}

std::string CProgramVideo::ExportTarget(const std::string& chosen, TVideoExportFormat format)
{
    fs::path path(chosen);
    const std::string wanted = CodecsOf(format).extension;
    std::string ext = path.extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != wanted)
        path += wanted;
    return path.string();
}

bool CProgramVideo::Export(const std::string& target, TVideoExportFormat format, bool& cancelled, std::string& error)
{
    cancelled = false;
    CVideoTrack* track = m_host.VideoTrack();
    if (track == nullptr)
    {
        error = "no video track";
        return false;
    }
    std::unique_ptr<CVideoClipFrames> frames = MakeVideoTrackFrames(*track, error);
    if (frames == nullptr)
        return false;
    // The mix beside the target, quietly rendered, removed afterwards.
    const std::string wav = (fs::path(target).parent_path() / (fs::path(target).stem().string() + ".mixtmp.wav")).string();
    VideoExportJob job;
    job.target = target;
    job.format = format;
    if (m_project.MainGroup().Length(0, 0.0, 0) > 0.0)
    {
        if (!CreateTempAudioFileForRendering(m_project, wav, {}, cancelled))
        {
            std::error_code ec;
            fs::remove(wav, ec);
            if (!cancelled)
                error = LoadKeyText("RenderVideo:Failure:Audio");
            return false;
        }
        job.audioWav = wav;
    }
    if (track->GetExportMemory().frameRate > 0.0)
        job.framesPerSecond = static_cast<int>(track->GetExportMemory().frameRate + 0.5);
    ExportProgress progress(job, *frames);
    const bool finished = progress.runThread();
    std::error_code ec;
    if (!job.audioWav.empty())
        fs::remove(wav, ec);
    cancelled = !finished || progress.result == TVideoExportResult::Cancelled;
    if (progress.result != TVideoExportResult::Done)
    {
        error = progress.error;
        return false;
    }
    TVideoExportMemory memory = track->GetExportMemory();
    memory.width = static_cast<std::uint32_t>(frames->Width());
    memory.height = static_cast<std::uint32_t>(frames->Height());
    memory.frameRate = job.framesPerSecond;
    memory.bitRate = static_cast<std::uint32_t>(job.videoBitRate);
    track->SetExportMemory(memory);
    return true;
}

bool CProgramVideo::ExportFromDialog(TVideoExportFormat format)
{
    if (m_host.VideoTrack() == nullptr)
        return true; // no target: nothing to do
    const VideoExportCodecs codecs = CodecsOf(format);
    const juce::File start = m_project.GetProjectPath().empty()
                                 ? juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                                 : juce::File(juce::String::fromUTF8(m_project.GetProjectPath().c_str()))
                                       .withFileExtension(codecs.extension);
    juce::FileChooser chooser(juce::String::fromUTF8(LoadKeyText("SaveVideoDlg:Title").c_str()), start,
                              juce::String("*") + codecs.extension);
    if (!chooser.browseForFileToSave(true))
        return false;
    const std::string target = ExportTarget(chooser.getResult().getFullPathName().toStdString(), format);
    bool cancelled = false;
    std::string error;
    const bool done = Export(target, format, cancelled, error);
    if (!done && !cancelled)
    {
        LogFmtA("Video export to %s failed: %s", target.c_str(), error.c_str());
        char body[2048] = {};
        std::snprintf(body, sizeof body, LoadKeyText("RenderVideo:Failure:Encode").c_str(), error.c_str());
        Warn("RenderVideo:Failure:Title", body);
    }
    return done;
}

bool CProgramVideo::LoadVideoFromDialog()
{
    juce::FileChooser chooser(juce::String::fromUTF8(LoadKeyText("VideoMenu:Load").c_str()), juce::File(),
                              "*.mp4;*.m4v;*.mov;*.avi;*.wmv;*.mpg;*.mpeg;*.mkv;*.webm");
    if (!chooser.browseForFileToOpen())
        return false;
    m_editor.SetProjectFolder(m_project.GetProjectFolder());
    const std::int32_t id = m_editing.LoadVideoClip(chooser.getResult().getFullPathName().toStdString(), -1.0, false);
    if (m_refresh)
        m_refresh();
    return id > 0;
}

bool CProgramVideo::LoadImagesFromDialog()
{
    juce::FileChooser chooser(juce::String::fromUTF8(LoadKeyText("VideoMenu:LoadStillImage").c_str()), juce::File(),
                              "*.png;*.jpg;*.jpeg;*.bmp;*.gif;*.tif;*.tiff");
    if (!chooser.browseForMultipleFilesToOpen())
        return false;
    std::vector<std::string> paths;
    for (const juce::File& file : chooser.getResults())
        paths.push_back(file.getFullPathName().toStdString());
    const bool added = m_editing.AddStillImages(std::move(paths));
    if (m_refresh)
        m_refresh();
    return added;
}

void InstallVocoderHooks(AddTrackHooks& hooks, CProjectEditor& editor)
{
    hooks.loadEffect = [](const char* name) -> CAudioEffect* {
        EffectsFactory* factory = EffectsFactory::GetInstance();
        if (factory == nullptr)
            return nullptr;
        const GUID guid = factory->FindEffect(name);
        const GUID none{};
        if (std::memcmp(&guid, &none, sizeof guid) == 0)
        {
            LogFmtA("The effect %s is not installed", name);
            return nullptr;
        }
        return factory->LoadEffect(guid, false);
    };
    hooks.loadInstrumentPreset = [](CTrack* track, const std::string& category, const std::string& name) {
        auto* midi = dynamic_cast<CMIDITrack*>(track);
        return midi != nullptr &&
               midi->ChangeSynthPreset(category.c_str(), name.c_str(), 0, 0, nullptr, nullptr, true, false, false);
    };
    hooks.setEffectSidechain = [&editor](CAudioEffect* effect, CTrack* carrier, CTrack* source) {
        CEffectChain* chain = carrier != nullptr ? carrier->GetEffectChain() : nullptr;
        if (chain == nullptr)
            return false;
        // The modulator is heard only through the vocoder: its signal before the fader.
        editor.SetEffectSidechain(effect, carrier, chain, chain->GetEffectsIndex(effect), source, kReaderDry, true);
        return true;
    };
}
