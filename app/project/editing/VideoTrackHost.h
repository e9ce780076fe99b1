// The video track kind in the editor's track list: the project's first video
// track, its clips added and removed with undo, the factories that make the
// kind for the add-track commands and for the project loader, and the
// pictures of the track for the video export.
#pragma once

#include "EditTrackList.h"
#include "VideoEditing.h"
#include "VideoExport.h"
#include "VideoTrack.h"

#include "ProjectTrackFactory.h"

#include <memory>

class CProjectEditor;

class CVideoTrackHost : public IVideoTrackHost
{
public:
    explicit CVideoTrackHost(CProjectEditor& editor) : m_editor(editor) {}

    CTrack* GetVideoTrack() override;
    // Titles are text clips of a text track, which this build has no kind for.
    CTrack* GetTextTrack() override { return nullptr; }
    std::int32_t AddVideo(CTrack& videoTrack, const std::string& path, double seconds,
                          const std::function<bool(int percent)>& progress) override;
    std::int32_t AddImage(CTrack& videoTrack, const std::string& path, double seconds) override;
    bool AddTitle(CTrack& videoTrack, int kind) override;
    void RemoveClip(CTrack& videoTrack, std::int32_t clipID) override;
    double GetClipEnd(CTrack& videoTrack, std::int32_t clipID) override;

    CVideoTrack* VideoTrack() { return dynamic_cast<CVideoTrack*>(GetVideoTrack()); }
    // The last error of AddVideo or AddImage (for the log).
    const std::string& LastError() const { return m_error; }

private:
    std::int32_t Place(CTrack& videoTrack, const std::string& path, double seconds, bool still);

    CProjectEditor& m_editor;
    std::string m_error;
};

// The pictures of a video track's clips for the export, at the size of its
// largest picture (even, at least 2 x 2) over its background colour; null
// when the track holds no clip that can be shown.
std::unique_ptr<CVideoClipFrames> MakeVideoTrackFrames(const CVideoTrack& track, std::string& error);

// The add-track factory with the video track kind; other kinds go to next.
class CVideoEditTrackFactory : public IEditTrackFactory
{
public:
    explicit CVideoEditTrackFactory(IEditTrackFactory& next) : m_next(next) {}
    CTrack* CreateTrack(int kind) override;

private:
    IEditTrackFactory& m_next;
};

// The project loader's factory with the 'TrkV' kind.
class CVideoProjectTrackFactory : public ProjectTrackFactory
{
public:
    SaveLoad* CreateTrackForChunk(unsigned chunkID) override;
};
