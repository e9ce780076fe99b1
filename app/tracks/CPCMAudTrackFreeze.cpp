// Freezing, thawing and bouncing an audio-path track: the engine's render
// worker renders the track alone on its own thread into a 32-bit float stereo
// WAV file while the message thread keeps dispatching, shows the progress and
// offers cancel; a frozen track plays that file in place of its clips and
// effects. A cancelled or failed render leaves no file behind, and a thaw
// deletes only a frozen file this program rendered inside the project folder.
#include "CPCMAudTrack.h"
#include "RenderProgress.h"

#include "AudioTrackServices.h"
#include "IAutomationLane.h"
#include "ITrackClip.h"
#include "TrackServices.h"

#include "CProject.h"

#include "text/GuiUtilities.h"

#include "fileutil/Log.h"
#include "tonehub/effects/CAudioEffect.h"
#include "tonehub/effects/CEffectChain.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/CRenderWorker.h"
#include "tonehub/mixer/CTrackAudioBuffer.h"
#include "tonehub/mixer/CTrackRenderList.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/mixer/FXSend.h"
#include "tonehub/sounds/CSoundGroup.h"
#include "tonehub/tempo/CTrackEnvelope.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
std::atomic<int> g_frozenNameCounter{0};
std::atomic<int> g_bounceCounter{0};

bool FileExists(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::exists(path, error);
}

void RemoveFile(const std::string& path)
{
    std::error_code error;
    if (!path.empty())
        fs::remove(path, error);
}

// The float32 stereo WAV format at the mixer's rate.
void FillRenderFormat(CConv2FileFormat& format, DWORD rate)
{
    format.wfx.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    format.wfx.nChannels = 2;
    format.wfx.nSamplesPerSec = rate;
    format.wfx.wBitsPerSample = 32;
    format.wfx.nBlockAlign = 8;
    format.wfx.nAvgBytesPerSec = rate * 8;
    format.wfx.cbSize = 0;
}

// Whether a path names a file inside the folder (after resolving both).
bool IsInsideFolder(const std::string& path, const std::string& folder)
{
    if (path.empty() || folder.empty())
        return false;
    std::error_code error;
    const fs::path file = fs::weakly_canonical(path, error);
    if (error)
        return false;
    const fs::path root = fs::weakly_canonical(folder, error);
    if (error)
        return false;
    const fs::path relative = file.lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && relative.is_relative();
}

// Whether the disk of a file's folder holds a float stereo render of `ms` at
// `rate`; needed and available in GB.
bool DiskHasRoom(const std::string& path, double ms, DWORD rate, double& needed, double& available)
{
    needed = ms / 1000.0 * rate * 8.0 * std::pow(2.0, -30);
    std::error_code error;
    const fs::space_info space = fs::space(fs::path(path).parent_path(), error);
    available = error ? 0.0 : static_cast<double>(space.available) * std::pow(2.0, -30);
    return needed <= available;
}

// The freeze's clip sound hand-over (the clip classes implement it).
IFrozenClipSound* FrozenSoundOf(ITrackClip* clip)
{
    return dynamic_cast<IFrozenClipSound*>(clip);
}
} // namespace

std::string CPCMAudTrack::MakeFrozenPath() const
{
    IAudioTrackProject* project = AudioTracks().project;
    const std::string folder = project != nullptr ? project->GetProjectFolder() : std::string();
    // "%sFrozen Track %s.wav", always numbered " [n]" before the extension.
    const std::string stem = folder + "Frozen Track " + numberText;
    for (int tries = 0; tries < 100000; ++tries)
    {
        const int n = ++g_frozenNameCounter;
        char path[1024];
        std::snprintf(path, sizeof path, "%s [%d]%s", stem.c_str(), n, ".wav");
        if (std::strlen(path) < sizeof frozenFilePath && !FileExists(path))
            return path;
    }
    return {};
}

bool WaitForRenderWorker(CRenderWorker& worker, bool started, int progressMode, bool& cancelled)
{
    IAudioTrackProject* project = AudioTracks().project;
    cancelled = false;
    bool ok = started && project != nullptr;
    while (ok && !cancelled)
    {
        project->ShowProgress(progressMode, worker.Progress() * 100.0);
        if (project->CancelRequested())
        {
            worker.Abort(1);
            cancelled = true;
            break;
        }
        if (!worker.Working())
            break;
        // The message thread keeps dispatching while the worker renders.
        if (auto* manager = juce::MessageManager::getInstanceWithoutCreating();
            manager != nullptr && manager->isThisTheMessageThread())
            manager->runDispatchLoopUntil(100);
        else
            juce::Thread::sleep(100);
    }
    while (worker.Working())
        juce::Thread::sleep(5);
    if (ok && !cancelled && worker.LastError() == RWERR_None)
        project->ShowProgress(progressMode, 100.0);
    else
        ok = false;
    if (project != nullptr)
        if (ITrackProjectServices* services = Tracks().projectServices; services == nullptr || !services->IsLoading())
            project->EndProgress();
    return ok;
}

bool CPCMAudTrack::RenderFrozenFile(double start, double end, bool& cancelled)
{
    CPCMMixer* mixer = GetCurrentMixer();
    IAudioTrackProject* project = AudioTracks().project;
    cancelled = false;
    if (mixer == nullptr || project == nullptr || engineTrack == nullptr)
        return false;
    CTrackRenderList list;
    list.AddTrackInfo(0.0, end, "", "", "", "", 0, 0, "", "", 0);

    CRenderWorker worker;
    CConv2FileFormat* format = worker.FormatDetails(kConvWav);
    FillRenderFormat(*format, mixer->GetFormat().nSamplesPerSec);

    // The file holds the track after its effects: its strip, pan and
    // automation act again when the frozen file plays through the track.
    CTrackAudioBuffer* buffer = engineTrack->GetTrackBuffer();
    CEffectChain* strip = buffer != nullptr ? buffer->GetPermanentEffectsChain() : nullptr;
    const double pan = engineTrack->GetPan();
    const int bypass = engineTrack->GetAutomationBypass();
    mixer->Lock();
    engineTrack->SetPan(0.0);
    engineTrack->SetAutomationBypass(1);
    if (strip != nullptr)
        strip->SetIsActive(false);
    // The fader starts at its render values instead of ramping to them from the
    // live ones (a ramp would sound in the file's first milliseconds).
    if (buffer != nullptr)
        buffer->Reset(0);
    mixer->Unlock();

    const bool started = worker.Start(0, project->GetRootGroup(true), &list, frozenFilePath, mixer, kConvWav, format, 0,
                                      0, 0, 0, 0, engineTrack->GetTrackID(), start, 1, end) != 0;
    const bool ok = WaitForRenderWorker(worker, started, 4, cancelled);
    worker.CleanUp();

    mixer->Lock();
    if (strip != nullptr)
        strip->SetIsActive(true);
    engineTrack->SetPan(pan);
    engineTrack->SetAutomationBypass(bypass);
    if (buffer != nullptr)
        buffer->Reset(0);
    mixer->Unlock();
    return ok;
}

bool CPCMAudTrack::Chill(bool withUndo, bool undoNewSet)
{
    Log("CPCMAudTrack::Chill entered.");
    if (chillInProgress)
        return false;
    CloseEffectWindows();
    ITrackProjectServices* services = Tracks().projectServices;
    IAudioTrackProject* project = AudioTracks().project;
    CPCMMixer* mixer = GetCurrentMixer();
    const bool loading = services != nullptr && services->IsLoading();
    if (loading)
    {
        if (!freezeAfterLoad)
        {
            freezeAfterLoad = true;
            Log("CPCMAudTrack::Chill set flag to freeze after loading.");
            return false;
        }
        freezeAfterLoad = false;
    }
    if (project == nullptr || mixer == nullptr || engineTrack == nullptr)
        return false;
    chillInProgress = true;
    bool result = false;
    const bool wasFrozen = frozen;

    if (frozenSound == nullptr)
    {
        bool render = true;
        bool keptStoredPath = false;
        if (frozenFilePath[0] != '\0')
        {
            if (FileExists(frozenFilePath))
            {
                LogFmtA("Frozen File %s already exists, skipping frozen render.", frozenFilePath);
                render = false;
            }
            else if (loading)
            {
                const std::string rebuilt =
                    project->GetProjectFolder() + fs::path(frozenFilePath).filename().string();
                if (FileExists(rebuilt) && rebuilt.size() < sizeof frozenFilePath)
                {
                    std::snprintf(frozenFilePath, sizeof frozenFilePath, "%s", rebuilt.c_str());
                    LogFmtA("Frozen File %s already exists, skipping frozen render.", frozenFilePath);
                    render = false;
                }
            }
            std::error_code error;
            if (render && !fs::is_directory(fs::path(frozenFilePath).parent_path(), error))
                frozenFilePath[0] = '\0';
        }
        if (render)
        {
            std::error_code error;
            if (loading && frozenFilePath[0] != '\0' && fs::is_directory(fs::path(frozenFilePath).parent_path(), error))
                keptStoredPath = true;
            else
            {
                const std::string path = MakeFrozenPath();
                if (path.empty())
                {
                    Log("ERROR:  Cannot create unique frozen file.");
                    chillInProgress = false;
                    return false;
                }
                std::snprintf(frozenFilePath, sizeof frozenFilePath, "%s", path.c_str());
            }
            LogFmtA("Frozen file path: %s", frozenFilePath);
        }
        CSoundGroup* group = project->GetRootGroup(true);
        const double projectLength = group != nullptr ? group->Length(0, 0.0, 0) : 0.0;
        if (GetClipCount() == 0)
        {
            chillInProgress = false;
            return false;
        }
        project->DeselectAllClips();
        double start = std::numeric_limits<double>::max();
        double end = 0.0;
        const double tail = mixer->GetProjectTailTime();
        for (int i = 0; i < GetClipCount(); ++i)
            if (ITrackClip* clip = GetClip(i))
            {
                start = std::min(start, clip->GetStartTime(false));
                end = std::max(end, clip->GetEndTime(false) + tail + 1.0);
            }
        if (end <= 0.0)
            end = projectLength;

        if (render)
        {
            // Room on the disk for the render.
            double needed = 0.0;
            double available = 0.0;
            if (!DiskHasRoom(frozenFilePath, end - start, mixer->GetFormat().nSamplesPerSec, needed, available))
            {
                LogFmtA("CMIDITrack::Chill out of space! %f needed and %f available", needed, available);
                ShowOutOfSpace(frozenFilePath, needed, available);
                frozenFilePath[0] = '\0';
                chillInProgress = false;
                return false;
            }
            project->BeginFileActivity();
            Log("Starting track freeze.");
            const bool devicesOpen = mixer->IsOpen() != 0;
            if (devicesOpen)
                mixer->Close();
            CPCMTrack* oldDestination = engineTrack->GetDestination();
            mixer->Lock();
            engineTrack->SetDestination(mixer->GetOutputPCMTrack(), false);
            mixer->Unlock();
            bool cancelled = false;
            const bool rendered = RenderFrozenFile(start, end, cancelled);
            project->EndFileActivity();
            mixer->Lock();
            engineTrack->SetDestination(oldDestination, false);
            mixer->Unlock();
            frozenPathKept = keptStoredPath;
            if (devicesOpen)
                mixer->Open();
            if (!rendered)
            {
                // Nothing of a cancelled or failed render stays behind.
                if (!keptStoredPath)
                    RemoveFile(frozenFilePath);
                frozenFilePath[0] = '\0';
                chillInProgress = false;
                LogFmtA("AudioTrack::Chill exiting, returning %i.", 0);
                return false;
            }
            if (!keptStoredPath)
                project->AddRenderedFile(frozenFilePath);
        }

        mixer->Lock();
        Log("Finished freeze.");
        auto* sound = new CPCMSound();
        if (sound->EasyLoad(frozenFilePath, 1, 0) != 1)
        {
            LogFmtA("Failed to load frozen sound '%s'!", frozenFilePath);
            CAudioAtom* atom = sound;
            DeleteAtom(&atom);
            frozenFilePath[0] = '\0';
        }
        else
        {
            frozenSound = sound;
            sound->SetTrackID(static_cast<int>(engineTrack->GetTrackID()));
            if (group != nullptr)
                group->AddSubAtom(sound, start, 0, 0);
            for (int i = 0; i < GetClipCount(); ++i)
                if (IFrozenClipSound* clip = FrozenSoundOf(GetClip(i)))
                {
                    CAudioAtom* clipSound = clip->GetEngineSound();
                    if (clipSound != nullptr && group != nullptr && group->IsMember(clipSound))
                    {
                        clipSound->AddReference();
                        group->RemoveSubAtom(clipSound, 0, 0);
                    }
                    clip->SetFrozenLook(true);
                }
            frozenEffectStates.RemoveAll();
            if (CEffectChain* chain = GetEffectChain())
                for (int i = 0; i < chain->NumEffects(); ++i)
                    if (CAudioEffect* effect = chain->GetEffect(i))
                    {
                        frozenEffectStates.AppendToTail(reinterpret_cast<void*>(std::intptr_t(effect->isActive() ? 1 : 0)), i);
                        effect->setActive(false);
                    }
            if (withUndo)
                SnapshotState();
            frozen = true;
            if (engineTrack->IsArmed() != 0)
            {
                DisarmTrack();
                engineTrack->SetArmed(0, engineTrack->GetInputDevice(), engineTrack->GetInputChannels());
            }
            ShowFrozen(true);
            if (withUndo)
                AddStateUndo(undoNewSet, undoNewSet ? "UNDO_FreezeTrack" : nullptr, 1);
            result = true;
        }
        if (frozen)
            EnterAudioTrackMode(true);
        mixer->ReScanForSolo();
        mixer->Unlock();
    }

    if (frozen && !wasFrozen)
    {
        if (services != nullptr && services->GetEditorClipID() != 0)
            for (int i = 0; i < GetClipCount(); ++i)
                if (ITrackClip* clip = GetClip(i); clip != nullptr && clip->GetClipID() == services->GetEditorClipID())
                    services->SetEditorClipID(0);
    }
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
        if (IAutomationLane* lane = GetAutomationLane(i))
        {
            if (lane->IsArmed())
            {
                lane->FinishSliderEdit(-10000.0);
                lane->SetArmed(false);
            }
            lane->EnableArmButton(!frozen);
        }
    RefreshEffectsChainView();
    LogFmtA("AudioTrack::Chill exiting, returning %i.", result ? 1 : 0);
    chillInProgress = false;
    return result;
}

bool CPCMAudTrack::ThawOut(bool withUndo, bool deleteFile)
{
    Log("CPCMAudTrack::ThatOut entered.");
    if (!frozen)
    {
        Log("CPCMAudTrack::ThawOut exiting, not frozen.");
        return true;
    }
    CPCMMixer* mixer = GetCurrentMixer();
    IAudioTrackProject* project = AudioTracks().project;
    CSoundGroup* group = project != nullptr ? project->GetRootGroup(true) : nullptr;
    if (mixer != nullptr)
        mixer->Lock();
    for (int i = GetClipCount() - 1; i >= 0; --i)
        if (IFrozenClipSound* clip = FrozenSoundOf(GetClip(i)))
        {
            CAudioAtom* clipSound = clip->GetEngineSound();
            if (clipSound != nullptr && group != nullptr && !group->IsMember(clipSound))
            {
                group->AddSubAtom(clipSound, GetClip(i)->GetStartTime(false), 0, 0);
                clipSound->DecReference();
            }
            clip->SetFrozenLook(false);
        }
    if (frozenSound != nullptr)
    {
        // Only a file this program rendered for the track, inside the project folder.
        if (deleteFile && project != nullptr && !frozenPathKept && IsInsideFolder(frozenFilePath, project->GetProjectFolder()) &&
            project->IsRenderedFile(frozenFilePath) &&
            fs::path(frozenFilePath).filename().string().rfind("Frozen Track ", 0) == 0)
        {
            frozenSound->DeleteWhenClosed(true);
            project->RemoveRenderedFile(frozenFilePath);
        }
        frozenPathKept = false;
        if (group != nullptr && group->IsMember(frozenSound))
            group->RemoveSubAtom(frozenSound, 0, 0);
        CAudioAtom* atom = frozenSound;
        DeleteAtom(&atom);
        frozenSound = nullptr;
    }
    if (CEffectChain* chain = GetEffectChain())
        for (int i = 0; i < chain->NumEffects(); ++i)
            if (CAudioEffect* effect = chain->GetEffect(i))
                effect->setActive(i < frozenEffectStates.NumNodes() &&
                                  reinterpret_cast<std::intptr_t>(frozenEffectStates.Index(i)) != 0);
    frozenFilePath[0] = '\0';
    if (withUndo)
    {
        SnapshotState();
        frozen = false;
        AddStateUndo(true, "UNDO_ThawTrack", 1);
    }
    else
        frozen = false;
    ShowFrozen(false);
    LeaveAudioTrackMode(true);
    if (mixer != nullptr)
    {
        mixer->ReScanForSolo();
        mixer->Unlock();
    }
    for (int i = 0; i < GetAutomationLaneCount(); ++i)
        if (IAutomationLane* lane = GetAutomationLane(i))
            lane->EnableArmButton(true);
    RefreshEffectsChainView();
    Log("CPCMAudTrack::ThawOut exiting.");
    return true;
}

void CPCMAudTrack::ShowOutOfSpace(const char* path, double needed, double available)
{
    IAudioTrackProject* project = AudioTracks().project;
    if (project == nullptr)
        return;
    // The text takes a path and two amounts; anything else falls back to English.
    char format[512] = {};
    LoadCheckedFormat("Err_OutOfSpaceFreeze_Body", "sff",
                      "There is not enough room on the disk to render \"%s\".\n%.2f GB are needed and %.2f GB are free.",
                      format, sizeof format);
    char body[2048];
    std::snprintf(body, sizeof body, format, path, needed, available);
    project->ShowError("Err_OutOfSpaceFreeze_Title", body);
}

int CPCMAudTrack::Bounce(int withUndo)
{
    Log("CPCMAudTrack::Bounce entered.");
    CPCMMixer* mixer = GetCurrentMixer();
    IAudioTrackProject* project = AudioTracks().project;
    if (mixer == nullptr || project == nullptr || engineTrack == nullptr)
        return -1;
    char path[1024] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    for (int tries = 0; tries < 100000; ++tries)
    {
        std::snprintf(path, sizeof path, "%sbounce-track %02d %d-%d-%d ID%d.WAV", project->GetProjectFolder().c_str(),
                      trackNumber + 1, local.tm_mon + 1, local.tm_mday, local.tm_year + 1900, g_bounceCounter++);
        if (!FileExists(path))
            break;
    }
    LogFmtA("Bounce file path: %s", path);
    if (GetClipCount() == 0)
        return 0;
    project->DeselectAllClips();
    double start = std::numeric_limits<double>::max();
    double end = 0.0;
    const double tail = mixer->GetProjectTailTime();
    // The new clip follows the maps only when every clip does, and keeps a
    // meter that all clips share (else 4/4).
    bool obeyTempo = true;
    bool obeyKey = true;
    int numerator = 0;
    int denominator = 0;
    bool sameMeter = true;
    for (int i = 0; i < GetClipCount(); ++i)
        if (ITrackClip* clip = GetClip(i))
        {
            start = std::min(start, clip->GetStartTime(false));
            end = std::max(end, std::floor(clip->GetEndTime(false) + tail + 1.0));
            obeyTempo = obeyTempo && clip->GetObeyTempoMap();
            obeyKey = obeyKey && clip->GetObeyKeyMap();
            if (numerator == 0)
            {
                numerator = clip->GetTimeSigNumerator();
                denominator = clip->GetTimeSigDenominator();
            }
            else if (clip->GetTimeSigNumerator() != numerator || clip->GetTimeSigDenominator() != denominator)
                sameMeter = false;
        }
    if (!sameMeter || numerator <= 0 || denominator <= 0)
    {
        numerator = 4;
        denominator = 4;
    }
    LogFmtA("Start Time of first bounce clip = %g", start);
    double needed = 0.0;
    double available = 0.0;
    if (!DiskHasRoom(path, end - start, mixer->GetFormat().nSamplesPerSec, needed, available))
    {
        LogFmtA("CPCMAudTrack::Bounce out of space! %f needed and %f available", needed, available);
        ShowOutOfSpace(path, needed, available);
        return 0;
    }
    project->BeginFileActivity();
    Log("Starting track bounce.");
    if (mixer->Recording() != 0)
        project->StopRecording();
    const bool devicesOpen = mixer->IsOpen() != 0;
    if (devicesOpen)
        mixer->Close();
    mixer->CloseMidiDevices();
    // The bounce renders centred; the pan comes back afterwards.
    const double pan = GetPan();
    SetPan(0.0, false);
    // The bounce renders like a freeze into its own path.
    char saved[sizeof frozenFilePath];
    std::snprintf(saved, sizeof saved, "%s", frozenFilePath);
    std::snprintf(frozenFilePath, sizeof frozenFilePath, "%s", path);
    bool cancelled = false;
    const bool rendered = RenderFrozenFile(start, end, cancelled);
    std::snprintf(frozenFilePath, sizeof frozenFilePath, "%s", saved);
    project->EndFileActivity();
    SetPan(pan, false);
    if (devicesOpen)
        mixer->Open();
    if (!rendered)
    {
        RemoveFile(path);
        LogFmtA("AudioTrack::Bounce exiting, returning %i.", -1);
        return -1;
    }
    project->AddRenderedFile(path);
    mixer->Lock();
    Log("Finished bounce.");
    int result = -1;
    auto* created = dynamic_cast<CPCMAudTrack*>(project->AddAudioTrack(trackNumber, withUndo != 0));
    if (created == nullptr)
        Log("Failed to created new track!");
    else
    {
        if (CTrack* parent = GetParentTrack(this))
            project->SetParentTrack(created, parent);
        created->SetName(name, withUndo != 0);
        created->SetVolume(GetVolume(), false);
        created->SetPan(GetPan(), false);
        result = created->GetTrackNumber();
        CMyList* sends = engineTrack->GetSendsOut();
        for (int i = 0; i < sends->NumNodes(); ++i)
            if (auto* send = static_cast<FXSend*>(sends->Index(i)); send != nullptr && send->destination != nullptr)
            {
                if (FXSend* copy = mixer->CreateSendInfo(created->engineTrack, send->destination, send->type))
                    copy->level = send->level;
                if (CTrackEnvelope* envelope = mixer->GetSendAutomation(engineTrack, send->destination))
                    if (CTrackEnvelope* copy = mixer->CreateSendAutomation(created->engineTrack, send->destination))
                        copy->CopyEnvelope(envelope);
            }
        created->UpdateAutomationButton();
        if (ITrackClip* clip = project->AddClipFromFile(created, path, start, name, withUndo != 0))
        {
            const double clipEnd = clip->GetEndTime(false);
            clip->SetTempo(project->GetTempoAt(start), false);
            clip->SetKey(project->GetKeyAt(start), false);
            clip->SetTimeSig(numerator, denominator, false);
            clip->SetObeyTempoMap(obeyTempo && !project->HasTempoEventBetween(start + 1.0, clipEnd), false);
            clip->SetObeyKeyMap(obeyKey && project->GetNextKeyEventTime(start) >= clipEnd, false);
            project->UpdateAutoCrossfades(created, start, clipEnd);
            if (ITrackProjectServices* services = Tracks().projectServices)
                services->SelectClip(clip);
        }
        else
            LogFmtA("Failed to load bounced sound '%s'!", path);
    }
    if (created != nullptr && (!EngineMuted() || EngineSoloed()))
    {
        SnapshotState();
        if (!EngineMuted())
            SetMute(true);
        if (EngineSoloed())
        {
            SetSolo(false, true, false);
            created->SetSolo(true, true, true);
        }
        AddStateUndo(false, nullptr, 0);
    }
    mixer->Unlock();
    LogFmtA("AudioTrack::Bounce exiting, returning %i.", result);
    return result;
}
