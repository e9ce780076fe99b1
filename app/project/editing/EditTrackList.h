// What editing the project reaches of the arrangement: its ordered track list
// (the arrangement's track list implements it), the factory that makes tracks
// of a kind, and the questions and messages the edits show. Tests implement
// them with a small list of real tracks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CTrack;

// The arrangement's tracks in their flattened (depth-first) order. The list
// holds one reference on every listed track (CRefObject counting; a new
// track holds none).
class IEditTrackList
{
public:
    virtual int GetTrackCount() const = 0;
    // Null for an index outside the list.
    virtual CTrack* GetTrack(int index) const = 0;
    virtual int IndexOfTrack(const CTrack* track) const = 0;
    // Takes a reference of its own on the track; an index at or past the end appends.
    virtual bool InsertTrack(CTrack* track, int index) = 0;
    // Takes the track out and hands the list's reference to the caller (null
    // for an index outside the list). Its folder link is forgotten.
    virtual CTrack* RemoveTrack(int index) = 0;
    // The folder holding a track (none at the top level).
    virtual CTrack* GetParentTrack(const CTrack* track) const = 0;
    virtual void SetParentTrack(CTrack* track, CTrack* parent) = 0;
    // False while a collapsed folder above the track hides it.
    virtual bool IsTrackShown(const CTrack* track) const = 0;
    // The master track: shown at index 0 or kept aside.
    virtual CTrack* GetMasterTrack() const = 0;
    virtual bool IsMasterShown() const = 0;
    virtual void SetMasterShown(bool shown) = 0;
    // Content coordinates of a track and the viewport, in pixels.
    virtual int GetTrackTop(int index) const = 0;
    virtual int GetTrackHeight(int index) const = 0;

protected:
    ~IEditTrackList() = default;
};

// Makes a new track of a kind (null when the kind cannot be made here or its
// construction fails). The new track holds no reference yet.
class IEditTrackFactory
{
public:
    virtual CTrack* CreateTrack(int kind) = 0;

protected:
    ~IEditTrackFactory() = default;
};

// Answers of the message boxes the edits ask.
enum TEditAnswer : int
{
    kEditAnswerYes = 6,
    kEditAnswerNo = 7,
    kEditAnswerCancel = 2,
};

// Buttons of a question.
enum TEditButtons : int
{
    kEditYesNo = 4,
    kEditYesNoCancel = 3,
};

// The main window's side of the edits: questions, messages, the keyboard and
// the transport. A missing function answers as noted.
struct EditUserHooks
{
    // Yes/No(/Cancel) question from string-table keys; none answers Yes.
    std::function<int(const char* bodyKey, const char* titleKey, int buttons)> ask;
    // An error message (title key, body text already formatted).
    std::function<void(const char* titleKey, const std::string& body)> showError;
    // Ctrl held at the moment of the command; none: not held.
    std::function<bool()> isCtrlDown;
    // The transport records / plays; none: it does not.
    std::function<bool()> isRecording;
    std::function<bool()> isPlaying;
    std::function<void()> stopPlayback;
    // A dropped project file is opened by the main window; false when that failed.
    std::function<bool(const std::string& path)> openProject;
    // A dropped Linux plug-in goes to the plug-in inventory; none: it cannot be loaded here.
    std::function<bool(const std::string& path)> addPluginThroughInventory;
};
