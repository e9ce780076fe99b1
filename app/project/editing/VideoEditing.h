// Videos, still images and titles on the project's video track: a video's
// picture goes onto the video track and its sound, written to a WAV file in
// the project's folder, onto a new audio track, both clips linked. A video
// track made for the purpose goes again when nothing could be added. The
// video track's own work (pictures, titles) is reached through
// IVideoTrackHost, which the video track kind implements.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CTrack;
class CProjectEditor;

class IVideoTrackHost
{
public:
    // The first video track and the first text track of the track list (none: null).
    virtual CTrack* GetVideoTrack() = 0;
    virtual CTrack* GetTextTrack() = 0;
    // A video clip at real seconds; its id, or -1 when the file cannot be
    // shown or the progress callback cancelled (percent 0..100).
    virtual std::int32_t AddVideo(CTrack& videoTrack, const std::string& path, double seconds,
                                  const std::function<bool(int percent)>& progress) = 0;
    // A still image at real seconds (negative: the track places it); its id, 0 on failure.
    virtual std::int32_t AddImage(CTrack& videoTrack, const std::string& path, double seconds) = 0;
    virtual bool AddTitle(CTrack& videoTrack, int kind) = 0;
    virtual void RemoveClip(CTrack& videoTrack, std::int32_t clipID) = 0;
    // The clip's end in real seconds.
    virtual double GetClipEnd(CTrack& videoTrack, std::int32_t clipID) = 0;

protected:
    ~IVideoTrackHost() = default;
};

// The main window's side. A missing function does nothing (or answers as noted).
struct VideoEditHooks
{
    // A warning message box by keys; the body already formatted.
    std::function<void(const char* titleKey, const std::string& body)> warn;
    // The status bar's progress: start with a text, set a percentage, end.
    std::function<void(const std::string& text)> startProgress;
    std::function<void(int percent)> setProgress;
    std::function<void()> endProgress;
    // The status bar's cancel flag (none: never cancelled).
    std::function<bool()> cancelled;
    // The main window is busy with a file while a video loads.
    std::function<void(bool busy)> setFileActivity;
};

class CVideoEditing
{
public:
    CVideoEditing(CProjectEditor& editor, IVideoTrackHost& host) : m_editor(editor), m_host(host) {}
    void SetHooks(VideoEditHooks hooks) { m_hooks = std::move(hooks); }

    // The new video clip's id, or -1. Negative seconds: at the caret.
    std::int32_t LoadVideoClip(const std::string& path, double timeSeconds, bool moveCaretAfter);
    // Images in name order, 4 seconds apart from the caret; false when none was added.
    bool AddStillImages(std::vector<std::string> paths);
    // -1 when the file is missing or there is no video track, 0 when the image cannot be added.
    std::int32_t AddStillImage(const std::string& path, bool useGivenTime, double timeSeconds);
    bool AddTitleClip(int kind);
    // Videos and pictures dropped at a musical time (ms), in one undo set: the
    // first at the drop point, each next one after the previous of its kind (a
    // picture one second before the previous picture ends); the number added.
    int DropFiles(const std::vector<std::string>& paths, double time);

    // Progress of the picture (0-90 %) and of the sound (90-100 %); false to cancel.
    static int VideoLoadPercent(int percent);
    static int SoundRenderPercent(int percent);

    // The WAV file a video's sound goes to: "<folder><name>.wav", else the
    // first free of 99 numbered names; empty when all are taken.
    static std::string SoundFileName(const std::string& folder, const std::string& videoPath);
    // Files this project created (removed later when nothing uses them).
    const std::vector<std::string>& GetCreatedFiles() const { return m_createdFiles; }

private:
    CTrack* EnsureVideoTrack(int index, bool& created);
    void RemoveCreatedTrack(CTrack* track);
    bool Cancelled() const { return m_hooks.cancelled && m_hooks.cancelled(); }

    CProjectEditor& m_editor;
    IVideoTrackHost& m_host;
    VideoEditHooks m_hooks;
    std::vector<std::string> m_createdFiles;
};
