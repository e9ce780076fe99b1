// Reading an audio clip's sound from its file: the first load, the beat-data
// read, the reload that swaps the sound, and the missing-file search.
#include "AudioClipServices.h"
#include "CAudioClip.h"
#include "ClipEngineLock.h"
#include "ClipServices.h"

#include "UndoSets.h"
#include "TrackServices.h"

#include "fileutil/CFileObj.h"
#include "fileutil/Log.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/sounds/CPCMSound.h"

#include <cstring>
#include <map>
#include <string>

namespace
{
constexpr int kLoadBufferMs = 2000;

IClipStatusBar* StatusBar()
{
    return AudioClips().statusBar;
}

void SetActivity(int activity, const char* text)
{
    if (StatusBar() != nullptr)
        StatusBar()->SetActivity(activity, text);
}

void SetFileActivity(bool on)
{
    if (StatusBar() != nullptr)
        StatusBar()->SetFileActivity(on);
}

void ReleaseSound(CPCMSound*& sound)
{
    if (sound == nullptr)
        return;
    sound->SetPrivateData(nullptr);
    CAudioAtom* atom = sound;
    DeleteAtom(&atom);
    sound = nullptr;
}

void ReleaseFile(CFileObj*& file)
{
    if (file != nullptr)
        DeleteRefObject(&file);
}

// One clip's progress from the engine's byte counts.
int Progress(DWORD bytes, void* context, bool quiet)
{
    auto* clip = static_cast<CAudioClip*>(context);
    if (clip == nullptr)
        return 1;
    clip->loadBytesRead += bytes;
    clip->loadPercent = clip->loadTotalBytes > 0 ? static_cast<std::int32_t>(clip->loadBytesRead * 100 / clip->loadTotalBytes)
                                                 : 0;
    IClipStatusBar* bar = StatusBar();
    clip->loadCancelled = bar != nullptr && bar->IsCancelRequested();
    if (bar != nullptr && bar->IsProgressShown())
        bar->SetProgress(quiet ? bar->GetProgress() : clip->loadPercent);
    return clip->loadCancelled ? 0 : 1;
}

int AudioClipLoadProgress(DWORD bytes, void* context)
{
    return Progress(bytes, context, false);
}

int AudioClipLoadProgressQuiet(DWORD bytes, void* context)
{
    return Progress(bytes, context, true);
}

void ResetProgress(CAudioClip& clip, CFileObj& file)
{
    clip.loadTotalBytes = file.Size();
    clip.loadBytesRead = 0;
    clip.loadPercent = 0;
    clip.loadCancelled = false;
}

// The tempo and key of a fresh sound from the one it replaces.
void CarryTempoAndKey(CAudioClip& clip, CPCMSound* old, CPCMSound* fresh)
{
    if (old->IsForceTempo() && old->GetForceTempo() > 0.0)
        fresh->ForceSoundTempo(true, old->GetForceTempo());
    clip.tempo = fresh->GetSoundTempo(true, false);
    clip.key = old->GetForceKey();
    if (old->IsForceKey())
        fresh->ForceKey(true, old->GetForceKey());
    else
        fresh->ForceKey(false, -1);
    if (fresh->GetSoundHasRootNote())
        clip.key = fresh->GetSoundRootNote();
}

// Found locations by path (without case) and the user's "skip all".
struct MissingSoundsMemory
{
    std::map<std::string, std::string> found;
    bool skipAll = false;
};

MissingSoundsMemory& Memory()
{
    static MissingSoundsMemory memory;
    return memory;
}

std::string LowerCase(const char* text)
{
    return juce::String::fromUTF8(text).toLowerCase().toStdString();
}
}

juce::String CAudioClip::NameFromPath(const char* path)
{
    juce::String text = juce::String::fromUTF8(path != nullptr ? path : "");
    const int slash = std::max(text.lastIndexOfChar('/'), text.lastIndexOfChar('\\'));
    if (slash >= 0)
        text = text.substring(slash + 1);
    const int dot = text.lastIndexOfChar('.');
    if (dot > 0)
        text = text.substring(0, dot);
    return text;
}

bool CAudioClip::LoadFromFile(const char* path, bool withBeatData, bool showProgress, bool fullLoad)
{
    if (path == nullptr || DoesFileExist(path) == 0)
    {
        LogFmtA("CAudioClip::LoadFromFile() : File not found: '%s'", path != nullptr ? path : "");
        return false;
    }
    auto* file = new CFileObj();
    auto* fresh = new CPCMSound();
    // A sound the clip held before is released, not leaked.
    TakeSound(fresh);
    bool result = false;
    if (file->Open(path, 0, 0) == 0)
    {
        LogFmtA("CAudioClip::LoadFromFile() : Couldn't open '%s'", path);
        sound = nullptr;
        ReleaseSound(fresh);
    }
    else
    {
        LogFmtA("CAudioClip::LoadFromFile() : Successfully opened '%s'", path);
        ResetProgress(*this, *file);
        if (showProgress)
            SetActivity(1, path);
        const int loaded = fresh->InitialLoad(file, kLoadBufferMs, 1, fullLoad ? 1 : 0, 1, 1, 1,
                                              showProgress ? AudioClipLoadProgress : AudioClipLoadProgressQuiet,
                                              this, 0, withBeatData ? 1 : 0, 0);
        if (loaded == 0)
        {
            LogFmtA("CAudioClip::InitialLoad() returned false on '%s' : bLoadCanceled=%d", path,
                    loadCancelled ? 1 : 0);
            sound = nullptr;
            ReleaseSound(fresh);
        }
        else if (!loadCancelled)
        {
            tempo = fresh->GetSoundTempo(true, true);
            const bool ownTempo = fresh->GetAcidTempo() > 0.0;
            const bool projectFollows = AudioClips().project != nullptr && AudioClips().project->NewClipsFollowTempo();
            const bool follow = tempo > 0.0 && (ownTempo || projectFollows);
            fresh->SetPitchShift(0.0, true);
            fresh->ObeyTempoMap(follow);
            if (fresh->GetSoundHasRootNote())
                key = fresh->GetSoundRootNote();
            // Keyed: the file itself names the root note.
            const bool keyed = fresh->GetAcidHasRootNote();
            if (keyed || !follow)
                fresh->SetPitchShift(GetPitchShift(), true);
            else
                fresh->SetPitchShift(0.0, true);
            fresh->ObeyKeyMap(keyed);
            if (tWAVEFORMATEX* format = fresh->Format())
                LogFmtA("File WAVEFORMATEX sample rate=%d hz, bits=%d, channels=%d",
                        static_cast<int>(format->nSamplesPerSec), static_cast<int>(format->wBitsPerSample),
                        static_cast<int>(format->nChannels));
            const double perPixel = GetTimePerPixel();
            if (perPixel > 0.0)
                SetClipSize(static_cast<int>(fresh->Length(1, 0, 0) / perPixel), GetHeight(), true);
            SetName(NameFromPath(path).toRawUTF8(), false);
            UpdateTextDisplay();
            if (Clips().project != nullptr)
                shownEnvelopeType = Clips().project->GetCurrentEnvelopeType();
            result = true;
        }
    }
    if (showProgress)
        SetActivity(0, nullptr);
    ReleaseFile(file);
    return result;
}

bool CAudioClip::ParseBeatDataIfMissing()
{
    if (sound == nullptr)
        return false;
    if (sound->GetBeatMap() != nullptr)
        return true;
    SetFileActivity(true);
    Log("AudioClip::ParseBeatDataIfMissing enter.");
    SendNotification(1033, this);
    auto* file = new CFileObj();
    auto* temporary = new CPCMSound();
    temporary->SetPrivateData(this);
    const char* path = GetFilePath();
    const std::string fileName = path != nullptr ? path : "";
    LogFmtA("AudioClip::ParseBeatDataIfMissing filename is %s", fileName.c_str());
    bool result = false;
    if (!fileName.empty() && file->Open(fileName.c_str(), 0, 0) != 0)
    {
        LogFmtA("CAudioClip::ParseBeatDataIfMissing() : Successfully opened '%s'", fileName.c_str());
        ResetProgress(*this, *file);
        SetActivity(5, fileName.c_str());
        if (temporary->InitialLoad(file, kLoadBufferMs, 1, 1, 1, 1, 1, AudioClipLoadProgress, this, 0, 1, 0) == 0)
        {
            LogFmtA("CAudioClip::ParseBeatDataIfMissing() returned false on '%s' : bLoadCanceled=%d",
                    fileName.c_str(), loadCancelled ? 1 : 0);
        }
        else if (!loadCancelled)
        {
            CarryTempoAndKey(*this, sound, temporary);
            SetActivity(0, nullptr);
            {
                ClipEngineLock lock;
                sound->CopyBeatMap(temporary->GetBeatMap());
            }
            result = true;
        }
    }
    else if (!fileName.empty())
    {
        LogFmtA("CAudioClip::ParseBeatDataIfMissing() : Couldn't open '%s'", fileName.c_str());
    }
    if (!result)
        SetActivity(0, nullptr);
    ReleaseSound(temporary);
    ReleaseFile(file);
    Log("CAudioClip::ParseBeatDataIfMissing exiting.");
    SetFileActivity(false);
    SendNotification(1034, this);
    return result;
}

bool CAudioClip::ReparseData(bool withBeatData, bool showProgress, const char* newPath)
{
    SetFileActivity(true);
    reparsing = true;
    Log("AudioClip::ReparseData enter.");
    SendNotification(1033, this);
    auto* file = new CFileObj();
    auto* fresh = new CPCMSound();
    fresh->SetPrivateData(this);
    const char* ownPath = GetFilePath();
    std::string fileName = ownPath != nullptr ? ownPath : "";
    LogFmtA("AudioClip::ReparseData filename is %s", fileName.c_str());
    if (newPath != nullptr)
    {
        fileName = newPath;
        SetName(NameFromPath(newPath).toRawUTF8(), false);
        UpdateTextDisplay();
    }
    bool result = false;
    if (fileName.empty() || sound == nullptr)
    {
    }
    else if (file->Open(fileName.c_str(), 0, 0) == 0)
    {
        LogFmtA("CAudioClip::ReparseData() : Couldn't open '%s'", fileName.c_str());
    }
    else
    {
        LogFmtA("CAudioClip::ReparseData() : Successfully opened '%s'", fileName.c_str());
        ResetProgress(*this, *file);
        if (showProgress)
            SetActivity(5, fileName.c_str());
        if (fresh->InitialLoad(file, kLoadBufferMs, 1, 1, 1, 1, 1,
                               showProgress ? AudioClipLoadProgress : AudioClipLoadProgressQuiet, this, 0,
                               withBeatData ? 1 : 0, 0) == 0)
            LogFmtA("CAudioClip::ReparseData() returned false on '%s' : bLoadCanceled=%d", fileName.c_str(),
                    loadCancelled ? 1 : 0);
        else if (!loadCancelled)
        {
            CarryTempoAndKey(*this, sound, fresh);
            result = true;
        }
        if (showProgress)
            SetActivity(0, nullptr);
    }
    if (result)
    {
        CPCMSound* old = sound;
        TAudioClipState state;
        bool haveState = false;
        const bool oldForcedTempo = old->IsForceTempo();
        {
            ClipEngineLock lock;
            // Taken on or off screen: a reload keeps the crop of a clip that is
            // only held by the clipboard or an undo record too.
            haveState = GetUndoState(state);
            fresh->SetVirtualLength(old->Length(0, 0, 0), 1, 1);
            // The clip's buffer settings move to the new sound.
            CClipAudioBuffer* from = dynamic_cast<CClipAudioBuffer*>(old->GetClipBuffer());
            CClipAudioBuffer* to = dynamic_cast<CClipAudioBuffer*>(fresh->GetClipBuffer());
            if (from != nullptr && to != nullptr)
            {
                to->CopyEnvelopes(from);
                to->SetFadeInMs(from->GetFadeInMs());
                to->SetFadeOutMs(from->GetFadeOutMs());
                to->SetChannelFlags(from->GetChannelFlags());
                to->SetInvertPhase(from->GetInvertPhase());
                to->SetPreserveFormants(from->GetPreserveFormants());
                to->SetNormalizeVolume(from->GetNormalizeVolume());
                to->SetMicroFadeIn(from->GetMicroFadeIn());
                to->SetMicroFadeOut(from->GetMicroFadeOut());
            }
            fresh->SetTrackID(old->GetTrackID());
            if (CAudioAtom* group = old->Parent())
            {
                const double offset = old->AbsoluteOffset();
                old->Remove();
                fresh->Add(group, offset);
            }
            sound = fresh;
            fresh = nullptr;
            old->SetPrivateData(nullptr);
            CAudioAtom* atom = old;
            DeleteAtom(&atom);
        }
        if (!oldForcedTempo)
            SetTempo(GetDetectedTempo(), false);
        if (haveState)
            RestoreToUndoState(state);
        Invalidate();
    }
    ReleaseSound(fresh);
    ReleaseFile(file);
    Log("CAudioClip::ReparseData exiting.");
    reparsing = false;
    Invalidate();
    SetFileActivity(false);
    SendNotification(1034, this);
    return result;
}

bool CAudioClip::Reload(bool showProgress, bool /*flag*/, const char* newPath)
{
    if (sound == nullptr)
        return false;
    const double mediaLength = GetMediaLength();
    const bool result = ReparseData(sound->GetBeatMap() != nullptr, showProgress, newPath);
    if (result && sound != nullptr && GetMediaLength() != mediaLength && sound->Parent() != nullptr)
    {
        NewUndoSet(TrackUndoManager(), "UNDO_ReloadClip");
        SaveUndoState();
        const double media = GetMediaLength();
        {
            ClipEngineLock lock;
            sound->SetVirtualTimeStart(0.0, 1, 1);
        }
        if (GetObeyTempoMap() && tempo > 0.0)
            SetTempoAdjustedLength(media * tempo / 120.0, false);
        else
            SetTempoAdjustedLength(media * GetRate(), false);
        {
            ClipEngineLock lock;
            sound->SetLoopStart(0.0);
            sound->SetLoopEnd(media);
        }
        AddUndo(false, nullptr, false);
    }
    return result;
}

bool CAudioClip::TryToFindFile(const char* path, char* newPath)
{
    if (path == nullptr || newPath == nullptr)
        return false;
    LogFmtA("CAudioClip::TryToFindFile - '%s'", path);
    MissingSoundsMemory& memory = Memory();
    const std::string lookUp = LowerCase(path);
    auto known = memory.found.find(lookUp);
    if (known == memory.found.end())
    {
        if (memory.skipAll || AudioClips().missingSounds == nullptr)
            return false;
        char found[260] = {};
        if (!AudioClips().missingSounds->FindSound(path, found, sizeof found) || found[0] == '\0')
            return false;
        known = memory.found.emplace(lookUp, found).first;
    }
    std::strncpy(newPath, known->second.c_str(), 259);
    newPath[259] = '\0';
    LogFmtA("CAudioClip::TryToFindFile - new location = '%s'", newPath);
    return true;
}

void SkipAllMissingSounds(bool skip)
{
    Memory().skipAll = skip;
}

void ForgetFoundSounds()
{
    Memory().found.clear();
    Memory().skipAll = false;
}
