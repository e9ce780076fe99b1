// An audio clip whose file was missing when the project loaded: it stays on
// its track over a silent stand-in sound of its stored length, keeps the
// record it was read from, and becomes a real clip when its file is found.
#include "AudioClipServices.h"
#include "CAudioClip.h"
#include "ClipServices.h"
#include "ClipViewServices.h"

#include "CTrack.h"
#include "TrackServices.h"

#include "fileutil/CFileObj.h"
#include "fileutil/CMemObj.h"
#include "fileutil/CRIFF.h"
#include "fileutil/Log.h"
#include "tonehub/sounds/CPCMSound.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The stand-in is silence at a low rate: 16 kB a second.
constexpr std::uint32_t kSilentRate = 8000;
// Geometry beyond this is not believed (a damaged record).
constexpr double kLongestStandInMs = 6.0 * 3600.0 * 1000.0;
constexpr DWORD kRelocationForm = MakeChunkID('P', 'L', 'V', 'R');

void Put16(std::vector<unsigned char>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<unsigned char>(value & 0xff));
    bytes.push_back(static_cast<unsigned char>(value >> 8));
}

void Put32(std::vector<unsigned char>& bytes, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>((value >> shift) & 0xff));
}

void PutTag(std::vector<unsigned char>& bytes, const char* tag)
{
    bytes.insert(bytes.end(), tag, tag + 4);
}

// A mono 16-bit wave file of silence, at least ms long.
std::vector<unsigned char> SilentWave(double ms)
{
    const auto frames = static_cast<std::uint32_t>(std::ceil(ms * kSilentRate / 1000.0)) + 1;
    const std::uint32_t dataBytes = frames * 2;
    std::vector<unsigned char> bytes;
    bytes.reserve(44 + dataBytes);
    PutTag(bytes, "RIFF");
    Put32(bytes, 36 + dataBytes);
    PutTag(bytes, "WAVE");
    PutTag(bytes, "fmt ");
    Put32(bytes, 16);
    Put16(bytes, 1);
    Put16(bytes, 1);
    Put32(bytes, kSilentRate);
    Put32(bytes, kSilentRate * 2);
    Put16(bytes, 2);
    Put16(bytes, 16);
    PutTag(bytes, "data");
    Put32(bytes, dataBytes);
    bytes.resize(bytes.size() + dataBytes, 0);
    return bytes;
}

// Keeps the load-error list and the missing-sounds dialog out of a read.
class QuietRead
{
public:
    QuietRead() : errors(AudioClips().errorLog), dialog(AudioClips().missingSounds)
    {
        AudioClips().errorLog = nullptr;
        AudioClips().missingSounds = nullptr;
    }
    ~QuietRead()
    {
        AudioClips().errorLog = errors;
        AudioClips().missingSounds = dialog;
    }
    QuietRead(const QuietRead&) = delete;
    QuietRead& operator=(const QuietRead&) = delete;

private:
    IProjectErrorLog* errors;
    IMissingSounds* dialog;
};
}

bool CAudioClip::BecomeMissingMedia(const unsigned char* record, std::vector<unsigned char> raw, double version,
                                    const std::string& path, double position, double length, double crop,
                                    double loopEnd)
{
    // A record too large to keep whole cannot be written back: the clip goes.
    if (record != nullptr && raw.empty())
        return false;
    if (!std::isfinite(position) || !std::isfinite(length) || !std::isfinite(crop))
        return false;
    length = std::max(length, 1.0);
    crop = std::max(crop, 0.0);
    const double span =
        std::max({crop + length, std::isfinite(loopEnd) && loopEnd > 0.0 ? loopEnd : 0.0, 1.0});
    if (span > kLongestStandInMs || position > kLongestStandInMs * 4)
        return false;

    std::vector<unsigned char> wave = SilentWave(span);
    auto* memory = new CMemObj();
    if (memory->Open(wave.data(), static_cast<DWORD>(wave.size())) == 0)
    {
        DeleteRefObject(&memory);
        return false;
    }
    auto* standIn = new CPCMSound();
    TakeSound(standIn);
    const int loaded = standIn->InitialLoad(memory, 2000, 1, 1, 1, 1, 1, nullptr, this, 0, 0, 0);
    DeleteRefObject(&memory);
    if (loaded == 0)
    {
        TakeSound(nullptr);
        return false;
    }
    standIn->ObeyTempoMap(false);
    standIn->ObeyKeyMap(false);
    standIn->SetPitchShift(0.0, true);

    missing = std::make_unique<TMissingMedia>();
    missing->record = std::move(raw);
    missing->version = version;
    missing->path = path;
    missing->relative = record == nullptr ? path : std::string();
    missing->position = std::max(position, 0.0);
    missing->length = length;
    missing->crop = crop;
    LogFmtA("CAudioClip - the file %s is missing: the clip stays as a placeholder", path.c_str());
    return true;
}

void CAudioClip::NoteMissingMediaLoaded()
{
    if (missing == nullptr)
        return;
    missing->position = sound != nullptr ? sound->AbsoluteOffset() : 0.0;
    missing->length = GetLength();
    missing->crop = GetVirtualTimeStart();
    missing->muted = IsMuted();
    missing->locked = IsLocked();
}

bool CAudioClip::RelocateMissingMedia(const char* path)
{
    CTrack* track = GetTrack();
    IClipEditProject* project = ClipViews().project;
    if (missing == nullptr || path == nullptr || track == nullptr || project == nullptr || DoesFileExist(path) == 0)
        return false;

    // The clip as it would be saved, naming the found file, read into a new clip.
    auto* stream = new CMemObj();
    bool written = false;
    if (stream->Create() != 0)
    {
        CRIFF writer;
        if (writer.Create(stream, kRelocationForm) != 0)
        {
            const std::vector<unsigned char> record = MissingMediaRecord(path);
            written = WriteClipChunks(&writer, record.data(), record.size());
        }
        writer.Close();
    }
    auto* found = new CAudioClip();
    found->IncrementRefCount();
    bool read = false;
    if (written && stream->Seek(0, 0) >= 0)
    {
        QuietRead quiet;
        CRIFF reader;
        _chunkInfo info{};
        if (reader.Open(stream, &info) != 0)
            read = found->Load(&reader) && !found->IsMediaMissing() && found->IsValid();
        reader.Close();
    }
    DeleteRefObject(&stream);
    if (!read)
    {
        LogFmtA("CAudioClip::RelocateMissingMedia - %s could not be read", path);
        DeleteMyObject(found);
        return false;
    }

    // One undo step: the placeholder goes, the clip of the file takes its place.
    char name[256] = {};
    MyLoadString("UNDO_RelocateMedia", name, sizeof name);
    CUndoSetFreezer freezer(&TrackUndoManager(), name);
    IncrementRefCount();
    const double start = GetAbsoluteOffset(false);
    const int lane = track->FindLaneIndex(GetLaneID());
    const bool wasSelected = IsSelected();
    project->RemoveClip(*this);
    const bool placed = project->AddClipToTrack(*track, *found, start, lane);
    if (placed && wasSelected)
        project->SelectClip(*found, false);
    DeleteMyObject(found);
    DeleteMyObject(this);
    return placed;
}
