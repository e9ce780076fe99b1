#include "CommandStates.h"

#include "CommandTable.h"

#include <cmath>

namespace pvcmd
{
const int kInterfaceScales[13] = {50, 75, 80, 90, 100, 110, 120, 125, 130, 140, 150, 175, 200};

bool IsAcceptedInterfaceScale(int percent)
{
    for (int scale : kInterfaceScales)
        if (scale == percent)
            return true;
    return false;
}

const char* GetCommandUnavailableReason(int id)
{
    // What this build can carry out.
    if (IdInRange(id, 11000, 11005) || id == 11023 || id == 12000 || id == 12001 || id == 17026 || id == 17029 ||
        id == 17030 || IdInRange(id, 17032, 17037) || IdInRange(id, 17040, 17052) || IdInRange(id, 18000, 18001) ||
        IdInRange(id, 18006, 18008) || IdInRange(id, 18010, 18011))
        return nullptr;
    // The editing commands: play and record, locating, markers, adding and
    // inserting tracks, snap and the time line, zoom to the project, and the
    // clipboard's cut, copy, paste, crop and delete.
    if (IdInRange(id, 12002, 12006) || IdInRange(id, 13000, 13005) || id == 13022 || id == 13024 ||
        IdInRange(id, 14000, 14013) || IdInRange(id, 17004, 17025) || id == 17031)
        return nullptr;
    // The video track: loading videos and pictures, exporting the project as a video.
    if (IdInRange(id, 11012, 11014) || IdInRange(id, 16000, 16001))
        return nullptr;
    if (IdInRange(id, 10000, 10007))
        return "CmdUnavailable:MenuBar";
    if (IdInRange(id, 10027, 10029) || IdInRange(id, 13000, 13038))
        return "CmdUnavailable:Transport";
    if (id == 10033)
        return "CmdUnavailable:MidiLearn";
    if (IdInRange(id, 11000, 11024))
        return id == 11019 || id == 11020 || id == 11021 ? "CmdUnavailable:Dialogs" : "CmdUnavailable:ProjectFiles";
    if (IdInRange(id, 14000, 14093) || IdInRange(id, 27000, 27024) || IdInRange(id, 17000, 17003))
        return "CmdUnavailable:Tracks";
    if (IdInRange(id, 10008, 10026) || id == 10030 || IdInRange(id, 12002, 12015) || IdInRange(id, 15000, 15049))
        return "CmdUnavailable:Clips";
    if (IdInRange(id, 16000, 16019))
        return "CmdUnavailable:Video";
    if (IdInRange(id, 17004, 17025) || id == 17031)
        return "CmdUnavailable:Timeline";
    if (IdInRange(id, 17026, 17039))
        return "CmdUnavailable:Panels";
    if (IdInRange(id, 18000, 18011))
        return "CmdUnavailable:Help";
    if (IdInRange(id, 19000, 19033))
        return "CmdUnavailable:PerformancePanel";
    if (IdInRange(id, 19035, 19068))
        return "CmdUnavailable:MidiEditor";
    if (id == 25000)
        return "CmdUnavailable:ReWire";
    return nullptr;
}

bool IsCommandEnabled(int id, const CommandStateFacts& f)
{
    if (!f.hasProject || !f.projectReady)
        return false;
    if (IdInRange(id, 20100, 20199) && f.recording)
        return false;
    if (GetCommandUnavailableReason(id) != nullptr)
        return false;

    const bool haveMix = f.mainSoundLengthMs > 0.0;
    const bool haveVideo = f.hasVideoTrack && f.videoLengthMs > 0.0;
    switch (id)
    {
    case 11002:
    case 11003:
        return !(f.recording && f.newProjectFlag);
    case 11004:
    case 11005:
        return !f.projectPath.empty() && !f.playing;
    case 11006:
        return !f.playing && (haveMix || haveVideo);
    case 11007:
    case 11008:
    case 11009:
    case 11010:
    case 11011:
    case 11016:
        return haveMix && !f.playing;
    case 11012:
    case 11013:
    case 11014:
        return haveVideo && !f.playing;
    case 11015:
        return f.midiTrackCount > 0 && !f.playing;
    case 11017:
    case 11019:
    case 11021:
        return !f.transportPlayingFlag && !f.recording;
    case 11022:
        return f.detailsPageCanPrint;
    case 11024:
        return f.backupMade;
    case 12000:
        return f.canUndo && !f.recording;
    case 12001:
        return f.canRedo && !f.recording;
    case 12014:
    case 12015:
        return f.hasTimeGrid && f.timeSelectionActive && !f.recording;
    case 13001:
        return !f.engineRecording;
    case 13002:
        return !f.engineRecording && (f.contextTime < 0 || f.markerAfterContextTime);
    case 13021:
        return f.detectTempo;
    case 13024:
    case 13025:
    case 13033:
    case 13038:
        return !f.recording;
    case 13026:
    case 13027:
        return !f.recording && f.markerCount > 1;
    case 14003:
    case 14010:
        return !f.hasVideoTrack;
    case 16002:
        return f.hasVideoTrack;
    case 17027:
        return f.midiTrackCount > 0;
    case 17029:
        return f.zoomLevel > 0;
    case 17030:
        return f.zoomLevel + 1 < 35;
    case 25000:
        return false;
    default:
        return true;
    }
}

bool IsCommandTicked(int id, const CommandStateFacts& f)
{
    if (!f.hasProject || !f.projectReady)
        return false;
    if (IdInRange(id, 17040, 17052))
        return std::fabs(f.globalScale - kInterfaceScales[id - 17040] * 0.01) <= 0.02;
    switch (id)
    {
    case 13020:
        return f.detectTempo;
    case 13021:
        return f.autoWarp;
    case 13023:
        return f.markerListOnFirstPage;
    case 13033:
        return f.loopFlag;
    case 13034:
        return f.recordingTimerFlag;
    case 13035:
        return f.automationMode != 1;
    case 13036:
        return f.automationMode == 1;
    case 13037:
        return f.recordAllAutomation;
    case 13038:
        return f.punchInVisible;
    case 14015:
        return f.masterTrackShown;
    case 14064:
        return f.showFxOnTrackHeaders;
    case 14065:
        return f.showTrackRegions;
    case 17004:
        return f.timeDisplayMode == 0;
    case 17005:
        return f.timeDisplayMode == 1;
    case 17027:
        return f.musicalTypingVisible;
    case 17028:
        return f.performancePanelVisible;
    default:
        return false;
    }
}

int GetCommandStateFlags(int id, const CommandStateFacts& facts)
{
    return (IsCommandEnabled(id, facts) ? 0 : kFlagDisabled) | (IsCommandTicked(id, facts) ? kFlagTicked : 0);
}
}
