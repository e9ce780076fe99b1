#include "VideoTrackHost.h"

#include "ProjectEditor.h"
#include "TrackServices.h"
#include "TrackTypes.h"

#include "fileutil/Log.h"
#include "utilities/CRefObject.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>

namespace
{
CVideoClip* VideoClipOf(CTrack& track, std::int32_t clipID)
{
    auto* clip = dynamic_cast<CVideoClip*>(CClip::FindByID(clipID));
    return clip != nullptr && clip->GetTrack() == &track ? clip : nullptr;
}
} // namespace

CTrack* CVideoTrackHost::GetVideoTrack()
{
    IEditTrackList& list = m_editor.TrackList();
    for (int i = 0; i < list.GetTrackCount(); ++i)
        if (CTrack* track = list.GetTrack(i); track->GetKind() == kTrackVideo)
            return dynamic_cast<CVideoTrack*>(track) != nullptr ? track : nullptr;
    return nullptr;
}

std::int32_t CVideoTrackHost::Place(CTrack& videoTrack, const std::string& path, double seconds, bool still)
{
    auto* clip = new CVideoClip();
    clip->IncrementRefCount(); // ours until placed
    if (!clip->OpenMedia(path, m_error) || clip->Media().still != still)
    {
        if (m_error.empty())
            m_error = still ? "not a picture" : "a picture, not a video";
        LogFmtA("CVideoTrack: <%s> cannot be shown: %s", path.c_str(), m_error.c_str());
        DeleteMyObject(clip);
        return still ? 0 : -1;
    }
    if (seconds < 0.0)
    {
        // The track places it after its last clip.
        auto* video = dynamic_cast<CVideoTrack*>(&videoTrack);
        seconds = video != nullptr ? video->VideoLengthSeconds() : 0.0;
    }
    TVideoClipMedia media = clip->Media();
    media.start = std::max(0.0, seconds);
    clip->SetMedia(media, false);
    if (!videoTrack.AddClip(clip, media.start * 1000.0, true, 0))
    {
        DeleteMyObject(clip);
        return still ? 0 : -1;
    }
    const TVideoClipState state = clip->CaptureState();
    TrackUndoManager().AddUndoNode(new CVideoClipUndo(CVideoClipUndo::kAdded, clip, &videoTrack, state, state));
    const std::int32_t id = clip->GetID32();
    DeleteMyObject(clip);
    return id;
}

std::int32_t CVideoTrackHost::AddVideo(CTrack& videoTrack, const std::string& path, double seconds,
                                       const std::function<bool(int percent)>& progress)
{
    m_error.clear();
    if (progress && !progress(0))
        return -1;
    const std::int32_t id = Place(videoTrack, path, std::max(0.0, seconds), false);
    if (progress && !progress(100))
    {
        if (id > 0)
            RemoveClip(videoTrack, id);
        return -1;
    }
    return id;
}

std::int32_t CVideoTrackHost::AddImage(CTrack& videoTrack, const std::string& path, double seconds)
{
    m_error.clear();
    return Place(videoTrack, path, seconds, true);
}

bool CVideoTrackHost::AddTitle(CTrack& /*videoTrack*/, int /*kind*/)
{
    Log("CVideoTrack::AddTitle: no text track kind in this build");
    return false;
}

void CVideoTrackHost::RemoveClip(CTrack& videoTrack, std::int32_t clipID)
{
    if (CVideoClip* clip = VideoClipOf(videoTrack, clipID))
        m_editor.RemoveClip(clip, true);
}

double CVideoTrackHost::GetClipEnd(CTrack& videoTrack, std::int32_t clipID)
{
    const CVideoClip* clip = VideoClipOf(videoTrack, clipID);
    return clip != nullptr ? clip->Media().start + clip->Media().TimelineLength() : 0.0;
}

std::unique_ptr<CVideoClipFrames> MakeVideoTrackFrames(const CVideoTrack& track, std::string& error)
{
    int width = 0, height = 0;
    track.FrameSize(width, height);
    if (width <= 0 || height <= 0)
    {
        error = "the video track holds no picture";
        return nullptr;
    }
    // The track keeps red in the lowest byte; the frames take 0xRRGGBB.
    const std::uint32_t ref = track.GetBackgroundColour();
    const std::uint32_t rgb = ((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF);
    auto frames = std::make_unique<CVideoClipFrames>(EvenVideoSize(width), EvenVideoSize(height), rgb);
    int added = 0;
    for (const CVideoClip* clip : track.VideoClips())
    {
        if (clip->IsMuted())
            continue;
        const TVideoClipMedia& m = clip->Media();
        CVideoClipFrames::Placement p;
        p.path = m.tempPath.empty() ? m.path : m.tempPath;
        p.startSeconds = m.start;
        p.endSeconds = m.start + m.TimelineLength();
        p.offsetSeconds = m.still ? 0.0 : m.cropStart;
        std::string clipError;
        if (frames->AddClip(p, clipError))
            ++added;
        else
            LogFmtA("Video export: <%s> left out: %s", p.path.c_str(), clipError.c_str());
    }
    if (added == 0)
    {
        error = "no clip of the video track can be read";
        return nullptr;
    }
    return frames;
}

CTrack* CVideoEditTrackFactory::CreateTrack(int kind)
{
    return kind == kTrackVideo ? new CVideoTrack() : m_next.CreateTrack(kind);
}

SaveLoad* CVideoProjectTrackFactory::CreateTrackForChunk(unsigned chunkID)
{
    if (chunkID == FOURCC_VIDEO_TRACK)
        return new CVideoTrack();
    return ProjectTrackFactory::CreateTrackForChunk(chunkID);
}
