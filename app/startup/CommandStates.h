// Whether a command may run now and whether it shows a tick: one decision over
// a snapshot of the program's state, so menus, toolbar, hot-key editor and the
// dispatch ask the same question. Commands of subsystems that are not built
// yet are disabled with their reason.
#pragma once

#include <string>

namespace pvcmd
{
// The state the queries read, gathered by the main window.
struct CommandStateFacts
{
    bool hasProject = false;
    bool projectReady = false;   // the project's panes (transport bar) exist
    bool recording = false;      // transport bar's recording flag
    bool engineRecording = false;
    bool playing = false;        // engine playing
    bool transportPlayingFlag = false;
    bool newProjectFlag = false; // project never saved
    std::string projectPath;
    bool backupMade = false;
    bool detailsFocused = false; // focused pane 1
    int zoomLevel = 10;
    bool canUndo = false;
    bool canRedo = false;
    bool hasTimeGrid = false;
    bool timeSelectionActive = false;
    int markerCount = 0;
    int contextTime = -1;
    bool markerAfterContextTime = false;
    bool detectTempo = false;
    bool autoWarp = false;
    int midiTrackCount = 0;
    bool hasVideoTrack = false;
    double mainSoundLengthMs = 0.0;
    double videoLengthMs = 0.0;
    bool detailsPageCanPrint = false;
    // Ticks.
    bool loopFlag = false;
    bool recordingTimerFlag = false;
    bool punchInVisible = false;
    int automationMode = 0;
    bool recordAllAutomation = false;
    bool markerListOnFirstPage = false;
    bool masterTrackShown = false;
    bool showFxOnTrackHeaders = false;
    bool showTrackRegions = false;
    bool musicalTypingVisible = false;
    bool performancePanelVisible = false;
    int timeDisplayMode = 0;
    double globalScale = 1.0;
};

// The string-table key of the reason a command cannot run in this build
// (its subsystem is not built yet), or null when it can.
const char* GetCommandUnavailableReason(int id);

bool IsCommandEnabled(int id, const CommandStateFacts& facts);
bool IsCommandTicked(int id, const CommandStateFacts& facts);
// 1 when not enabled, plus 2 when ticked.
int GetCommandStateFlags(int id, const CommandStateFacts& facts);

// The interface scales in percent, and whether a percentage is one of them.
extern const int kInterfaceScales[13];
bool IsAcceptedInterfaceScale(int percent);
}
