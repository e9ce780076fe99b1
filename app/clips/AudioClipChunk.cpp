// The audio clip in the project file: the 'ClpA' record (written at 1.6,
// read from 1.0 on), the warp-marker chunks, and the older 'atom', 'sref',
// 'pcmc' and 'zbr2' chunks.
#include "AudioClipServices.h"
#include "CAudioClip.h"
#include "ClipServices.h"

#include "CTrack.h"
#include "TrackServices.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/Log.h"
#include "fileutil/PathHelpers.h"
#include "tonehub/mixer/CClipAudioBuffer.h"
#include "tonehub/sounds/CPCMSound.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

namespace
{
constexpr DWORD FOURCC_AUDIO_CLIP = MakeChunkID('C', 'l', 'p', 'A');
constexpr DWORD FOURCC_LEGACY_ATOM_CHUNK = MakeChunkID('a', 't', 'o', 'm');
constexpr DWORD FOURCC_LEGACY_SND_REF_CHUNK = MakeChunkID('s', 'r', 'e', 'f');
constexpr DWORD FOURCC_LEGACY_SOUND_DATA_CHUNK = MakeChunkID('p', 'c', 'm', 'c');
constexpr DWORD kWarpCountChunk = MakeChunkID('A', 'c', 'W', 'h');
constexpr DWORD kWarpListChunk = MakeChunkID('A', 'c', 'W', 'm');
constexpr DWORD kLegacyPlacementChunk = MakeChunkID('z', 'b', 'r', '2');

constexpr int kRecordSize = 1416;
// Records up to this size are kept whole for a clip whose file is missing.
constexpr DWORD kMaxKeptRecord = 65536;
constexpr double kWrittenVersion = 1.6;
constexpr int kAtomSize = 552;
constexpr int kSrefSize = 260;
constexpr int kPathField = 260;

// Field offsets of the current record.
enum : int
{
    kVersion = 0,
    kAbsolutePath = 8,
    kRelativePath = 268,
    kLibrarySoundID = 528,
    kPosition = 536,
    kLength = 544,
    kCrop = 552,
    kLoopStart = 560,
    kLoopEnd = 568,
    kTrackIndex = 576,
    kRate = 584,
    kPitch = 592,
    kName = 600,
    kFollowsKey = 860,
    kKey = 864,
    kTempo = 872,
    kFollowsTempo = 880,
    kPitchRateCorrect = 881,
    kSelected = 882,
    kLocked = 883,
    kMuted = 884,
    kTempoForced = 885,
    kKeyForced = 886,
    kForcedTempo = 888,
    kForcedKey = 896,
    kChannelFlags = 900,
    kNoiseOn = 904,
    kNoiseAmount = 912,
    kNoiseStart = 920,
    kNoiseEnd = 924,
    kGroup = 928,
    kEditorClip = 936,
    kNormalizeVolume = 944,
    kPhaseInvert = 952,
    kVocalReducer = 956,
    kLaneIndex = 960,
    kPlacement = 964,
    kSlotNumber = 968,
    kBeatData = 972,
    kTriggerMode = 976,
    kUseGlobalSnap = 980,
    kSnapInterval = 984,
    kControlMode = 988,
    kPlayOnce = 992,
    kDenominator = 996,
    kNumerator = 1000,
    kMajor = 1004,
    kSnapPoint = 1008,
    kWarpMarkers = 1016,
    kNormalized = 1017,
    kPreserveFormants = 1018,
    kEditorViewA = 1024,
    kPitchEditorData = 1064,
    kPitchEditorSource = 1068,
    kPitchEditorModification = 1072,
    kLaunchLoop = 1076,
    kPitchEditorView = 1080,
    kQuickFadeIn = 1084,
    kQuickFadeOut = 1085,
    kColourIndex = 1088,
    kUseTrackColour = 1092,
    kLibraryName = 1093,
    kLibraryNameSize = 263,
    kScale = 1356,
};

template <class T>
T Get(const unsigned char* record, int offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

template <class T>
void Put(unsigned char* record, int offset, T value)
{
    std::memcpy(record + offset, &value, sizeof value);
}

// A zero-terminated text of a fixed field (at most size - 1 bytes).
std::string GetText(const unsigned char* record, int offset, int size)
{
    const char* start = reinterpret_cast<const char*>(record + offset);
    return std::string(start, strnlen(start, static_cast<std::size_t>(size)));
}

// Cut to the field without splitting a UTF-8 sequence; false when it did not fit.
bool PutText(unsigned char* record, int offset, int size, const char* text)
{
    std::size_t length = text != nullptr ? std::strlen(text) : 0;
    const bool fits = length <= static_cast<std::size_t>(size - 1);
    if (!fits)
    {
        length = static_cast<std::size_t>(size - 1);
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memset(record + offset, 0, static_cast<std::size_t>(size));
    if (length > 0)
        std::memcpy(record + offset, text, length);
    return fits;
}

bool SameVersion(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}

bool LoadCancelled()
{
    ISaveLoadProgress* sink = SaveLoad::GetProgressSink();
    return sink != nullptr && sink->IsCancelRequested();
}

std::string ProjectFilePath(CRIFF* riff)
{
    auto* file = dynamic_cast<CFileObj*>(riff->GetRefObj());
    return file != nullptr ? std::string(file->FilePath()) : std::string();
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The last component of a stored path, split on both separators.
std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ReportMissing(const char* format, const std::string& path, bool listed)
{
    char text[600];
    std::snprintf(text, sizeof text, format, path.c_str());
    Log(text);
    if (listed && AudioClips().errorLog != nullptr)
        AudioClips().errorLog->AddMessage(text);
}

// Reads the current chunk whole into a zero-filled buffer of at least minimum
// bytes; only the first minimum bytes carry fields, so a longer chunk is read
// that far. False on a short read.
bool ReadRecord(CRIFF* riff, DWORD size, int minimum, std::vector<unsigned char>& record)
{
    record.assign(static_cast<std::size_t>(minimum), 0);
    const int want = static_cast<int>(std::min<DWORD>(size, static_cast<DWORD>(minimum)));
    return riff->ReadCurrentSubChunk(record.data(), want) == want;
}

// The path layer works in the stored notation (backslashes); run-time paths
// use '/'. Converted here, at the file boundary.
std::string ToStoredNotation(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string FromStoredNotation(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool MakeRelative(const std::string& projectPath, const std::string& absolute, char* out)
{
    return AbsoluteToRelative(ToStoredNotation(projectPath).c_str(), ToStoredNotation(absolute).c_str(), out) != 0;
}

// The absolute run-time path of a stored relative path; empty when it does not resolve.
std::string ResolveRelative(const std::string& projectPath, const std::string& relative)
{
    char resolved[1024] = {};
    if (projectPath.empty() || relative.empty() ||
        RelativeToAbsolute(ToStoredNotation(projectPath).c_str(), relative.c_str(), resolved) == 0)
        return std::string();
    return FromStoredNotation(resolved);
}

// A placeholder plays nothing: the stored tempo, key, warp and processing
// settings stay in its record, and its stand-in sound keeps the stored geometry.
void PlaceholderState(TAudioClipState& state, const CAudioClip::TMissingMedia& media)
{
    state.position = std::max(media.position, 0.0);
    state.length = media.length;
    state.cropOffset = media.crop;
    state.followsTempo = 0;
    state.followsKey = 0;
    state.tempoForced = 0;
    state.keyForced = 0;
    state.usesWarpMarkers = 0;
    state.rate = 1.0;
    state.pitchShift = 0.0;
    state.noiseReductionOn = 0;
    state.normalized = 0;
    state.selected = 0;
}

// Where the older layouts keep the fields a placeholder writes back.
struct TPlaceholderFields
{
    int position, length, crop, locked, muted;
    bool integers; // 1.0 keeps position, length and crop as 32-bit integers
    bool positionInteger;
};

TPlaceholderFields PlaceholderFields(double version)
{
    if (SameVersion(version, 1.0))
        return {532, 536, 540, 867, 868, true, true};
    if (SameVersion(version, 1.1))
        return {532, 536, 544, 875, 876, false, true};
    return {kPosition, kLength, kCrop, kLocked, kMuted, false, false};
}

template <class T>
void PutIfInside(std::vector<unsigned char>& record, int offset, T value)
{
    if (offset >= 0 && static_cast<std::size_t>(offset) + sizeof value <= record.size())
        std::memcpy(record.data() + offset, &value, sizeof value);
}

// The current chunk when it has that id and at least minimum bytes, read into
// a zeroed buffer of fieldSize bytes; logs its message (when given) on failure.
bool ReadLegacyChunk(CRIFF* riff, DWORD id, int minimum, int fieldSize, std::vector<unsigned char>& out,
                     const char* missingLog, const char* shortLog)
{
    _subChunk current{};
    riff->GetCurrentChunkInfo(nullptr, &current);
    if (current.chunkID != id || current.chunkSize < static_cast<DWORD>(minimum))
    {
        if (missingLog != nullptr)
            Log(missingLog);
        return false;
    }
    if (!ReadRecord(riff, current.chunkSize, std::max(minimum, fieldSize), out))
    {
        if (shortLog != nullptr)
            Log(shortLog);
        return false;
    }
    return true;
}

int TrackCountMinusOne()
{
    return Tracks().trackList != nullptr ? Tracks().trackList->GetTrackCount() - 1 : -1;
}
}

// ---- saving ----

bool CAudioClip::Save(CRIFF* riff)
{
    if (riff == nullptr)
        return false;
    if (SaveLoad::Save(riff))
    {
        Log("Project Save cancelled.");
        return false;
    }
    if (missing != nullptr)
    {
        const std::vector<unsigned char> kept = MissingMediaRecord();
        return WriteClipChunks(riff, kept.data(), kept.size());
    }
    unsigned char record[kRecordSize] = {};
    Put(record, kVersion, kWrittenVersion);
    if (sound == nullptr || sound->GetClipBuffer() == nullptr || GetFilePath() == nullptr)
        return false;
    const std::string projectPath = ProjectFilePath(riff);
    std::string absolute = GetFilePath();

    if (AudioClips().media != nullptr)
    {
        char collected[1024] = {};
        bool archiving = false;
        const auto result = AudioClips().media->CollectMediaFile(absolute.c_str(), librarySoundID > 0, collected,
                                                                 sizeof collected, archiving);
        if (result == IClipMediaCollector::kFailed)
        {
            LogFmtA(archiving ? "CAudioClip::Save failed to archive %s - aborting"
                              : "CAudioClip::Save failed to copy %s - aborting",
                    absolute.c_str());
            return false;
        }
        if (result == IClipMediaCollector::kCollected)
            absolute = collected;
    }
    char relative[1024] = {};
    if (!projectPath.empty())
        MakeRelative(projectPath, absolute, relative);
    if (librarySoundID > 0 && libraryName[0] == '\0' && AudioClips().library != nullptr)
    {
        std::int32_t id = 0;
        char library[kClipLibraryNameSize] = {};
        if (AudioClips().library->FindSoundByPath(absolute.c_str(), id, library, sizeof library))
        {
            librarySoundID = id;
            std::memcpy(libraryName, library, sizeof libraryName);
            libraryName[sizeof libraryName - 1] = '\0';
        }
    }

    // A path that does not fit its field is never cut silently: the file
    // would point somewhere else.
    if (!PutText(record, kAbsolutePath, kPathField, absolute.c_str()))
        LogFmtA("CAudioClip::Save: path longer than %d bytes stored relative only: %s", kPathField - 1,
                absolute.c_str());
    if (!PutText(record, kRelativePath, kPathField, relative))
        std::memset(record + kRelativePath, 0, kPathField);
    if (record[kAbsolutePath] == '\0' && record[kRelativePath] == '\0')
    {
        LogFmtA("CAudioClip::Save: no storable path for %s - returning false!", absolute.c_str());
        return false;
    }

    TAudioClipState state;
    GetUndoState(state);
    Put<std::int32_t>(record, kLibrarySoundID, librarySoundID);
    Put(record, kPosition, state.position);
    Put(record, kLength, state.length);
    Put(record, kCrop, state.cropOffset);
    Put(record, kLoopStart, state.loopStart);
    Put(record, kLoopEnd, state.loopEnd);
    CTrack* track = GetTrack();
    std::int32_t trackIndex = 0;
    std::int32_t laneIndex = 0;
    if (track == nullptr)
        Log("Error!  GetTrack() returned NULL!");
    else
    {
        trackIndex = AudioClips().project != nullptr ? AudioClips().project->GetTrackIndex(track)
                                                     : track->GetTrackNumber();
        laneIndex = GetPlacement() == kClipOnTrack ? track->FindLaneIndex(GetLaneID()) : -1;
    }
    Put(record, kTrackIndex, trackIndex);
    Put(record, kRate, state.rate);
    Put(record, kPitch, state.pitchShift);
    PutText(record, kName, 260, name);
    record[kFollowsKey] = state.followsKey;
    Put<std::int32_t>(record, kKey, state.key);
    Put(record, kTempo, state.tempo);
    record[kFollowsTempo] = state.followsTempo;
    record[kPitchRateCorrect] = state.pitchRateCorrect;
    record[kSelected] = state.selected;
    record[kLocked] = state.locked;
    record[kMuted] = state.muted;
    record[kTempoForced] = state.tempoForced;
    record[kKeyForced] = state.keyForced;
    Put(record, kForcedTempo, state.forcedTempo);
    Put<std::int32_t>(record, kForcedKey, state.forcedKey);
    Put<std::int32_t>(record, kChannelFlags, state.channelFlags);
    record[kNoiseOn] = state.noiseReductionOn != 0 && state.noiseReductionAmount != 0.0 ? 1 : 0;
    Put(record, kNoiseAmount, state.noiseReductionAmount);
    Put<std::int32_t>(record, kNoiseStart, state.noisePrintStart);
    Put<std::int32_t>(record, kNoiseEnd, state.noisePrintEnd);
    Put<std::uint64_t>(record, kGroup, state.group);
    record[kEditorClip] = state.editorClip;
    Put(record, kNormalizeVolume, state.normalizeVolume);
    Put<std::int32_t>(record, kPhaseInvert, state.phaseInvertFlags);
    record[kVocalReducer] = state.vocalReducer;
    Put(record, kLaneIndex, laneIndex);
    Put<std::int32_t>(record, kPlacement, state.placement);
    Put<std::int32_t>(record, kSlotNumber, state.slotNumber);
    record[kBeatData] = sound->GetBeatMap() != nullptr ? 1 : 0;
    Put<std::int32_t>(record, kTriggerMode, state.triggerMode);
    record[kUseGlobalSnap] = state.useGlobalSnap;
    Put<std::int32_t>(record, kSnapInterval, state.snapInterval);
    Put<std::int32_t>(record, kControlMode, state.controlMode);
    record[kPlayOnce] = state.loop == 0 ? 1 : 0;
    Put<std::int32_t>(record, kDenominator, state.timeSigDenominator);
    Put<std::int32_t>(record, kNumerator, state.timeSigNumerator);
    record[kMajor] = state.major;
    Put(record, kSnapPoint, state.snapPoint);
    record[kWarpMarkers] = state.usesWarpMarkers;
    record[kNormalized] = state.normalized;
    record[kPreserveFormants] = state.preserveFormants;
    // The editor view group as laid out in memory: flag, padding, four doubles.
    record[kEditorViewA] = editorViewA.flag;
    Put(record, kEditorViewA + 8, editorViewA.factorA);
    Put(record, kEditorViewA + 16, editorViewA.factorB);
    Put(record, kEditorViewA + 24, editorViewA.valueA);
    Put(record, kEditorViewA + 32, editorViewA.valueB);
    record[kPitchEditorData] = pitchEditorData;
    Put<std::int32_t>(record, kPitchEditorSource, pitchEditorSourceID);
    Put<std::int32_t>(record, kPitchEditorModification, pitchEditorModificationID);
    Put<std::int32_t>(record, kPitchEditorView, pitchEditorData != 0 ? pitchEditorView : 0);
    Put<std::int32_t>(record, kLaunchLoop, loop ? 1 : 0);
    record[kQuickFadeIn] = state.quickFadeIn;
    record[kQuickFadeOut] = state.quickFadeOut;
    Put<std::int32_t>(record, kColourIndex, colourIndex);
    record[kUseTrackColour] = useTrackColour ? 1 : 0;
    PutText(record, kLibraryName, kLibraryNameSize, libraryName);
    Put<std::int32_t>(record, kScale, musicalScale);

    return WriteClipChunks(riff, record, kRecordSize);
}

bool CAudioClip::WriteClipChunks(CRIFF* riff, const unsigned char* record, std::size_t size)
{
    if (riff->WriteSubChunk(FOURCC_AUDIO_CLIP, record, static_cast<DWORD>(size)) == 0)
    {
        Log("CAudioClip::Save failed on WriteSubChunk(FOURCC_AUDIO_CLIP) - returning false!");
        return false;
    }
    if (Clips().envelopes != nullptr && !Clips().envelopes->SaveClipEnvelope(*this, riff))
    {
        Log("CAudioClip::Save failed on GetEnvelope()->Save(riff) - returning false!");
        return false;
    }
    if (!SaveWarpMarkers(riff))
    {
        Log("CAudioClip::Save failed on SaveWarpMarkers() - returning false!");
        return false;
    }
    return true;
}

std::vector<unsigned char> CAudioClip::MissingMediaRecord(const char* relocatedPath) const
{
    if (missing == nullptr)
        return {};
    std::vector<unsigned char> record = missing->record;
    if (record.empty())
    {
        // An older atom run is written as a current record that names the stored file.
        record.assign(kRecordSize, 0);
        Put(record.data(), kVersion, kWrittenVersion);
        PutText(record.data(), kAbsolutePath, kPathField, missing->path.c_str());
        PutText(record.data(), kRelativePath, kPathField, missing->relative.c_str());
        Put(record.data(), kPosition, missing->position);
        Put(record.data(), kLength, missing->length);
        Put(record.data(), kCrop, missing->crop);
        Put(record.data(), kLoopStart, GetLoopStart());
        Put(record.data(), kLoopEnd, GetLoopEnd());
        Put(record.data(), kRate, 1.0);
        PutText(record.data(), kName, 260, name);
        Put(record.data(), kTempo, 120.0);
        Put<std::int32_t>(record.data(), kChannelFlags, 3);
        Put(record.data(), kNormalizeVolume, 1.0);
        Put<std::int32_t>(record.data(), kPlacement, kClipOnTrack);
        Put<std::int32_t>(record.data(), kNumerator, 4);
        Put<std::int32_t>(record.data(), kDenominator, 4);
        Put<std::int32_t>(record.data(), kColourIndex, colourIndex);
        record[kUseTrackColour] = useTrackColour ? 1 : 0;
        record[kLocked] = missing->locked ? 1 : 0;
        record[kMuted] = missing->muted ? 1 : 0;
    }
    const double layout = missing->record.empty() ? kWrittenVersion : missing->version;
    const TPlaceholderFields at = PlaceholderFields(layout);
    // A time changed since the load goes into its field, as the layout stores it.
    auto putTime = [&record](int offset, bool integer, double now, double loaded) {
        if (now == loaded)
            return;
        if (integer)
            PutIfInside(record, offset, static_cast<std::int32_t>(std::lround(now)));
        else
            PutIfInside(record, offset, now);
    };
    putTime(at.position, at.positionInteger, sound != nullptr ? sound->AbsoluteOffset() : 0.0, missing->position);
    putTime(at.length, at.integers, GetLength(), missing->length);
    putTime(at.crop, at.integers, GetVirtualTimeStart(), missing->crop);
    if (IsMuted() != missing->muted)
        PutIfInside<std::uint8_t>(record, at.muted, IsMuted() ? 1 : 0);
    if (IsLocked() != missing->locked)
        PutIfInside<std::uint8_t>(record, at.locked, IsLocked() ? 1 : 0);
    if (layout >= 1.2 - 1e-9)
    {
        CTrack* track = GetTrack();
        if (track != nullptr)
        {
            const std::int32_t trackIndex = AudioClips().project != nullptr ? AudioClips().project->GetTrackIndex(track)
                                                                            : track->GetTrackNumber();
            const std::int32_t laneIndex = GetPlacement() == kClipOnTrack ? track->FindLaneIndex(GetLaneID()) : -1;
            if (record.size() >= static_cast<std::size_t>(kTrackIndex + 4) && Get<std::int32_t>(record.data(), kTrackIndex) != trackIndex)
                PutIfInside(record, kTrackIndex, trackIndex);
            if (record.size() >= static_cast<std::size_t>(kLaneIndex + 4) && Get<std::int32_t>(record.data(), kLaneIndex) != laneIndex)
                PutIfInside(record, kLaneIndex, laneIndex);
        }
    }
    if (relocatedPath != nullptr && record.size() >= static_cast<std::size_t>(kRelativePath + kPathField))
    {
        std::memset(record.data() + kAbsolutePath, 0, kPathField);
        std::memset(record.data() + kRelativePath, 0, kPathField);
        PutText(record.data(), kAbsolutePath, kPathField, relocatedPath);
    }
    return record;
}

bool CAudioClip::SaveWarpMarkers(CRIFF* riff)
{
    const std::int32_t count = sound->NumWarpMarkers();
    if (riff->WriteSubChunk(kWarpCountChunk, &count, sizeof count) == 0)
        return false;
    if (count < 2)
        return true;
    std::vector<unsigned char> entries(static_cast<std::size_t>(count) * 16, 0);
    for (int i = 0; i < count; ++i)
    {
        WarpMarker marker{};
        sound->GetWarpMarkerInfo(i, &marker);
        Put(entries.data(), i * 16, marker.originalTime);
        Put(entries.data(), i * 16 + 8, marker.warpedTime);
    }
    return riff->WriteSubChunk(kWarpListChunk, entries.data(), static_cast<DWORD>(entries.size())) != 0;
}

// ---- loading ----

bool CAudioClip::SearchMissingSound(const std::string& path, bool withBeatData, const char* what, bool listed)
{
    char found[kPathField] = {};
    if (!TryToFindFile(path.c_str(), found))
    {
        ReportMissing(("Unable to find " + std::string(what) + " %s.").c_str(), path, listed);
        return false;
    }
    if (!LoadFromFile(found, withBeatData, false, true))
    {
        ReportMissing(("Unable to load " + std::string(what) + " %s.").c_str(), path, listed);
        return false;
    }
    return !LoadCancelled();
}

bool CAudioClip::FindAndLoadSound(const unsigned char* record, double version, CRIFF* riff, bool& foundBeforeSearch)
{
    foundBeforeSearch = false;
    const bool beatData = version >= 1.3 - 1e-9 && record[kBeatData] != 0;
    const std::string absolute = GetText(record, kAbsolutePath, kPathField);
    const std::string relative = GetText(record, kRelativePath, kPathField);
    const std::string projectPath = ProjectFilePath(riff);
    auto attempt = [&](const std::string& path) { return !path.empty() && LoadFromFile(path.c_str(), beatData, false, true); };

    if (attempt(absolute))
    {
        foundBeforeSearch = true;
        return true;
    }
    if (LoadCancelled())
        return false;
    librarySoundID = Get<std::int32_t>(record, kLibrarySoundID);
    if (version >= 1.6 - 1e-9)
    {
        const std::string library = GetText(record, kLibraryName, kLibraryNameSize);
        std::strncpy(libraryName, library.c_str(), sizeof libraryName - 1);
        libraryName[sizeof libraryName - 1] = '\0';
    }
    const std::string resolved = ResolveRelative(projectPath, relative);
    if (attempt(resolved))
    {
        foundBeforeSearch = true;
        return true;
    }
    if (LoadCancelled())
        return false;
    if (!projectPath.empty() && !absolute.empty() && attempt(FolderOf(projectPath) + FileNameOf(absolute)))
    {
        foundBeforeSearch = true;
        return true;
    }
    if (LoadCancelled())
        return false;
    if (SameVersion(version, 1.2) && AudioClips().library != nullptr && !resolved.empty())
    {
        std::int32_t id = 0;
        char library[kClipLibraryNameSize] = {};
        if (AudioClips().library->FindSoundByPath(resolved.c_str(), id, library, sizeof library))
        {
            librarySoundID = id;
            std::memcpy(libraryName, library, sizeof libraryName);
            libraryName[sizeof libraryName - 1] = '\0';
        }
    }
    if (librarySoundID > 0 && AudioClips().library != nullptr)
    {
        LogFmtA("Sound has Orvendale Sound ID %i of library '%s'...trying that", static_cast<int>(librarySoundID),
                libraryName);
        char path[1024] = {};
        if (AudioClips().library->GetPathFromSoundID(librarySoundID, libraryName, path, sizeof path) && path[0])
        {
            LogFmtA("Attempting to load Sound ID file %s", path);
            if (attempt(path))
            {
                foundBeforeSearch = true;
                return true;
            }
            if (LoadCancelled())
                return false;
        }
    }
    return SearchMissingSound(absolute, beatData, "sound", true);
}

bool CAudioClip::FindAndLoadOldSound(const unsigned char* record, double version, CRIFF* riff, bool withBeatData)
{
    const std::string absolute = GetText(record, kAbsolutePath, kPathField);
    const std::string relative = GetText(record, kRelativePath, kPathField);
    const std::string projectPath = ProjectFilePath(riff);
    const bool first = SameVersion(version, 1.0);
    auto attempt = [&](const std::string& path) { return !path.empty() && LoadFromFile(path.c_str(), withBeatData, false, true); };

    if (first)
        LogFmtA("Loading Absolute File %s", absolute.c_str());
    if (attempt(absolute))
        return true;
    if (LoadCancelled())
        return false;
    if (first)
        LogFmtA("Relative File Path: %s, Project File Path: %s", relative.c_str(), projectPath.c_str());
    const std::string resolved = ResolveRelative(projectPath, relative);
    if (!resolved.empty())
    {
        if (first)
            LogFmtA("Loading Relative File %s", resolved.c_str());
        if (attempt(resolved))
            return true;
    }
    if (LoadCancelled())
        return false;
    const std::string beside = projectPath.empty() ? std::string() : FolderOf(projectPath) + FileNameOf(absolute);
    if (first)
        LogFmtA("Loading Current Directory File %s", beside.c_str());
    if (attempt(beside))
        return true;
    if (LoadCancelled())
        return false;
    librarySoundID = Get<std::int32_t>(record, kLibrarySoundID);
    if (librarySoundID > 0 && AudioClips().library != nullptr)
    {
        if (first || libraryName[0] == '\0')
        {
            std::int32_t id = 0;
            char library[kClipLibraryNameSize] = {};
            if (AudioClips().library->FindSoundByPath(absolute.c_str(), id, library, sizeof library))
            {
                if (!first)
                    LogFmtA("Found has Orvendale Sound ID %i", static_cast<int>(id));
                librarySoundID = id;
                std::memcpy(libraryName, library, sizeof libraryName);
                libraryName[sizeof libraryName - 1] = '\0';
            }
        }
        char path[1024] = {};
        if (AudioClips().library->GetPathFromSoundID(librarySoundID, libraryName, path, sizeof path) && path[0])
        {
            if (!first)
                LogFmtA("Attempting to load Sound ID file %s", path);
            if (attempt(path))
                return true;
            if (LoadCancelled())
                return false;
        }
    }
    return SearchMissingSound(absolute, withBeatData, "sound", false);
}

bool CAudioClip::Load(CRIFF* riff)
{
    if (riff == nullptr || SaveLoad::Load(riff))
        return false;
    if (riff->SeekToChunk(FOURCC_AUDIO_CLIP, 0, 0) == 0)
    {
        Log("CAudioClip::Load - could not find FOURCC_AUDIO_CLIP - returning false!");
        return false;
    }
    _subChunk current{};
    riff->GetCurrentChunkInfo(nullptr, &current);
    if (current.chunkID != FOURCC_AUDIO_CLIP || current.chunkSize < 8)
    {
        Log("CAudioClip::Load - returning false!");
        return false;
    }
    std::vector<unsigned char> buffer;
    // The chunk as read is kept for a clip whose file turns out missing.
    std::vector<unsigned char> raw;
    if (current.chunkSize <= kMaxKeptRecord)
    {
        raw.resize(current.chunkSize);
        if (riff->ReadCurrentSubChunk(raw.data(), static_cast<int>(raw.size())) != static_cast<int>(raw.size()))
        {
            Log("CAudioClip::Load - failed on FOURCC_AUDIO_CLIP (readSize != subChunk.chunkSize) - returning false!");
            return false;
        }
        buffer.assign(std::max<std::size_t>(raw.size(), kRecordSize), 0);
        std::copy(raw.begin(), raw.end(), buffer.begin());
    }
    else if (!ReadRecord(riff, current.chunkSize, kRecordSize, buffer))
    {
        Log("CAudioClip::Load - failed on FOURCC_AUDIO_CLIP (readSize != subChunk.chunkSize) - returning false!");
        return false;
    }
    riff->SeekToNextChunk();
    const unsigned char* record = buffer.data();
    const double version = Get<double>(record, kVersion);
    const bool v10 = SameVersion(version, 1.0);
    const bool v11 = SameVersion(version, 1.1);
    if (!std::isfinite(version) || (!v10 && !v11 && version < 1.2 - 1e-9))
    {
        Log("CAudioClip::Load - returning false!");
        return false;
    }

    // Older layouts: the fields they hold at their own offsets.
    struct OldLayout
    {
        double position, length, crop;
        int loopStart, loopEnd, rate, pitch, name, snap, followsKey, key, tempo, followsTempo, pitchRateCorrect,
            locked, muted, tempoForced, keyForced, forcedTempo, forcedKey;
    };
    if (v10 || v11)
    {
        OldLayout l{};
        if (v10)
        {
            l = {static_cast<double>(Get<std::int32_t>(record, 532)), static_cast<double>(Get<std::int32_t>(record, 536)),
                 static_cast<double>(Get<std::int32_t>(record, 540)),
                 544, 552, 568, 576, 584, 840, 844, 848, 856, 864, 865, 867, 868, 869, 870, 872, 880};
        }
        else
        {
            l = {static_cast<double>(Get<std::int32_t>(record, 532)), Get<double>(record, 536), Get<double>(record, 544),
                 552, 560, 576, 584, 592, 848, 852, 856, 864, 872, 873, 875, 876, 877, 878, 880, 888};
        }
        const bool followsTempo = record[l.followsTempo] != 0;
        const bool followsKey = record[l.followsKey] != 0;
        if (!FindAndLoadOldSound(record, version, riff, followsTempo || followsKey)
            && (LoadCancelled()
                || !BecomeMissingMedia(record, raw, version, GetText(record, kAbsolutePath, kPathField), l.position,
                                       l.length, l.crop, Get<double>(record, l.loopEnd))))
            return false;
        TAudioClipState state;
        MakeEmptyAudioClipState(state);
        state.snapInterval = 10;
        state.useGlobalSnap = 1;
        state.timeSigNumerator = 4;
        state.timeSigDenominator = 4;
        state.position = l.position > 0.0 ? l.position : 0.0;
        state.length = l.length;
        state.cropOffset = l.crop;
        state.loopStart = Get<double>(record, l.loopStart);
        state.loopEnd = Get<double>(record, l.loopEnd);
        state.laneIndex = -1;
        if (GetTrack() != nullptr)
            state.trackIndex = AudioClips().project != nullptr ? AudioClips().project->GetTrackIndex(GetTrack())
                                                               : GetTrack()->GetTrackNumber();
        else
            state.trackIndex = v10 ? CurrentLoadTrackIndex() : TrackCountMinusOne();
        state.rate = Get<double>(record, l.rate);
        state.pitchShift = Get<double>(record, l.pitch);
        const std::string stored = GetText(record, l.name, 256);
        std::strncpy(state.name, stored.c_str(), 255);
        state.snapPoint = sound->RealTimeToSoundTime(Get<std::int32_t>(record, l.snap));
        state.followsKey = followsKey ? 1 : 0;
        state.key = Get<std::int32_t>(record, l.key);
        const double storedTempo = Get<double>(record, l.tempo);
        state.tempo = storedTempo == 0.0 ? 120.0 : storedTempo;
        state.followsTempo = followsTempo ? 1 : 0;
        state.pitchRateCorrect = record[l.pitchRateCorrect];
        state.locked = record[l.locked];
        state.muted = record[l.muted];
        state.tempoForced = record[l.tempoForced];
        state.forcedTempo = Get<double>(record, l.forcedTempo);
        state.keyForced = record[l.keyForced];
        state.forcedKey = Get<std::int32_t>(record, l.forcedKey);
        if (state.followsTempo && state.tempoForced && storedTempo == 0.0 && GetDetectedTempo() == 0.0)
            state.followsTempo = 0;
        state.placement = kClipOnTrack;
        state.useTrackColour = 1;
        state.channelFlags = 3;
        state.normalizeVolume = 1.0;
        state.colourIndex = colourIndex;
        state.useTrackColour = useTrackColour ? 1 : 0;
        if (v11)
        {
            state.loop = sound->GetSoundIsOneShot() ? 0 : 1;
            state.major = sound->GetSoundIsMajor() ? 1 : 0;
            state.timeSigNumerator = sound->GetSoundMeterNumerator();
            state.timeSigDenominator = sound->GetSoundMeterDenominator();
            state.usesWarpMarkers = sound->GetUseWarpMarkers() ? 1 : 0;
        }
        const double dataLength = sound->DataLength();
        if (state.loopEnd > dataLength || state.loopStart > dataLength)
        {
            state.loopEnd = dataLength;
            if (state.loopStart > dataLength)
                state.loopStart = 0.0;
        }
        if (state.followsTempo && state.forcedTempo > 0.0)
        {
            const double period = state.forcedTempo * dataLength / 120.0;
            if (period > 0.0)
                state.cropOffset = std::fmod(state.cropOffset, period);
        }
        if (missing != nullptr)
            PlaceholderState(state, *missing);
        if (state.tempoForced && state.forcedTempo > 0.0)
            sound->ForceSoundTempo(true, state.forcedTempo);
        if (state.keyForced)
            sound->ForceKey(true, state.forcedKey);
        RestoreToUndoState(state);
        if (Clips().envelopes != nullptr && !Clips().envelopes->LoadClipEnvelope(*this, riff))
        {
            Log(v10 ? "CAudioClip::Legacy - failed on reading envelope - returning false!"
                    : "AudioClip::Load failed to load Guienvelope! returning false!");
            return false;
        }
        NoteMissingMediaLoaded();
        return true;
    }

    bool foundBeforeSearch = false;
    if (!FindAndLoadSound(record, version, riff, foundBeforeSearch)
        && (LoadCancelled()
            || !BecomeMissingMedia(record, raw, version, GetText(record, kAbsolutePath, kPathField),
                                   Get<double>(record, kPosition), Get<double>(record, kLength),
                                   Get<double>(record, kCrop), Get<double>(record, kLoopEnd))))
        return false;
    const bool v13 = version >= 1.3 - 1e-9;
    const bool v14 = version >= 1.4 - 1e-9;
    const bool v15 = version >= 1.5 - 1e-9;
    const bool v16 = version >= 1.6 - 1e-9;

    TAudioClipState state;
    MakeEmptyAudioClipState(state);
    state.snapInterval = 10;
    state.useGlobalSnap = 1;
    state.timeSigNumerator = 4;
    state.timeSigDenominator = 4;
    const double position = Get<double>(record, kPosition);
    state.position = position > 0.0 ? position : 0.0;
    state.length = Get<double>(record, kLength);
    state.cropOffset = Get<double>(record, kCrop);
    state.loopStart = Get<double>(record, kLoopStart);
    state.loopEnd = Get<double>(record, kLoopEnd);
    const double dataLength = sound->DataLength();
    if (state.loopEnd > dataLength || state.loopStart > dataLength)
    {
        state.loopEnd = dataLength;
        if (state.loopStart > dataLength)
            state.loopStart = 0.0;
    }
    if (GetTrack() != nullptr)
        state.trackIndex = AudioClips().project != nullptr ? AudioClips().project->GetTrackIndex(GetTrack())
                                                           : GetTrack()->GetTrackNumber();
    else
        state.trackIndex = TrackCountMinusOne();
    state.rate = Get<double>(record, kRate);
    state.pitchShift = Get<double>(record, kPitch);
    const std::string stored = GetText(record, kName, v13 ? 260 : 256);
    std::strncpy(state.name, stored.c_str(), 255);
    state.snapPoint = v13 ? Get<double>(record, kSnapPoint)
                          : sound->RealTimeToSoundTime(Get<std::int32_t>(record, 856));
    state.followsKey = record[kFollowsKey];
    state.key = Get<std::int32_t>(record, kKey);
    const double storedTempo = Get<double>(record, kTempo);
    state.tempo = storedTempo == 0.0 ? 120.0 : storedTempo;
    state.followsTempo = record[kFollowsTempo];
    state.tempoForced = record[kTempoForced];
    state.forcedTempo = Get<double>(record, kForcedTempo);
    state.keyForced = record[kKeyForced];
    state.forcedKey = Get<std::int32_t>(record, kForcedKey);
    if (state.followsTempo && !state.tempoForced && storedTempo == 0.0 && GetDetectedTempo() == 0.0)
        state.followsTempo = 0;
    state.pitchRateCorrect = record[kPitchRateCorrect];
    state.selected = record[kSelected];
    state.locked = record[kLocked];
    state.muted = record[kMuted];
    const std::int32_t channels = Get<std::int32_t>(record, kChannelFlags);
    state.channelFlags = channels == 0 ? 3 : channels;
    state.phaseInvertFlags = Get<std::int32_t>(record, kPhaseInvert);
    state.vocalReducer = record[kVocalReducer];
    state.group = Get<std::uint64_t>(record, kGroup);
    if (state.followsTempo && !state.tempoForced)
    {
        state.tempoForced = 1;
        state.forcedTempo = state.tempo;
    }
    if (state.followsKey && !state.keyForced)
    {
        state.keyForced = 1;
        state.forcedKey = state.key;
    }
    if (state.followsTempo && state.forcedTempo > 0.0)
    {
        const double period = state.forcedTempo * dataLength / 120.0;
        if (period > 0.0)
            state.cropOffset = std::fmod(state.cropOffset, period);
    }
    state.normalizeVolume = Get<double>(record, kNormalizeVolume);
    state.laneIndex = Get<std::int32_t>(record, kLaneIndex);
    state.placement = kClipOnTrack;
    state.useTrackColour = 1;
    if (record[kNoiseOn] != 0)
    {
        state.noiseReductionOn = 1;
        state.noiseReductionAmount = Get<double>(record, kNoiseAmount);
        state.noisePrintStart = Get<std::int32_t>(record, kNoiseStart);
        state.noisePrintEnd = Get<std::int32_t>(record, kNoiseEnd);
    }
    if (v13)
    {
        state.placement = Get<std::int32_t>(record, kPlacement);
        state.slotNumber = Get<std::int32_t>(record, kSlotNumber);
        state.triggerMode = Get<std::int32_t>(record, kTriggerMode);
        state.useGlobalSnap = record[kUseGlobalSnap];
        state.snapInterval = Get<std::int32_t>(record, kSnapInterval);
        state.controlMode = Get<std::int32_t>(record, kControlMode);
        state.loop = record[kPlayOnce] == 0 ? 1 : 0;
        state.timeSigDenominator = Get<std::int32_t>(record, kDenominator);
        state.timeSigNumerator = Get<std::int32_t>(record, kNumerator);
        state.major = record[kMajor];
        state.usesWarpMarkers = record[kWarpMarkers];
        state.normalized = record[kNormalized];
        state.preserveFormants = record[kPreserveFormants];
        TClipEditorViewA view;
        view.flag = record[kEditorViewA];
        view.factorA = Get<double>(record, kEditorViewA + 8);
        view.factorB = Get<double>(record, kEditorViewA + 16);
        view.valueA = Get<double>(record, kEditorViewA + 24);
        view.valueB = Get<double>(record, kEditorViewA + 32);
        editorViewA = view;
        state.editorViewA.flag = view.flag;
        state.editorViewA.factorA = view.factorA;
        state.editorViewA.factorB = view.factorB;
        state.editorViewA.valueA = view.valueA;
        state.editorViewA.valueB = view.valueB;
        editorViewB = TClipEditorViewB{};
        state.editorViewB.flag = 0;
        state.editorViewB.valueA = 0.0;
        state.editorViewB.valueB = 0.0;
    }
    else
    {
        state.normalized = state.normalizeVolume != 0.0 ? 1 : 0;
    }
    if (missing != nullptr)
        PlaceholderState(state, *missing);
    if (state.tempoForced && state.forcedTempo > 0.0)
        sound->ForceSoundTempo(true, state.forcedTempo);
    if (state.keyForced)
        sound->ForceKey(true, state.forcedKey);
    if (v14)
    {
        state.loop = Get<std::int32_t>(record, kLaunchLoop);
        state.pitchEditorView = Get<std::int32_t>(record, kPitchEditorView);
        pitchEditorData = record[kPitchEditorData];
        pitchEditorSourceID = Get<std::int32_t>(record, kPitchEditorSource);
        pitchEditorModificationID = Get<std::int32_t>(record, kPitchEditorModification);
    }
    if (v15)
    {
        state.quickFadeIn = record[kQuickFadeIn];
        state.quickFadeOut = record[kQuickFadeOut];
    }
    if (v16)
    {
        state.colourIndex = Get<std::int32_t>(record, kColourIndex);
        state.useTrackColour = record[kUseTrackColour];
        state.musicalScale = Get<std::int32_t>(record, kScale);
    }
    else
    {
        state.colourIndex = colourIndex;
        state.useTrackColour = useTrackColour ? 1 : 0;
    }
    librarySoundID = Get<std::int32_t>(record, kLibrarySoundID);
    if (missing != nullptr)
        PlaceholderState(state, *missing);
    RestoreToUndoState(state);
    // A stored colour index is taken whole: the palette check of a restore
    // is for undo records, not for the file's own value.
    if (v16)
        colourIndex = state.colourIndex;
    // Pitch-editor data (v1.4 on) would be restored here when the sound was
    // found before the search; this system has no pitch editor, so the ids
    // are only carried to the next save.
    (void)foundBeforeSearch;
    if (Clips().envelopes != nullptr && !Clips().envelopes->LoadClipEnvelope(*this, riff))
    {
        Log("AudioClip::Load failed to load Guienvelope! returning false!");
        return false;
    }
    if (record[kEditorClip] != 0 && Tracks().projectServices != nullptr)
        Tracks().projectServices->SetLastSelectedClip(this);
    if (!LoadWarpMarkers(riff))
    {
        Log("AudioClip::Load failed to LoadWarpMarkers()! returning false!");
        return false;
    }
    NoteMissingMediaLoaded();
    return true;
}

bool CAudioClip::LoadWarpMarkers(CRIFF* riff)
{
    const std::int64_t offset = riff->GetCurrentSubChunkOffset();
    if (riff->SeekToChunk(kWarpCountChunk, 0, 1) == 0)
    {
        riff->SeekToChunkAtOffset(offset);
        return true;
    }
    _subChunk current{};
    riff->GetCurrentChunkInfo(nullptr, &current);
    std::int32_t count = 0;
    if (current.chunkID != kWarpCountChunk || current.chunkSize < 4 || riff->ReadCurrentSubChunk(&count, 4) != 4)
        return false;
    riff->SeekToNextChunk();
    if (count <= 1)
        return true;
    if (riff->SeekToChunk(kWarpListChunk, 0, 1) == 0)
        return false;
    riff->GetCurrentChunkInfo(nullptr, &current);
    // The count is bounded by the chunk that holds the entries.
    if (current.chunkID != kWarpListChunk || static_cast<std::uint64_t>(count) * 16 > current.chunkSize)
        return false;
    std::vector<unsigned char> entries(static_cast<std::size_t>(count) * 16);
    if (riff->ReadCurrentSubChunk(entries.data(), static_cast<int>(entries.size())) != static_cast<int>(entries.size()))
        return false;
    riff->SeekToNextChunk();
    for (int i = 1; i < count; ++i)
        sound->AddWarpMarker(Get<double>(entries.data(), i * 16), Get<double>(entries.data(), i * 16 + 8), 0);
    return true;
}

bool CAudioClip::LegacyLoad(CRIFF* riff)
{
    if (riff == nullptr || SaveLoad::LegacyLoad(riff))
        return false;
    if (riff->SeekToChunk(FOURCC_LEGACY_ATOM_CHUNK, 0, 0) == 0)
    {
        Log("CAudioClip::LegacyLoad failed to find FOURCC_LEGACY_ATOM_CHUNK - returning false");
        return false;
    }
    _subChunk current{};
    riff->GetCurrentChunkInfo(nullptr, &current);
    if (current.chunkID != FOURCC_LEGACY_ATOM_CHUNK || current.chunkSize < kAtomSize)
    {
        Log("CAudioClip::LegacyLoad - returning false!");
        return false;
    }
    std::vector<unsigned char> atom;
    if (!ReadRecord(riff, current.chunkSize, kAtomSize, atom))
    {
        Log("CAudioClip::LegacyLoad failed to find correctly sized FOURCC_LEGACY_ATOM_CHUNK (readSize != "
            "subChunk.chunkSize) - returning false");
        return false;
    }
    riff->SeekToNextChunk();
    if (!SameVersion(Get<double>(atom.data(), 0), 1.0))
    {
        Log("CAudioClip::LegacyLoad - returning false!");
        return false;
    }
    std::vector<unsigned char> sref;
    if (!ReadLegacyChunk(riff, FOURCC_LEGACY_SND_REF_CHUNK, kSrefSize, kSrefSize, sref,
                         "CAudioClip::LegacyLoad failed to find FOURCC_LEGACY_SND_REF_CHUNK - returning false",
                         "CAudioClip::LegacyLoad failed to find correctly sized FOURCC_LEGACY_SND_REF_CHUNK (readSize "
                         "!= subChunk.chunkSize) - returning false"))
        return false;
    const std::string stored = GetText(sref.data(), 0, kSrefSize);
    const std::string projectPath = ProjectFilePath(riff);
    LogFmtA("Legacy Load Path: %s, Legacy Project File Path: %s", stored.c_str(), FolderOf(projectPath).c_str());
    auto attempt = [&](const std::string& path) { return !path.empty() && LoadFromFile(path.c_str(), false, false, true); };
    bool loaded = false;
    const std::string resolved = ResolveRelative(projectPath, stored);
    if (!resolved.empty())
    {
        LogFmtA("Legacy Loading Absolute Path %s", resolved.c_str());
        loaded = attempt(resolved);
    }
    else
    {
        Log("Failed to convert to absolute path.");
    }
    if (LoadCancelled())
        return false;
    if (!loaded && !projectPath.empty())
    {
        const std::string beside = FolderOf(projectPath) + FileNameOf(stored);
        LogFmtA("Legacy Loading Current Directory %s", beside.c_str());
        loaded = attempt(beside);
        if (LoadCancelled())
            return false;
    }
    if (!loaded)
    {
        LogFmtA("Legacy Loading Relative Path %s", stored.c_str());
        loaded = attempt(stored);
        if (LoadCancelled())
            return false;
    }
    if (!loaded && !SearchMissingSound(stored, false, "legacy sound", false)
        && (LoadCancelled()
            || !BecomeMissingMedia(nullptr, {}, 1.0, stored, Get<std::int32_t>(atom.data(), 12),
                                   Get<std::int32_t>(atom.data(), 8), 0.0, Get<double>(atom.data(), 536))))
        return false;
    if (sound->ReadEnvelopesNew(riff) == 0)
        return false;
    riff->SeekToNextChunk();
    std::vector<unsigned char> pcmc;
    if (!ReadLegacyChunk(riff, FOURCC_LEGACY_SOUND_DATA_CHUNK, 16, 32, pcmc,
                         "CAudioClip::LegacyLoad failed to find FOURCC_LEGACY_SOUND_DATA_CHUNK - returning false",
                         "CAudioClip::LegacyLoad failed to load FOURCC_LEGACY_SOUND_DATA_CHUNK (readSize != "
                         "subChunk.chunkSize) - returning false"))
        return false;
    riff->SeekToNextChunk();
    std::vector<unsigned char> zbr2;
    if (!ReadLegacyChunk(riff, kLegacyPlacementChunk, 24, 24, zbr2, nullptr, nullptr))
        return false;
    riff->SeekToNextChunk();

    TAudioClipState state;
    MakeEmptyAudioClipState(state);
    const double position = Get<std::int32_t>(atom.data(), 12);
    state.position = position > 0.0 ? position : 0.0;
    state.length = Get<std::int32_t>(atom.data(), 8);
    const std::int32_t cropBytes = Get<std::int32_t>(atom.data(), 544);
    if (tWAVEFORMATEX* format = sound->Format(); format != nullptr && format->nBlockAlign > 0 && format->nSamplesPerSec > 0)
        state.cropOffset = static_cast<double>(cropBytes) / format->nBlockAlign / format->nSamplesPerSec * 1000.0;
    state.loopStart = Get<double>(atom.data(), 528);
    state.loopEnd = Get<double>(atom.data(), 536);
    const double dataLength = std::trunc(sound->DataLength());
    if (state.loopEnd > dataLength || state.loopStart > dataLength)
    {
        state.loopEnd = dataLength;
        state.loopStart = 0.0;
    }
    if (state.cropOffset > dataLength)
        state.cropOffset = 0.0;
    state.rate = Get<double>(pcmc.data(), 8);
    state.pitchRateCorrect = pcmc[16];
    state.pitchShift = Get<double>(pcmc.data(), 24);
    state.trackIndex = Get<std::int32_t>(zbr2.data(), 12) / 69;
    const std::string atomName = GetText(atom.data(), 16, 512);
    std::strncpy(state.name, atomName.c_str(), 255);
    state.tempo = 120.0;
    state.colourIndex = 0;
    state.useTrackColour = 0;
    state.editorViewA.factorA = 0.0;
    state.editorViewA.factorB = 0.0;
    state.placement = kClipOnTrack;
    librarySoundID = 0;
    if (missing != nullptr)
        PlaceholderState(state, *missing);
    RestoreToUndoState(state);
    NoteMissingMediaLoaded();
    return true;
}
