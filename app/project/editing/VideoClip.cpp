#include "VideoClip.h"

#include "AudioClipServices.h"
#include "CTrack.h"
#include "FfmpegHandles.h"
#include "TrackServices.h"
#include "UndoSets.h"
#include "VideoChunks.h"

#include "fileutil/Log.h"
#include "fileutil/PathHelpers.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
using videochunks::Get;
using videochunks::ProjectFilePathOf;
using videochunks::Put;
constexpr double kWrittenVersion = 2.0;
constexpr int kPathChars = 260;
constexpr int kAbsolutePath = 368;
constexpr int kRelativePath = 888;
constexpr int kTempPath = 1936;
constexpr double kMinimumLengthMs = 20.0;

// A UTF-16 field of 260 characters with its NUL; false when the text does not fit.
bool PutWide(std::vector<std::uint8_t>& r, int offset, const std::string& utf8)
{
    const juce::String text = juce::String::fromUTF8(utf8.c_str());
    const juce::CharPointer_UTF16::CharType* wide = text.toUTF16().getAddress();
    int count = 0;
    while (wide[count] != 0)
        ++count;
    if (count >= kPathChars)
        return false;
    std::memcpy(r.data() + offset, wide, static_cast<std::size_t>(count) * 2);
    return true;
}

std::string GetWide(const std::vector<std::uint8_t>& r, int offset)
{
    std::u16string wide;
    for (int i = 0; i < kPathChars - 1; ++i)
    {
        const auto c = Get<std::uint16_t>(r, offset + 2 * i);
        if (c == 0)
            break;
        wide.push_back(static_cast<char16_t>(c));
    }
    wide.push_back(0);
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(wide.data())))
        .toStdString();
}

double MusicalOf(double realMs)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap()->GetTempoAdjustedTime(realMs) : realMs;
}

double RealOf(double musicalMs)
{
    CPCMMixer* mixer = GetCurrentMixer();
    return mixer != nullptr ? mixer->GetTempoMap()->GetRealTime(musicalMs) : musicalMs;
}

std::string ToStored(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string FromStored(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}
} // namespace

double TVideoClipMedia::TimelineLength() const
{
    const double safeRate = rate > 0.0 ? rate : 1.0;
    return std::max(0.0, length - cropStart - cropEnd + loopTime) / safeRate;
}

bool IsStillImageFileName(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* known : {".png", ".jpg", ".jpeg", ".bmp", ".gif", ".tif", ".tiff"})
        if (ext == known)
            return true;
    return false;
}

bool ProbeVideoFile(const std::string& path, TVideoFileInfo& info, std::string& error)
{
    info = {};
    if (!Exists(path))
    {
        error = "no such file";
        return false;
    }
    if (IsStillImageFileName(path))
    {
        const juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(juce::String::fromUTF8(path.c_str())));
        if (!image.isValid())
        {
            error = "not a readable picture";
            return false;
        }
        info.width = image.getWidth();
        info.height = image.getHeight();
        info.lengthSeconds = kStillImageSeconds;
        info.still = true;
        return true;
    }
    AVFormatContext* raw = nullptr;
    if (int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr); rc < 0)
    {
        char text[256] = {};
        av_strerror(rc, text, sizeof text);
        error = text;
        return false;
    }
    pvffmpeg::InputPtr input(raw);
    if (int rc = avformat_find_stream_info(input.get(), nullptr); rc < 0)
    {
        char text[256] = {};
        av_strerror(rc, text, sizeof text);
        error = text;
        return false;
    }
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0)
    {
        error = "no picture stream";
        return false;
    }
    const AVStream* s = input->streams[stream];
    if (avcodec_find_decoder(s->codecpar->codec_id) == nullptr)
    {
        error = "no decoder for the picture stream";
        return false;
    }
    info.width = s->codecpar->width;
    info.height = s->codecpar->height;
    const AVRational rate = s->avg_frame_rate.num > 0 ? s->avg_frame_rate : s->r_frame_rate;
    info.frameRate = rate.den > 0 ? av_q2d(rate) : 0.0;
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
        info.lengthSeconds = static_cast<double>(s->duration) * av_q2d(s->time_base);
    else if (input->duration != AV_NOPTS_VALUE && input->duration > 0)
        info.lengthSeconds = static_cast<double>(input->duration) / AV_TIME_BASE;
    if (info.width <= 0 || info.height <= 0 || !(info.lengthSeconds > 0.0))
    {
        error = "the picture stream has no size or length";
        return false;
    }
    return true;
}

// ---- the clip ----

CVideoClip::CVideoClip() : CClip()
{
    kind = kClipVideo;
}

CVideoClip::CVideoClip(const CVideoClip& source) : CClip(source), media(source.media), muted(source.muted)
{
    kind = kClipVideo;
}

bool CVideoClip::OpenMedia(const std::string& path, std::string& error)
{
    TVideoFileInfo info;
    if (!ProbeVideoFile(path, info, error))
        return false;
    media = {};
    media.path = path;
    media.width = info.width;
    media.height = info.height;
    media.frameRate = info.frameRate;
    media.length = info.lengthSeconds;
    media.still = info.still;
    SetName(fs::path(path).stem().string().c_str(), false);
    return true;
}

TVideoClipState CVideoClip::CaptureState() const
{
    TVideoClipState state;
    state.media = media;
    state.name = name;
    state.group = GetGroup();
    state.muted = muted;
    state.fadeIn = fadeInLength;
    state.fadeOut = fadeOutLength;
    return state;
}

void CVideoClip::ApplyState(const TVideoClipState& state)
{
    const double oldStart = media.start;
    media = state.media;
    SetName(state.name.c_str(), false);
    if (GetGroup() != state.group)
        SetGroup(state.group);
    muted = state.muted;
    fadeInLength = state.fadeIn;
    fadeOutLength = state.fadeOut;
    if (CTrack* track = GetTrack(); track != nullptr && GetPlacement() == kClipOnTrack && oldStart != media.start)
    {
        // The track keeps its clips in start order.
        track->TakeClipOut(this);
        track->InsertClipByStart(this);
    }
    Repaint();
}

void CVideoClip::EditWithUndo(const TVideoClipMedia& value, bool withUndo)
{
    if (value == media)
        return;
    if (withUndo)
        SaveUndoState();
    TVideoClipState next = CaptureState();
    next.media = value;
    ApplyState(next);
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CVideoClip::SetMedia(const TVideoClipMedia& value, bool withUndo) { EditWithUndo(value, withUndo); }

void CVideoClip::SetMuted(bool value, bool withUndo)
{
    if (value == muted)
        return;
    if (withUndo)
        SaveUndoState();
    muted = value;
    CClip::SetMuted(value, false);
    if (withUndo)
        AddUndo(false, nullptr, false);
}

void CVideoClip::SetRate(double rate, bool withUndo)
{
    if (media.still || !(rate > 0.0))
        return;
    TVideoClipMedia next = media;
    next.rate = rate;
    EditWithUndo(next, withUndo);
}

CClip* CVideoClip::Copy(double startOffset, double endOffset)
{
    auto* copy = new CVideoClip(*this);
    TVideoClipMedia& m = copy->media;
    const double a = std::max(0.0, startOffset);
    if (m.still)
    {
        if (startOffset >= 0.0 && endOffset >= 0.0)
            m.length = std::max(0.0, (endOffset - startOffset) / 1000.0);
    }
    else
    {
        const double oldCrop = m.cropStart;
        if (startOffset >= 0.0)
            m.cropStart = std::min(m.length, oldCrop + a / 1000.0 * m.rate);
        if (endOffset >= 0.0)
            m.cropEnd = std::max(0.0, m.length - (oldCrop + endOffset / 1000.0 * m.rate));
        m.loopTime = 0.0;
    }
    m.start += a / 1000.0;
    return copy;
}

void CVideoClip::SaveUndoState()
{
    undoBefore = CaptureState();
    undoSaved = true;
}

bool CVideoClip::AddUndo(bool newSet, const char* undoKey, bool force)
{
    const TVideoClipState now = CaptureState();
    const TVideoClipState before = undoSaved ? undoBefore : now;
    undoSaved = false;
    if (!force && before == now)
        return false;
    CUndoMgr& undo = TrackUndoManager();
    if (newSet && undoKey != nullptr)
        NewUndoSet(undo, undoKey);
    undo.AddUndoNode(new CVideoClipUndo(CVideoClipUndo::kChanged, this, GetTrack(), before, now));
    return true;
}

double CVideoClip::GetAbsoluteOffset(bool /*raw*/) const { return media.start * 1000.0; }

double CVideoClip::GetTempoAdjustedStart() const { return MusicalOf(media.start * 1000.0); }

double CVideoClip::GetTempoAdjustedLength() const
{
    const double startMs = media.start * 1000.0;
    return MusicalOf(startMs + GetLength()) - MusicalOf(startMs);
}

void CVideoClip::SetAbsoluteOffset(double startMs, bool withUndo)
{
    TVideoClipMedia next = media;
    next.start = std::max(0.0, startMs) / 1000.0;
    EditWithUndo(next, withUndo);
}

void CVideoClip::SetTempoAdjustedStart(double start, bool withUndo) { SetAbsoluteOffset(RealOf(start), withUndo); }

void CVideoClip::SetLength(double lengthMs, bool withUndo)
{
    LogFmtA("Entered CPVVideoClip::SetLength: newLen %9.2lf bAddUndoNode %d", lengthMs, withUndo ? 1 : 0);
    const double seconds = std::max(kMinimumLengthMs, lengthMs) / 1000.0;
    TVideoClipMedia next = media;
    if (next.still)
    {
        next.length = seconds;
    }
    else
    {
        // Longer than the media plays on as a loop; shorter crops the end.
        const double played = seconds * next.rate;
        const double whole = next.length - next.cropStart;
        if (played <= whole)
        {
            next.cropEnd = whole - played;
            next.loopTime = 0.0;
        }
        else
        {
            next.cropEnd = 0.0;
            next.loopTime = played - whole;
        }
    }
    EditWithUndo(next, withUndo);
}

bool CVideoClip::Reload()
{
    TVideoFileInfo info;
    std::string error;
    if (!ProbeVideoFile(media.path, info, error))
    {
        LogFmtA("CPVVideoClip::Reload failed for <%s>: %s", media.path.c_str(), error.c_str());
        return false;
    }
    media.width = info.width;
    media.height = info.height;
    if (!info.still)
    {
        media.frameRate = info.frameRate;
        media.length = info.lengthSeconds;
    }
    Repaint();
    return true;
}

// ---- persistence ----

std::vector<std::uint8_t> CVideoClip::MakeRecord(const std::string& absolutePath, const std::string& projectPath) const
{
    std::vector<std::uint8_t> r(kVideoClipRecordSize, 0);
    Put(r, 0, kWrittenVersion);
    Put<std::int32_t>(r, 8, media.width);
    Put<std::int32_t>(r, 12, media.height);
    Put(r, 16, media.frameRate);
    Put(r, 24, media.length);
    Put(r, 32, media.cropStart);
    Put(r, 40, media.cropEnd);
    Put(r, 48, media.rate);
    Put(r, 56, media.start);
    Put(r, 64, media.loopTime);
    Put<std::int32_t>(r, 72, timelineID > 0 ? timelineID : GetID32());
    Put<std::uint64_t>(r, 88, GetGroup());
    Put<std::int32_t>(r, 100, fadeInLength);
    Put<std::int32_t>(r, 104, fadeOutLength);
    r[108] = IsSelected() ? 1 : 0;
    if (Tracks().projectServices != nullptr && Tracks().projectServices->GetEditorClipID() == GetID32())
        r[1408] = 1;
    r[110] = muted ? 1 : 0;
    std::memcpy(r.data() + 112, name, std::min<std::size_t>(std::strlen(name), 255));
    if (!PutWide(r, kAbsolutePath, ToStored(absolutePath)))
        return {};
    if (!projectPath.empty())
    {
        char relative[2048] = {};
        if (AbsoluteToRelative(ToStored(projectPath).c_str(), ToStored(absolutePath).c_str(), relative) != 0)
            PutWide(r, kRelativePath, relative); // a relative path too long is left out
    }
    const CTrack* track = GetTrack();
    Put<std::int32_t>(r, 1412, track != nullptr ? track->FindLaneIndex(GetLaneID()) : -1);
    Put<std::int32_t>(r, 1416, media.rotation);
    Put<std::int32_t>(r, 1420, colourIndex);
    r[1424] = useTrackColour ? 1 : 0;
    if (!media.tempPath.empty() && Exists(media.tempPath))
        PutWide(r, kTempPath, ToStored(media.tempPath));
    return r;
}

bool CVideoClip::Save(CRIFF* riff)
{
    if (riff == nullptr)
        return false;
    if (SaveLoad::Save(riff))
    {
        Log("Project Save cancelled.");
        return false;
    }
    std::string absolute = media.path;
    if (AudioClips().media != nullptr)
    {
        char collected[4096] = {};
        bool archiving = false;
        const auto result =
            AudioClips().media->CollectMediaFile(absolute.c_str(), false, collected, sizeof collected, archiving);
        if (result == IClipMediaCollector::kFailed)
        {
            LogFmtA("CVideoClip::Save failed to copy to <%s> - aborting", absolute.c_str());
            return false;
        }
        if (result == IClipMediaCollector::kCollected)
            absolute = collected;
    }
    const std::vector<std::uint8_t> record = MakeRecord(absolute, ProjectFilePathOf(riff));
    if (record.empty())
    {
        LogFmtA("CPVVideoClip::Save: the path <%s> is too long to store", absolute.c_str());
        return false;
    }
    if (riff->WriteSubChunk(FOURCC_VIDEO_CLIP, record.data(), static_cast<DWORD>(record.size())) == 0)
    {
        Log("CPVVideoClip::Save failed on WriteSubChunk(FOURCC_VIDEO_CLIP) - returning false!");
        return false;
    }
    return true;
}

bool CVideoClip::Load(CRIFF* riff)
{
    if (SaveLoad::Load(riff) || riff == nullptr)
        return false;
    if (riff->SeekToChunk(FOURCC_VIDEO_CLIP, 0, 0) == 0)
    {
        Log("CVideoClip::Load - could not find FOURCC_VIDEO_CLIP - returning false!");
        return false;
    }
    DWORD id = 0;
    bool atEnd = false;
    std::vector<std::uint8_t> record;
    if (!videochunks::ReadChunkAtReader(riff, FOURCC_VIDEO_CLIP, id, record, atEnd))
    {
        Log("CPVVideoClip::Load - failed on FOURCC_VIDEO_CLIP (readSize != subChunk.chunkSize) - returning false!");
        return false;
    }
    return ReadRecord(record, ProjectFilePathOf(riff));
}

bool CVideoClip::ReadRecord(const std::vector<std::uint8_t>& record, const std::string& projectPath)
{
    if (record.size() < static_cast<std::size_t>(kVideoClipMinimumRecord))
    {
        Log("CPVVideoClip::Load - returning false; wrong fmt type or chunkSize");
        return false;
    }
    const double version = Get<double>(record, 0);
    if (version != 1.0 && version != 2.0)
    {
        Log("CPVVideoClip::Load - failed, invalid version #");
        return false;
    }
    // A version 2.0 record too short for the working file's name loads without it.
    const bool hasTemp = version == 2.0 && record.size() >= static_cast<std::size_t>(kVideoClipRecordSize);
    const std::string stored = FromStored(GetWide(record, kAbsolutePath));
    LogFmtA("Loading Absolute File %s", stored.c_str());

    std::string found;
    if (Exists(stored))
        found = stored;
    if (found.empty() && !projectPath.empty())
    {
        std::string relative = GetWide(record, kRelativePath);
        if (relative.empty())
            relative = "\\" + fs::path(stored).filename().string();
        LogFmtA("CPVVideoClip::Load Relative File Path: %s, Project File Path: %s", relative.c_str(),
                projectPath.c_str());
        char resolved[2048] = {};
        if (RelativeToAbsolute(ToStored(projectPath).c_str(), relative.c_str(), resolved) != 0)
        {
            const std::string candidate = FromStored(resolved);
            LogFmtA("CPVVideoClip:Load Loading Relative File %s", candidate.c_str());
            if (Exists(candidate))
                found = candidate;
        }
        if (found.empty())
        {
            const std::string beside =
                (fs::path(projectPath).parent_path() / fs::path(stored).filename()).string();
            LogFmtA("CPVVideoClip::Load Loading Current Directory File <%s>", beside.c_str());
            if (Exists(beside))
                found = beside;
        }
    }
    if (found.empty())
    {
        LogFmtA("Unable to load video clip <%s>", stored.c_str());
        return false;
    }

    media = {};
    media.path = found;
    media.width = Get<std::int32_t>(record, 8);
    media.height = Get<std::int32_t>(record, 12);
    media.frameRate = Get<double>(record, 16);
    media.length = Get<double>(record, 24);
    media.cropStart = Get<double>(record, 32);
    media.cropEnd = Get<double>(record, 40);
    const double rate = Get<double>(record, 48);
    media.rate = std::isfinite(rate) && rate > 0.0 ? rate : 1.0;
    media.start = std::max(0.0, Get<double>(record, 56));
    media.loopTime = Get<double>(record, 64);
    media.rotation = Get<std::int32_t>(record, 1416);
    timelineID = Get<std::int32_t>(record, 72);
    media.still = IsStillImageFileName(found);
    for (double* v : {&media.frameRate, &media.length, &media.cropStart, &media.cropEnd, &media.loopTime})
        if (!std::isfinite(*v) || *v < 0.0)
            *v = 0.0;
    if (hasTemp)
    {
        const std::string temp = FromStored(GetWide(record, kTempPath));
        if (Exists(temp))
            media.tempPath = temp;
    }
    if (!media.still)
    {
        TVideoFileInfo info;
        std::string error;
        if (ProbeVideoFile(found, info, error))
        {
            media.width = info.width;
            media.height = info.height;
            media.frameRate = info.frameRate;
            media.length = info.lengthSeconds;
        }
    }
    SetGroup(Get<std::uint64_t>(record, 88));
    fadeInLength = Get<std::int32_t>(record, 100);
    fadeOutLength = Get<std::int32_t>(record, 104);
    muted = record[110] != 0;
    storedSelected = record[108] != 0;
    storedEditorClip = record[1408] != 0;
    char clipName[257] = {};
    std::memcpy(clipName, record.data() + 112, 256);
    SetName(clipName, false);
    colourIndex = Get<std::int32_t>(record, 1420);
    useTrackColour = record[1424] != 0;
    Log("CPVVideoClip::Load - returning true");
    return true;
}

// ---- undo ----

CVideoClipUndo::CVideoClipUndo(Kind k, CVideoClip* c, CTrack* track, const TVideoClipState& b,
                               const TVideoClipState& a)
    : kind(k), clip(c), trackID(track != nullptr ? track->GetTrackID() : 0), before(b), after(a)
{
    if (clip != nullptr)
        clip->IncrementRefCount();
}

CVideoClipUndo::~CVideoClipUndo()
{
    if (clip != nullptr)
        DeleteMyObject(clip);
}

CUndoAtom* CVideoClipUndo::Clone() { return new CVideoClipUndo(kind, clip, CTrack::FindByTrackID(trackID), before, after); }

void CVideoClipUndo::Apply(bool redo)
{
    if (clip == nullptr)
        return;
    auto takeOut = [this] {
        if (AudioClips().project != nullptr)
            AudioClips().project->RemoveClipFromProject(clip);
        else if (CTrack* track = clip->GetTrack(); track != nullptr && clip->GetPlacement() == kClipOnTrack)
            track->RemoveClip(clip, false);
    };
    auto putBack = [this](const TVideoClipState& state) {
        CTrack* track = CTrack::FindByTrackID(trackID);
        if (track == nullptr)
            return;
        clip->ApplyState(state);
        if (clip->GetPlacement() != kClipOnTrack)
            track->AddClip(clip, state.media.start * 1000.0, true, 0);
    };
    switch (kind)
    {
    case kAdded:
        if (redo)
            putBack(after);
        else
            takeOut();
        break;
    case kRemoved:
        if (redo)
            takeOut();
        else
            putBack(before);
        break;
    default:
        clip->ApplyState(redo ? after : before);
        break;
    }
}
