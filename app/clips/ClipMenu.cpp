// The commands of the clip menu that every clip kind shares, and the colour
// swatches of the same menu.
#include "CClip.h"
#include "ClipViewServices.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "text/GuiUtilities.h"

#include <algorithm>

bool ApplyLaunchCommand(CClip& clicked, int command, const std::vector<CClip*>& clips);

namespace
{
constexpr int kColourContainerID = 22100;
constexpr int kUseTrackColourValue = 10031;
constexpr int kAlwaysEnabled[] = {10, 11, 17, 18, 10027, 10030, 12002, 12003, 12006,
                                  12010, 12011, 12012, 12013, 15002, 15009, 15022};

// Envelope shape and amount of the shaping commands; false for other ids.
bool EnvelopeCommand(int command, int& shape, double& amount, bool& alsoRanges)
{
    static const double kBoost[] = {5.0, 10.0, 25.0, 50.0};
    alsoRanges = false;
    if (command == 15010 || command == 15011)
    {
        shape = command == 15010 ? 3 : 4;
        amount = 0.0;
        alsoRanges = true;
        return true;
    }
    if (command >= 15012 && command <= 15014)
    {
        static const double kCurves[] = {2.0, 0.0, 1.0};
        shape = 2;
        amount = kCurves[command - 15012];
        return true;
    }
    if (command >= 15015 && command <= 15017)
    {
        static const double kCurves[] = {2.0, 0.0, 1.0};
        shape = 1;
        amount = kCurves[command - 15015];
        return true;
    }
    if (command >= 15037 && command <= 15044)
    {
        shape = 0;
        amount = command <= 15040 ? kBoost[command - 15037] : -kBoost[command - 15041];
        alsoRanges = true;
        return true;
    }
    return false;
}
}

bool CClip::IsCommandEnabled(int commandId)
{
    if (std::find(std::begin(kAlwaysEnabled), std::end(kAlwaysEnabled), commandId) != std::end(kAlwaysEnabled))
        return true;
    if (commandId == 12005 || commandId == 12008)
        return placement == kClipOnTrack;
    return false;
}

bool CClip::ClipCommandFocusRule(int commandId)
{
    IClipEditProject* project = ClipViews().project;
    if (project == nullptr)
        return false;
    bool accepts = false;
    if (project->FocusedDetailsPage(commandId, accepts))
        return accepts;
    if (project->GetSelectedClips().empty())
        return project->HasSelectedAutomationRanges();
    return true;
}

bool CClip::HandleMenuCommand(int commandId)
{
    IClipEditProject* project = ClipViews().project;
    int shape = 0;
    double amount = 0.0;
    bool alsoRanges = false;
    if (EnvelopeCommand(commandId, shape, amount, alsoRanges))
    {
        if (project == nullptr)
            return true;
        for (CClip* clip : project->GetSelectedClips())
            if (clip != nullptr)
                clip->ApplyEnvelopeShape(shape, amount);
        if (alsoRanges)
            project->ProcessEnvelopeSelectedRanges(shape, amount);
        return true;
    }
    if (commandId >= 19000 && commandId <= 19021)
    {
        std::vector<CClip*> clips = project != nullptr ? project->GetSelectedClips() : std::vector<CClip*>{this};
        return ApplyLaunchCommand(*this, commandId, clips);
    }
    switch (commandId)
    {
    case 1:
        if (project != nullptr)
            project->ShowDetailsClipPage(GetSlot() != nullptr);
        return true;
    case 12:
    case 15002:
        if (project != nullptr)
            project->MuteSelectedClips(!IsMuted());
        return true;
    case 10027:
        Play(false, true, 0.0);
        return true;
    case 10030:
        if (project != nullptr && !project->GetSelectedClips().empty())
            project->SetLoopToTrim();
        return true;
    case 12002:
        if (ClipCommandFocusRule(commandId))
            project->CutSelection();
        return true;
    case 12003:
        if (ClipCommandFocusRule(commandId))
            project->CopySelection();
        return true;
    case 12005:
        if (ClipCommandFocusRule(commandId))
            project->CropSelection();
        return true;
    case 12006:
        if (project != nullptr && project->HasSomethingToDelete())
            project->DeleteSelection();
        return true;
    case 12008:
        if (project != nullptr && !project->GetSelectedClips().empty())
        {
            NewUndoSet(TrackUndoManager(), "UNDO_SplitSelClips");
            project->SplitSelectedClips();
        }
        return true;
    case 12010:
        if (project != nullptr && !project->GetSelectedClips().empty())
            project->MergeSelectedClips();
        return true;
    case 12011:
        if (project != nullptr)
        {
            NewUndoSet(TrackUndoManager(), "UNDO_GroupClips");
            const std::uint64_t key = project->NewClipGroupKey();
            for (CClip* clip : project->GetSelectedClips())
            {
                if (clip == nullptr)
                    continue;
                clip->SaveUndoState();
                clip->SetGroup(key);
                clip->AddUndo(false, nullptr, false);
            }
            project->RefreshClipGroups();
        }
        return true;
    case 12012:
        if (project != nullptr)
        {
            NewUndoSet(TrackUndoManager(), "UNDO_UnlinkClips");
            for (CClip* clip : project->GetSelectedClips())
            {
                if (clip == nullptr || clip->GetGroup() == 0)
                    continue;
                clip->SetSelected(false);
                clip->SaveUndoState();
                clip->SetGroup(0);
                clip->AddUndo(false, nullptr, false);
            }
            project->RefreshClipGroups();
        }
        return true;
    case 12013:
        UnlinkWithUndo("UNDO_DegroupClip");
        return true;
    case 15009:
        if (project != nullptr)
            project->LockSelectedClips(!IsLocked());
        return true;
    case 15022:
        if (project != nullptr && !project->GetSelectedClips().empty())
            project->ResetCropOnSelectedClips();
        return true;
    default:
        return false;
    }
}

void CClip::OnMenuComponentResult(int componentId, int value)
{
    if (componentId != kColourContainerID)
    {
        HandleMenuCommand(value);
        return;
    }
    IClipEditProject* project = ClipViews().project;
    std::vector<CClip*> clips = project != nullptr ? project->GetSelectedClips() : std::vector<CClip*>();
    if (clips.empty())
        clips.push_back(this);
    const std::vector<juce::Colour>& palette = TrackColourPalette();
    if (value == kUseTrackColourValue)
    {
        NewUndoSet(TrackUndoManager(), "UNDO_clipColor");
        for (CClip* clip : clips)
            clip->UseTrackColor(true, false);
    }
    else if (value >= 0 && value < static_cast<int>(palette.size()))
    {
        NewUndoSet(TrackUndoManager(), "UNDO_clipColor");
        for (CClip* clip : clips)
            clip->SetColorIndex(palette[static_cast<size_t>(value)], true, false);
    }
    if (project != nullptr)
        project->RefreshViews();
}
