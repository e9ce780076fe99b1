#include "VideoTrack.h"

#include "TrackServices.h"
#include "TrackTypes.h"
#include "UndoSets.h"
#include "VideoChunks.h"

#include "fileutil/Log.h"
#include "utilities/CRefObject.h"
#include "utilities/CUndoAtom.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstring>

namespace
{
using videochunks::Get;
using videochunks::ProjectFilePathOf;
using videochunks::Put;
using videochunks::ReadChunkAtReader;
constexpr double kWrittenVersion = 1.3;
// Counts read from a record are bounded before anything is read.
constexpr std::uint32_t kMaxCount = 100000;

// At most size - 1 bytes of text into a zero-filled field.
void PutText(std::uint8_t* field, const char* text, std::size_t size)
{
    std::memset(field, 0, size);
    std::memcpy(field, text, std::min(std::strlen(text), size - 1));
}

std::uint32_t ColourRefOf(juce::Colour c)
{
    return static_cast<std::uint32_t>(c.getRed()) | (static_cast<std::uint32_t>(c.getGreen()) << 8) |
           (static_cast<std::uint32_t>(c.getBlue()) << 16);
}

juce::Colour ColourOfRef(std::uint32_t ref)
{
    return juce::Colour(static_cast<std::uint8_t>(ref & 0xFF), static_cast<std::uint8_t>((ref >> 8) & 0xFF),
                        static_cast<std::uint8_t>((ref >> 16) & 0xFF));
}

std::string DefaultVideoTrackName()
{
    char text[256] = {};
    MyLoadString("DEF_Video_Name", text, sizeof text);
    return text;
}
} // namespace

bool CVideoTrack::State::operator==(const State& other) const
{
    return name == other.name && colour == other.colour && background == other.background &&
           exportMemory.width == other.exportMemory.width && exportMemory.height == other.exportMemory.height &&
           exportMemory.frameRate == other.exportMemory.frameRate &&
           exportMemory.bitRate == other.exportMemory.bitRate &&
           exportMemory.suggestedWidth == other.exportMemory.suggestedWidth &&
           exportMemory.suggestedHeight == other.exportMemory.suggestedHeight;
}

CVideoTrack::CVideoTrack() : CTrack(true)
{
    kind = kTrackVideo;
    SetName(DefaultVideoTrackName().c_str(), false);
}

CVideoTrack::CVideoTrack(const CVideoTrack& source)
    : CTrack(source), backgroundColour(source.backgroundColour), windowShown(source.windowShown),
      exportMemory(source.exportMemory)
{
    kind = kTrackVideo;
}

CVideoTrack::~CVideoTrack() = default;

std::vector<CVideoClip*> CVideoTrack::VideoClips() const
{
    std::vector<CVideoClip*> out;
    for (int i = 0; i < GetClipCount(); ++i)
        if (auto* clip = dynamic_cast<CVideoClip*>(GetClip(i)))
            out.push_back(clip);
    std::stable_sort(out.begin(), out.end(),
                     [](const CVideoClip* a, const CVideoClip* b) { return a->Media().start < b->Media().start; });
    return out;
}

double CVideoTrack::VideoLengthSeconds() const
{
    double end = 0.0;
    for (const CVideoClip* clip : VideoClips())
        end = std::max(end, clip->Media().start + clip->Media().TimelineLength());
    return end;
}

void CVideoTrack::FrameSize(int& width, int& height) const
{
    width = 0;
    height = 0;
    for (const CVideoClip* clip : VideoClips())
    {
        width = std::max(width, static_cast<int>(clip->Media().width));
        height = std::max(height, static_cast<int>(clip->Media().height));
    }
}

bool CVideoTrack::HasStillImages() const
{
    for (const CVideoClip* clip : VideoClips())
        if (clip->Media().still)
            return true;
    return false;
}

void CVideoTrack::RemoveClip(ITrackClip* clip, bool withUndo)
{
    auto* video = dynamic_cast<CVideoClip*>(clip);
    if (withUndo && video != nullptr && video->GetTrack() == this)
    {
        const TVideoClipState state = video->CaptureState();
        TrackUndoManager().AddUndoNode(new CVideoClipUndo(CVideoClipUndo::kRemoved, video, this, state, state));
    }
    CTrack::RemoveClip(clip, withUndo);
}

CVideoTrack::State CVideoTrack::CaptureState() const
{
    State s;
    s.name = GetName();
    s.colour = ColourRefOf(GetColour());
    s.background = backgroundColour;
    s.exportMemory = exportMemory;
    return s;
}

void CVideoTrack::ApplyState(const State& state)
{
    if (state.name != GetName())
        SetName(state.name.c_str(), false);
    if (state.colour != ColourRefOf(GetColour()))
        SetColour(ColourOfRef(state.colour), false);
    backgroundColour = state.background;
    exportMemory = state.exportMemory;
}

void CVideoTrack::SnapshotState() { snapshot = CaptureState(); }

bool CVideoTrack::AddStateUndo(bool newSet, const char* undoKey, int force)
{
    const State now = CaptureState();
    if (force == 0 && now == snapshot)
        return false;
    CUndoMgr& undo = TrackUndoManager();
    if (newSet && undoKey != nullptr)
        NewUndoSet(undo, undoKey);
    undo.AddUndoNode(new CVideoTrackStateUndo(*this, snapshot, now));
    snapshot = now;
    return true;
}

void CVideoTrack::SetBackgroundColour(std::uint32_t colourRef, bool withUndo)
{
    colourRef &= 0xFFFFFF;
    if (colourRef == backgroundColour)
        return;
    SnapshotState();
    backgroundColour = colourRef;
    if (withUndo)
        AddStateUndo(true, "UNDO_VideoBgColor", 0);
}

void CVideoTrackStateUndo::Apply(bool redo)
{
    if (auto* track = dynamic_cast<CVideoTrack*>(CTrack::FindByTrackID(trackID)))
        track->ApplyState(redo ? after : before);
}

// ---- persistence ----

std::vector<std::uint8_t> CVideoTrack::MakeRecord() const
{
    std::vector<std::uint8_t> r = readRecord;
    r.resize(std::max<std::size_t>(r.size(), kVideoTrackRecordSize), 0);
    Put(r, 0, kWrittenVersion);
    PutText(r.data() + 8, GetName(), 256);
    PutText(r.data() + 264, imageName, 260);
    Put<std::uint16_t>(r, 524, 0);
    r[526] = 0;
    Put<std::uint32_t>(r, 536, ColourRefOf(GetColour()));
    r[540] = 0;
    r[801] = IsSelected() ? 1 : 0;
    const int height = GetBodyFrameHeight();
    if (height > 0)
        Put<std::uint32_t>(r, 804, static_cast<std::uint32_t>(height));
    Put<std::uint32_t>(r, 808, static_cast<std::uint32_t>(VideoClips().size() + missingClips.size()));
    Put<std::uint32_t>(r, 812, static_cast<std::uint32_t>(keptTransitions.size()));
    Put<std::uint32_t>(r, 828, static_cast<std::uint32_t>(keptEnvelopes.size()));
    r[840] = 1;
    r[841] = 1;
    Put<std::int32_t>(r, 844, -1);
    Put<std::uint32_t>(r, 876, windowShown ? 1 : 0);
    Put<std::uint32_t>(r, 880, backgroundColour);
    Put<std::uint32_t>(r, 884, static_cast<std::uint32_t>(GetLaneCount()));
    Put<std::uint32_t>(r, 888, exportMemory.width);
    Put<std::uint32_t>(r, 892, exportMemory.height);
    Put(r, 896, exportMemory.frameRate);
    Put<std::uint32_t>(r, 904, exportMemory.bitRate);
    Put<std::uint32_t>(r, 924, GetTrackID());
    Put<std::uint32_t>(r, 932, static_cast<std::uint32_t>(keptLanes.size()));
    Put<std::uint64_t>(r, 936, groupID);
    Put<std::uint32_t>(r, 944, exportMemory.suggestedWidth);
    Put<std::uint32_t>(r, 948, exportMemory.suggestedHeight);
    return r;
}

bool CVideoTrack::Save(CRIFF* riff)
{
    if (riff == nullptr)
        return false;
    if (SaveLoad::Save(riff))
    {
        Log("Project Save cancelled.");
        return false;
    }
    const std::vector<std::uint8_t> record = MakeRecord();
    if (riff->WriteSubChunk(FOURCC_VIDEO_TRACK, record.data(), static_cast<DWORD>(record.size())) == 0)
    {
        Log("CVideoTrack::Save failed on WriteSubChunk(FOURCC_VIDEO_TRACK) - returning false!");
        return false;
    }
    for (const Kept& lane : keptLanes)
        if (riff->WriteSubChunk(lane.id, lane.data.data(), static_cast<DWORD>(lane.data.size())) == 0)
            return false;
    // From the last clip to the first.
    const std::vector<CVideoClip*> clips = VideoClips();
    for (auto it = clips.rbegin(); it != clips.rend(); ++it)
        if (!(*it)->Save(riff))
        {
            Log("CVideoTrack::Save failed on zeClip->Save(riff) -  returning false!");
            return false;
        }
    for (const std::vector<std::uint8_t>& clip : missingClips)
        if (riff->WriteSubChunk(FOURCC_VIDEO_CLIP, clip.data(), static_cast<DWORD>(clip.size())) == 0)
        {
            Log("CVideoTrack::Save failed on zeClip->Save(riff) -  returning false!");
            return false;
        }
    for (const Kept& transition : keptTransitions)
        if (riff->WriteSubChunk(FOURCC_VIDEO_TRANSITION, transition.data.data(),
                                static_cast<DWORD>(transition.data.size())) == 0)
        {
            Log("CVideoTrack::Save failed on WriteSubChunk(FOURCC_VIDEO_TRANSITION) - returning false!");
            return false;
        }
    for (const Kept& envelope : keptEnvelopes)
        if (riff->WriteSubChunk(FOURCC_VIDEO_ENVELOPE, envelope.data.data(), static_cast<DWORD>(envelope.data.size())) ==
            0)
        {
            Log("CVideoTrack::Save failed on writing automation envelope type 0 - returning false!");
            return false;
        }
    return true;
}

bool CVideoTrack::Load(CRIFF* riff)
{
    if (SaveLoad::Load(riff) || riff == nullptr)
        return false;
    if (riff->SeekToChunk(FOURCC_VIDEO_TRACK, 0, 0) == 0)
    {
        Log("VideoTrack::Load failed to find FOURCC_VIDEO_TRACK -  returning false!");
        return false;
    }
    _subChunk current{};
    riff->GetCurrentChunkInfo(nullptr, &current);
    if (current.chunkID != FOURCC_VIDEO_TRACK || current.chunkSize < 8)
    {
        Log("CVideoTrack::Load failed - wrong chunkID or size");
        return false;
    }
    DWORD id = 0;
    bool atEnd = false;
    std::vector<std::uint8_t> record;
    if (!ReadChunkAtReader(riff, FOURCC_VIDEO_TRACK, id, record, atEnd))
    {
        Log("CVideoTrack::Load failed on FOURCC_VIDEO_TRACK (readSize != subChunk.chunkSize) -  returning false!");
        return false;
    }
    record.resize(std::max<std::size_t>(record.size(), kVideoTrackRecordSize), 0);
    const double version = Get<double>(record, 0);
    if (!(version >= 1.0 && version <= 1.3))
    {
        Log("CVideoTrack::Load failed on FOURCC_VIDEO_TRACK - invalid version");
        return false;
    }
    const std::uint32_t clipCount = Get<std::uint32_t>(record, 808);
    const std::uint32_t transitionCount = Get<std::uint32_t>(record, 812);
    const std::uint32_t envelopeCount = Get<std::uint32_t>(record, 828);
    const std::uint32_t laneCount = Get<std::uint32_t>(record, 932);
    if (clipCount > kMaxCount || transitionCount > kMaxCount || envelopeCount > kMaxCount || laneCount > kMaxCount)
    {
        Log("CVideoTrack::Load failed - wrong chunkID or size");
        return false;
    }
    readRecord = record;

    char text[261] = {};
    std::memcpy(text, record.data() + 8, 255);
    SetName(text, false);
    std::memset(text, 0, sizeof text);
    std::memcpy(text, record.data() + 264, 259);
    PutText(reinterpret_cast<std::uint8_t*>(imageName), text, sizeof imageName);
    const juce::Colour stored = ColourOfRef(Get<std::uint32_t>(record, 536));
    // Files before 1.3 hold colours of another palette: snapped to ours.
    SetColour(stored, false, false, version < 1.3);
    backgroundColour = Get<std::uint32_t>(record, 880) & 0xFFFFFF;
    windowShown = Get<std::uint32_t>(record, 876) != 0;
    exportMemory.width = Get<std::uint32_t>(record, 888);
    exportMemory.height = Get<std::uint32_t>(record, 892);
    exportMemory.frameRate = Get<double>(record, 896);
    exportMemory.bitRate = Get<std::uint32_t>(record, 904);
    exportMemory.suggestedWidth = Get<std::uint32_t>(record, 944);
    exportMemory.suggestedHeight = Get<std::uint32_t>(record, 948);
    groupID = Get<std::uint64_t>(record, 936);
    if (version >= 1.1)
    {
        const std::uint32_t storedID = Get<std::uint32_t>(record, 924);
        if (storedID > 0)
        {
            trackID = storedID;
            RaiseTrackIDCounter(storedID);
        }
    }

    keptLanes.clear();
    for (std::uint32_t i = 0; i < laneCount; ++i)
    {
        Kept lane;
        if (!ReadChunkAtReader(riff, 0, lane.id, lane.data, atEnd))
            return false;
        keptLanes.push_back(std::move(lane));
    }
    const std::string projectPath = ProjectFilePathOf(riff);
    missingClips.clear();
    for (std::uint32_t i = 0; i < clipCount; ++i)
    {
        std::vector<std::uint8_t> data;
        if (!ReadChunkAtReader(riff, FOURCC_VIDEO_CLIP, id, data, atEnd))
        {
            Log("CVideoClip::Load - could not find FOURCC_VIDEO_CLIP - returning false!");
            return false;
        }
        auto* clip = new CVideoClip();
        clip->IncrementRefCount();
        if (clip->ReadRecord(data, projectPath))
        {
            const double start = clip->Media().start * 1000.0;
            AddClip(clip, start, true, 0);
            // Selected as it was saved (the project's selection follows the notice).
            if (clip->WasStoredSelected())
                clip->SendNotification(1024, clip);
            if (clip->WasStoredEditorClip() && Tracks().projectServices != nullptr)
                Tracks().projectServices->SetLastSelectedClip(clip);
        }
        else if (data.size() >= static_cast<std::size_t>(kVideoClipMinimumRecord))
        {
            // Its media is not here: the record stays for the next save.
            missingClips.push_back(std::move(data));
        }
        DeleteMyObject(clip);
        if (ISaveLoadProgress* sink = SaveLoad::GetProgressSink(); sink != nullptr && sink->IsCancelRequested())
            return false;
    }
    keptTransitions.clear();
    for (std::uint32_t i = 0; i < transitionCount; ++i)
    {
        Kept transition;
        if (!ReadChunkAtReader(riff, FOURCC_VIDEO_TRANSITION, transition.id, transition.data, atEnd))
        {
            LogFmtA("CVideoTrack::Load - couldn't load transition %d of %d", static_cast<int>(i),
                    static_cast<int>(transitionCount));
            return false;
        }
        keptTransitions.push_back(std::move(transition));
    }
    keptEnvelopes.clear();
    for (std::uint32_t i = 0; i < envelopeCount; ++i)
    {
        Kept envelope;
        if (!ReadChunkAtReader(riff, FOURCC_VIDEO_ENVELOPE, envelope.id, envelope.data, atEnd))
        {
            LogFmtA("CVideoTrack::Load failed to load automation ix %u - returning false!", i);
            return false;
        }
        keptEnvelopes.push_back(std::move(envelope));
    }
    snapshot = CaptureState();
    return true;
}
