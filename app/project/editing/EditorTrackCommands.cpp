// Commands over the selected tracks: one undo set, a record of the track
// selection, one operation per track; mute and solo reach the tracks' groups
// (and, with Ctrl, clear the other tracks first); deleting the selection
// never leaves the project without a track.
#include "ProjectEditor.h"

#include "CClip.h"
#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <string>

namespace
{
// A frozen undo set named by a key's text for the command's whole run.
struct FrozenSet
{
    FrozenSet(CUndoMgr& undo, const char* key) : freezer(&undo, Text(key).c_str()) {}
    static std::string Text(const char* key)
    {
        char text[512] = {};
        MyLoadString(key, text, sizeof text);
        return text;
    }
    CUndoSetFreezer freezer;
};
} // namespace

std::vector<CTrack*> CProjectEditor::GroupMembers(std::uint64_t groupID) const
{
    std::vector<CTrack*> members;
    if (groupID == 0)
        return members;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        if (CTrack* t = m_list.GetTrack(i); t->GetGroupID() == groupID)
            members.push_back(t);
    return members;
}

void CProjectEditor::SetTracksState(bool on, std::uint64_t groupID, bool ctrlApplies, bool solo)
{
    NewUndoSet(m_undo, solo ? (on ? "UNDO_SoloTrack" : "UNDO_UnsoloTrack") : (on ? "UNDO_MuteTrack" : "UNDO_UnmuteTrack"));
    AddSelectionUndo();
    auto state = [solo](CTrack* t) { return solo ? t->IsSolo() : t->IsMute(); };
    auto toggle = [solo](CTrack* t) {
        if (auto* audio = dynamic_cast<CPCMAudTrack*>(t))
        {
            if (solo)
                audio->ToggleSolo(true);
            else
                audio->ToggleMute(true);
        }
        else if (solo)
            t->ToggleSolo();
        else
            t->ToggleMute();
    };
    if (ctrlApplies && m_hooks.isCtrlDown && m_hooks.isCtrlDown())
        for (int i = 0; i < m_list.GetTrackCount(); ++i)
            if (CTrack* t = m_list.GetTrack(i); !t->IsSelected() && state(t))
                toggle(t);

    std::vector<CTrack*> set = GroupMembers(groupID);
    auto addOnce = [&set](CTrack* t) {
        if (std::find(set.begin(), set.end(), t) == set.end())
            set.push_back(t);
    };
    for (std::uint32_t id : m_selectedTrackIDs)
    {
        CTrack* t = FindTrackByID(id);
        if (t == nullptr || std::find(set.begin(), set.end(), t) != set.end())
            continue;
        for (CTrack* member : GroupMembers(t->GetGroupID()))
            addOnce(member);
        addOnce(t);
    }
    for (CTrack* t : set)
        if (state(t) != on)
            toggle(t);
}

void CProjectEditor::SetTracksMuted(bool mute, std::uint64_t groupID, bool ctrlApplies)
{
    SetTracksState(mute, groupID, ctrlApplies, false);
}

void CProjectEditor::SetTracksSoloed(bool solo, std::uint64_t groupID, bool ctrlApplies)
{
    SetTracksState(solo, groupID, ctrlApplies, true);
}

void CProjectEditor::SetSelectedTracksAndGroups(const char* undoKey, const std::function<void(CTrack*)>& set)
{
    FrozenSet frozen(m_undo, undoKey);
    AddSelectionUndo();
    std::vector<CTrack*> done;
    for (std::uint32_t id : m_selectedTrackIDs)
        if (CTrack* t = FindTrackByID(id))
        {
            set(t);
            done.push_back(t);
        }
    for (std::size_t i = 0, n = done.size(); i < n; ++i)
        for (CTrack* member : GroupMembers(done[i]->GetGroupID()))
            if (std::find(done.begin(), done.end(), member) == done.end())
            {
                set(member);
                done.push_back(member);
            }
}

void CProjectEditor::SetSelectedTracksVolume(double volume)
{
    SetSelectedTracksAndGroups("UNDO_EditTrackVol", [volume](CTrack* t) { t->SetVolume(volume, true); });
}

void CProjectEditor::SetSelectedTracksPan(double pan)
{
    SetSelectedTracksAndGroups("UNDO_EditTrackPan", [pan](CTrack* t) { t->SetPan(pan, true); });
}

void CProjectEditor::SetSelectedTracksName(const char* name)
{
    FrozenSet set(m_undo, "UNDO_TrackName");
    AddSelectionUndo();
    for (std::uint32_t id : m_selectedTrackIDs)
        if (CTrack* t = FindTrackByID(id); t != nullptr && std::string(t->GetName()) != name)
            t->SetName(name, true);
}

void CProjectEditor::SetSelectedTracksColour(std::uint32_t argb)
{
    NewUndoSet(m_undo, "UNDO_TrackColor");
    AddSelectionUndo();
    for (std::uint32_t id : m_selectedTrackIDs)
        if (CTrack* t = FindTrackByID(id); t != nullptr && t->GetColour().getARGB() != argb)
            t->SetColour(juce::Colour(argb), true);
}

void CProjectEditor::SetSelectedTracksArmed(bool arm)
{
    FrozenSet set(m_undo, arm ? "UNDO_ArmTrack" : "UNDO_DisarmTrack");
    AddSelectionUndo();
    for (std::uint32_t id : m_selectedTrackIDs)
        if (CTrack* t = FindTrackByID(id); t != nullptr && t->IsArmed() != arm)
        {
            t->SnapshotState();
            t->ToggleRecordArm();
            t->AddStateUndo(false, nullptr, 0);
        }
}

bool CProjectEditor::DeleteSelectedTracks()
{
    for (std::uint32_t id : m_selectedTrackIDs)
    {
        CTrack* t = FindTrackByID(id);
        if (t != nullptr && t->CanHaveChildren() && SubtreeSize(t) > 0)
        {
            if (m_hooks.ask &&
                m_hooks.ask("ChildTracks_Delete_Body", "ChildTracks_Delete_Title", kEditYesNo) != kEditAnswerYes)
                return false;
            break;
        }
    }
    FrozenSet set(m_undo, "UNDO_DeleteTrack");
    const std::vector<std::uint32_t> ids = m_selectedTrackIDs;
    AddSelectionUndo();
    for (std::uint32_t id : ids)
        if (CTrack* t = FindTrackByID(id); t != nullptr && t->IsSelected())
            t->SetSelected(false);
    m_selectedTrackIDs.clear();
    ++m_nTrackSelectionChanges;

    bool any = false;
    int lastIndex = -1;
    const bool recording = m_hooks.isRecording && m_hooks.isRecording();
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
        CTrack* t = FindTrackByID(ids[i]);
        if (t == nullptr || t->GetKind() == kTrackMaster)
            continue;
        const int index = m_list.IndexOfTrack(t);
        if (index < 0)
            continue;
        // A track that records is never forced out.
        const bool force = i + 1 == ids.size() && !recording;
        if (DeleteTrack(index, true, force))
        {
            any = true;
            lastIndex = index;
        }
    }
    if (m_list.GetTrackCount() == 0)
        AddAudioTrack(-1, true);
    DeselectClips();
    m_bRangeActive = false;
    const int count = m_list.GetTrackCount();
    if (count > 0)
        SelectTrack(std::clamp(lastIndex, 0, count - 1), true, -1, true, false);
    AddSelectionUndo(true);
    return any;
}

bool CProjectEditor::FreezeOrThawSelectedTrack()
{
    LogFmtA("CProject::FreezeOrThawSelectedTrack() lastSelectedTrack:%d  & numSelectedTracks=%d",
            static_cast<int>(m_nCurrentTrackID), static_cast<int>(m_selectedTrackIDs.size()));
    if (m_hooks.isRecording && m_hooks.isRecording())
    {
        LogFmtA("recording still - so we are done FreezeOrThawSelectedTrack() ");
        return false;
    }
    if (m_hooks.isPlaying && m_hooks.isPlaying() && m_hooks.stopPlayback)
        m_hooks.stopPlayback();
    CTrack* current = GetCurrentTrack();
    const bool freeze = current == nullptr || !current->IsFrozen();
    FrozenSet set(m_undo, freeze ? "UNDO_FreezeTrack" : "UNDO_ThawTrack");
    AddSelectionUndo();
    bool result = true;
    for (std::uint32_t id : std::vector<std::uint32_t>(m_selectedTrackIDs))
    {
        CTrack* t = FindTrackByID(id);
        if (t == nullptr || t->IsFrozen() == freeze)
            continue;
        if (freeze)
        {
            if (t->GetClipCount() == 0)
                continue;
            for (CClip* clip : ClipsOfTrack(t))
                DeselectClip(clip);
            result = t->Chill(true);
            if (!result)
                LogFmtA("Failed to Freeze track %s!", t->GetName());
        }
        else
        {
            result = t->ThawOut(true, false);
            if (!result)
                LogFmtA("Failed to Thaw out track %s!", t->GetName());
        }
    }
    LogFmtA("CProject::FreezeOrThawSelectedTrack() EXIT");
    return result;
}
