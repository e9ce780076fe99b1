// What the start-up calls to give the arrangement window its panes, without
// the arrangement's headers (ProjectWindowPanes.h has the panes themselves).
#pragma once

#include <functional>

class CAllTracks;
class CPCMMixer;
class CProject;
class CProjectEditor;
class CRulerMarkers;
class CUndoMgr;
class IProjectWindowPanes;
namespace transport
{
class SectionRange;
}

// What the panes work over besides the project and the track list; each may
// be null while its subsystem is not there (the comment says what is lost).
struct ProjectWindowServices
{
    // The engine: its tempo map and play position (none: a 120 BPM 4/4 map of
    // the window's own; nothing plays).
    CPCMMixer* mixer = nullptr;
    // Selections, the caret, clip edits and drops (none: those keys and drops
    // are not handled).
    CProjectEditor* editor = nullptr;
    // The ruler's markers (none: the ruler shows none).
    CRulerMarkers* markers = nullptr;
    // None: the program's undo manager.
    CUndoMgr* undo = nullptr;
    // The main window's command handler, invoked as from a menu (none: menu
    // commands of the track views are not run).
    std::function<bool(int commandId)> handleCommand;
    // The project's loop and punch ranges as its file keeps them; the
    // transport bar takes them up and hands its changes back (none: the bar's
    // ranges are its own and are not saved).
    transport::SectionRange* loopRange = nullptr;
    transport::SectionRange* punchRange = nullptr;
};

// Makes the panes over the project and its track list and hands them to the
// project window (call before CProject::Initialize). The project owns them.
IProjectWindowPanes& InstallProjectWindowPanes(CProject& project, CAllTracks& tracks,
                                               const ProjectWindowServices& services);
