// The preview track: the engine's preview track, its volume with its own
// undo record and fader drags, its state record, and its command table.
#include "PreviewTrack.h"

#include "FXSendTrackRecord.h"

#include "MasterTrack.h"
#include "MixTrackHeaders.h"
#include "TrackNotices.h"
#include "TrackServices.h"

#include "CProject.h"
#include "SaveLoad.h"
#include "UndoSets.h"
#include "text/GuiUtilities.h"
#include "valuecontrols/CSlidevil.h"

#include "fileutil/Log.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
std::uint32_t ColourRef(juce::Colour c)
{
    const std::uint32_t argb = c.getARGB();
    return ((argb & 0xFFu) << 16) | (argb & 0xFF00u) | ((argb >> 16) & 0xFFu);
}
} // namespace

bool CPreviewTrack::SupportsCommand(bool baseAnswer, int id)
{
    if (id == 14063)
        return false;
    if (!baseAnswer)
        return true;
    static const int refused[] = {11, 12, 13, 17, 18, 29, 12000, 12001, 12007, 14014, 14053, 14068, 14069, 14070, 14071};
    return std::find(std::begin(refused), std::end(refused), id) == std::end(refused);
}

CPreviewTrack::CPreviewTrack() : CPCMAudTrack(kTrackPreview, true)
{
    char text[256] = {};
    MyLoadString("DEF_PREVIEW_Name", text, sizeof text);
    SetName(text, false);
    std::fill(std::begin(imageName), std::end(imageName), 0);
    MyLoadString("DEF_MASTER_ICON", imageName, sizeof imageName);
    const std::vector<juce::Colour>& palette = TrackColourPalette();
    colour = palette.size() > 8 ? palette[8] : (palette.empty() ? juce::Colour(0x00000000u) : palette[0]);
    trackNumber = -1;
    midiInputTrackIndex = -1;
    CreateTrackGui();
    ArrangeHeader();
    CPCMMixer* mixer = GetCurrentMixer();
    engineTrack = mixer != nullptr ? mixer->GetPreviewTrack() : nullptr;
    engineTrackID = engineTrack != nullptr ? static_cast<std::int32_t>(engineTrack->GetTrackID()) : 0;
    if (engineTrack != nullptr)
    {
        handVolume = engineTrack->GetVolume();
        if (volumeSlider != nullptr)
            engineTrack->AddObserver(volumeSlider);
    }
    SetHeight(80, true);
    if (Tracks().project != nullptr)
        Tracks().project->AddObserver(this);
}

CPreviewTrack::CPreviewTrack(const CPreviewTrack& source) : CPCMAudTrack(source)
{
    kind = kTrackPreview;
    trackNumber = -1;
    volumeLocked = source.volumeLocked;
    panLocked = source.panLocked;
    CreateTrackGui();
    ArrangeHeader();
    SnapshotState();
}

void CPreviewTrack::ArrangeHeader()
{
    mixheader::HideRecordingControls(*this, false);
    mixheader::HidePanMuteSolo(*this);
    mixheader::RefreshHeader(*this);
}

void CPreviewTrack::SetHeight(int height, bool /*force*/)
{
    if (headerFrame != nullptr)
        headerFrame->setSize(headerFrame->getWidth(), height);
    if (bodyFrame != nullptr)
        bodyFrame->setSize(kBodyWidth, height);
    mixheader::RefreshHeader(*this);
}

CPreviewTrack::~CPreviewTrack()
{
    Log("Deleting the Preview Track.");
    if (engineTrack != nullptr && volumeSlider != nullptr)
        engineTrack->RemoveObserver(volumeSlider);
    // The engine's preview track outlives the document's.
    engineTrack = nullptr;
}

bool CPreviewTrack::IsCommandAvailable(int commandID)
{
    return SupportsCommand(CPCMAudTrack::IsCommandAvailable(commandID), commandID);
}

double CPreviewTrack::GetVolume() const
{
    return engineTrack != nullptr ? engineTrack->GetVolume() : handVolume;
}

void CPreviewTrack::CapturePreviewState(TPreviewState& state) const
{
    state = TPreviewState{};
    std::snprintf(state.name, sizeof state.name, "%s", name);
    std::snprintf(state.imageName, sizeof state.imageName, "%s", imageName);
    state.volume = GetVolume();
    state.colour = ColourRef(colour);
    state.shownInMixer = IsShownInMixer();
    state.volumeLocked = volumeLocked;
}

void CPreviewTrack::ApplyPreviewState(const TPreviewState& state)
{
    SetName(state.name, false);
    volumeLocked = state.volumeLocked;
    SetVolume(state.volume, false);
    hiddenInMixer = !state.shownInMixer;
    if (ColourRef(colour) != state.colour)
        SetColour(juce::Colour(static_cast<juce::uint8>(state.colour & 0xFF),
                               static_cast<juce::uint8>((state.colour >> 8) & 0xFF),
                               static_cast<juce::uint8>((state.colour >> 16) & 0xFF)),
                  false);
    if (std::strcmp(imageName, state.imageName) != 0)
        SetIcon(state.imageName, false);
}

void CPreviewTrack::SnapshotState()
{
    CapturePreviewState(saved);
}

bool CPreviewTrack::AddStateUndo(bool newSet, const char* undoKey, int force)
{
    TPreviewState now;
    CapturePreviewState(now);
    return PushTrackStateUndo<CPreviewTrackUndo>(trackID, saved, now, newSet, undoKey, force);
}

void CPreviewTrack::SetShownInMixer(bool shown, bool withUndo)
{
    if (shown == IsShownInMixer())
        return;
    if (withUndo)
        SnapshotState();
    hiddenInMixer = !shown;
    if (withUndo)
        AddStateUndo(true, nullptr, 0);
}

void CPreviewTrack::SetVolume(double value, bool withUndo)
{
    value = std::clamp(value, 0.0, 2.0);
    const bool laneActive = IsVolumeLaneRecording();
    const double old = GetVolume();
    if (value == old && !laneActive)
        return;
    handVolume = value;
    if (engineTrack != nullptr)
    {
        engineTrack->SetVolume(value);
        RefreshVolumeDisplay(withUndo);
    }
    if (withUndo)
    {
        CUndoMgr& undo = TrackUndoManager();
        NewUndoSet(undo, "UNDO_EditPreviewVol");
        undo.AddUndoNode(new CPreviewVolUndo(trackID, old, value));
    }
}

void CPreviewTrack::Notify(int message, void* data, Observable* from)
{
    if (message == 1007)
    {
        if (auto* notice = static_cast<SliderNotice*>(data))
        {
            const std::uint32_t id = trackID;
            FollowVolumeDrag(*this, notice->phase, notice->value, dragStartVolume, IsVolumeLaneRecording(),
                             "UNDO_EditPreviewVol", [this] { return GetVolume(); },
                             [id](double from, double to) { return new CPreviewVolUndo(id, from, to); });
        }
        return;
    }
    CPCMAudTrack::Notify(message, data, from);
}

void CPreviewTrack::OnUnDelete()
{
    CTrack::OnUnDelete();
    if (engineTrack != nullptr && engineTrackID != 0)
        engineTrack->ForcePCMTrackID(static_cast<std::uint32_t>(engineTrackID));
    if (handVolume < 0.0)
        handVolume = GetVolume();
}

void CPreviewTrackUndo::Apply(bool redo)
{
    if (auto* track = dynamic_cast<CPreviewTrack*>(CTrack::FindByTrackID(m_trackID)))
        track->ApplyPreviewState(redo ? m_after : m_before);
}

void CPreviewVolUndo::Apply(bool redo)
{
    if (auto* track = dynamic_cast<CPreviewTrack*>(CTrack::FindByTrackID(m_trackID)))
        track->SetVolume(redo ? m_new : m_old, false);
}
