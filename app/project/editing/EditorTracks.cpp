// Tracks of the project: adding a track of a kind at its place, the master
// track at index 0, inserting into the anchor's folder, deleting, moving,
// look-ups, scrolling and mending duplicate ids after a load.
#include "ProjectEditor.h"

#include "EditUndo.h"

#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "TrackServices.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CRefObject.h"
#include "utilities/CUndoMgr.h"
#include "utilities/CUndoSetFreezer.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <set>

namespace
{
const char* KindLogName(int kind)
{
    switch (kind)
    {
    case kTrackAudio:
        return "AddAudioTrack";
    case kTrackMIDI:
        return "AddMIDITrack";
    case kTrackVideo:
        return "AddVideoTrack";
    case kTrackSubmix:
        return "AddSubMixTrack";
    case kTrackSend:
        return "AddFXSendTrack";
    case kTrackOutput:
        return "AddOutputBusTrack";
    default:
        return "AddTrack";
    }
}

// Kinds that a submix may take in (audio, MIDI, instrument output, title text).
bool IsRoutableIntoSubmix(const CTrack* track)
{
    const int kind = track->GetKind();
    return kind == kTrackAudio || kind == kTrackMIDI || kind == kTrackInstrumentOutput || kind == kTrackText;
}
} // namespace

CProjectEditor::CProjectEditor(IEditTrackList& list, CUndoMgr& undo, IEditTrackFactory* factory, TempoMap* tempo)
    : m_list(list), m_undo(undo), m_factory(factory), m_tempo(tempo)
{
}

CProjectEditor::~CProjectEditor()
{
    DeselectClips();
}

CTrack* CProjectEditor::AddTrackOfKind(int kind, int index, bool withUndo)
{
    if (kind == kTrackVideo)
        return AddVideoTrack(index, withUndo);
    if (IsMasterTrackShown() && index == 0)
        index = 1;
    LogFmtA("CProject::%s() trackix:%d", KindLogName(kind), index);
    CTrack* track = m_factory != nullptr ? m_factory->CreateTrack(kind) : nullptr;
    if (track != nullptr)
    {
        // A MIDI track inserts at an index equal to the count (which appends).
        const int count = m_list.GetTrackCount();
        const bool append = index < 0 || (kind == kTrackMIDI ? index > count : index >= count);
        PlaceNewTrack(track, append ? count : index, withUndo);
    }
    LogFmtA("CProject::%s() EXIT", KindLogName(kind));
    return track;
}

CTrack* CProjectEditor::AddVideoTrack(int index, bool withUndo)
{
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        if (m_list.GetTrack(i)->GetKind() == kTrackVideo)
            return nullptr; // one video track per project
    if (IsMasterTrackShown() && index == 0)
        index = 1;
    LogFmtA("CProject::AddVideoTrack() trackix:%d", index);
    CTrack* track = m_factory != nullptr ? m_factory->CreateTrack(kTrackVideo) : nullptr;
    if (track != nullptr)
    {
        const int count = m_list.GetTrackCount();
        PlaceNewTrack(track, index < 0 || index > count ? count : index, withUndo);
    }
    LogFmtA("CProject::AddVideoTrack() EXIT");
    return track;
}

CTrack* CProjectEditor::PlaceNewTrack(CTrack* track, int index, bool withUndo)
{
    if (!m_list.InsertTrack(track, index))
    {
        DeleteMyObject(track);
        return nullptr;
    }
    const int at = m_list.IndexOfTrack(track);
    if (withUndo)
    {
        AddSelectionUndo();
        m_undo.AddUndoNode(new CTrackPlaceUndo(m_list, track, at, nullptr, true));
    }
    ScrollTrackIntoView(track);
    SelectTrack(at, true, -1, true, false);
    if (withUndo)
        AddSelectionUndo(true);
    return track;
}

CTrack* CProjectEditor::InsertTrackOfKind(int index, int kind)
{
    const char* key = nullptr;
    switch (kind)
    {
    case kTrackAudio:
        key = "UNDO_InsertAudioTrack";
        break;
    case kTrackMIDI:
        key = "UNDO_InsertMIDITrack";
        break;
    case kTrackVideo:
        key = "UNDO_InsertVideoTrack";
        index = 0;
        break;
    case kTrackSubmix:
        key = "UNDO_InsertSubmixTrack";
        break;
    case kTrackSend:
        key = "UNDO_InsertSendTrack";
        break;
    case kTrackOutput:
        key = "UNDO_AddOutputBusTrack";
        break;
    default:
        return nullptr;
    }
    CTrack* anchor = m_selectedTrackIDs.empty() ? nullptr : FindTrackByID(m_selectedTrackIDs.front());
    const std::vector<std::uint32_t> selectedBefore = m_selectedTrackIDs;
    NewUndoSet(m_undo, key);
    CTrack* track = AddTrackOfKind(kind, index, true);
    if (track == nullptr)
        return nullptr;
    if (anchor != nullptr && anchor != track)
        AdoptIntoFolder(track, anchor);
    const int at = m_list.IndexOfTrack(track);
    SelectTrack(at, true, -1, true, false);
    ScrollTrackIntoView(track);
    AddSelectionUndo(true);

    if (kind == kTrackSubmix && selectedBefore.size() > 1)
    {
        std::vector<CTrack*> routed;
        for (std::uint32_t id : selectedBefore)
            if (CTrack* t = FindTrackByID(id); t != nullptr && t != track && IsRoutableIntoSubmix(t))
                routed.push_back(t);
        std::sort(routed.begin(), routed.end(),
                  [this](CTrack* a, CTrack* b) { return m_list.IndexOfTrack(a) < m_list.IndexOfTrack(b); });
        for (CTrack* child : routed)
        {
            // The child moves to the end of the submix's subtree, then joins it.
            const int from = m_list.IndexOfTrack(child);
            CTrack* oldParent = m_list.GetParentTrack(child);
            CTrack* taken = m_list.RemoveTrack(from);
            if (taken == nullptr)
                continue;
            m_undo.AddUndoNode(new CTrackPlaceUndo(m_list, taken, from, oldParent, false, true));
            const int to = m_list.IndexOfTrack(track) + SubtreeSize(track) + 1;
            m_list.InsertTrack(taken, to);
            DeleteMyObject(taken); // the list holds it again
            m_undo.AddUndoNode(new CTrackPlaceUndo(m_list, taken, m_list.IndexOfTrack(taken), track, true, true));
            if (!track->AddChildTrack(taken, -1, true))
                continue;
            m_list.SetParentTrack(taken, track);
        }
    }
    return track;
}

bool CProjectEditor::CanTakeChild(CTrack* folder, CTrack* child) const
{
    return folder != nullptr && child != nullptr && folder != child && folder->CanAdoptChild(child);
}

int CProjectEditor::SubtreeSize(CTrack* track) const
{
    int size = 0;
    const int at = m_list.IndexOfTrack(track);
    for (int i = at + 1; i < m_list.GetTrackCount(); ++i)
    {
        CTrack* candidate = m_list.GetTrack(i);
        bool inside = false;
        for (CTrack* p = m_list.GetParentTrack(candidate); p != nullptr; p = m_list.GetParentTrack(p))
            if (p == track)
            {
                inside = true;
                break;
            }
        if (!inside)
            break;
        ++size;
    }
    return size;
}

void CProjectEditor::AdoptIntoFolder(CTrack* track, CTrack* anchor)
{
    CTrack* folder = nullptr;
    int to = -1;
    if (CanTakeChild(anchor, track))
    {
        folder = anchor;
        to = m_list.IndexOfTrack(anchor) + SubtreeSize(anchor) + 1; // its last child
    }
    else if (CTrack* parent = m_list.GetParentTrack(anchor); CanTakeChild(parent, track))
    {
        folder = parent;
        to = m_list.IndexOfTrack(anchor); // at the anchor's place among its siblings
    }
    if (folder == nullptr)
        return;
    const int from = m_list.IndexOfTrack(track);
    CTrack* taken = m_list.RemoveTrack(from);
    if (taken == nullptr)
        return;
    m_undo.AddUndoNode(new CTrackPlaceUndo(m_list, taken, from, nullptr, false, true));
    if (from < to)
        --to;
    m_list.InsertTrack(taken, to);
    DeleteMyObject(taken); // the list holds it again
    m_undo.AddUndoNode(new CTrackPlaceUndo(m_list, taken, m_list.IndexOfTrack(taken), folder, true, true));
    if (folder->AddChildTrack(taken, -1, true))
        m_list.SetParentTrack(taken, folder);
}

bool CProjectEditor::IsMasterTrackShown() const
{
    return m_list.GetMasterTrack() != nullptr && m_list.IsMasterShown();
}

CTrack* CProjectEditor::ShowMasterTrack(bool show)
{
    LogFmtA("CProject::ShowMasterTrack() bShow:%d", show ? 1 : 0);
    CTrack* master = m_list.GetMasterTrack();
    CTrack* result = nullptr;
    if (master != nullptr && show)
    {
        if (!m_list.IsMasterShown())
        {
            m_list.SetMasterShown(true);
            ScrollTrackIntoView(master);
            if (!m_bLoading)
                SelectTrack(0, true, -1, true, false);
        }
        result = master;
    }
    else if (master != nullptr && m_list.IsMasterShown())
    {
        const bool wasSelected = master->IsSelected();
        if (wasSelected)
            DeselectTrack(0);
        m_list.SetMasterShown(false);
        if (wasSelected && !m_bLoading)
            SelectTrack(0, true, -1, true, false);
    }
    LogFmtA("CProject::ShowMasterTrack() EXIT");
    return result;
}

bool CProjectEditor::DeleteTrack(int index, bool withUndo, bool force)
{
    bool result = false;
    if (index >= 0)
    {
        CTrack* track = m_list.GetTrack(index);
        if (track == nullptr)
        {
            LogFmtA("CProject::DeleteTrack() - Track %d was not in track list - exiting!!!", index);
            return false;
        }
        LogFmtA("CProject::DeleteTrack() trackix:%d (%s)", index, track->GetName());
        if (!force && (track->GetKind() == kTrackMaster || track->HasRecordingClip()))
            return false;
        if (track->IsFrozen() && !m_bLoading)
            track->ThawOut(withUndo, false);
        if (track->GetKind() == kTrackMIDI)
        {
            // No track keeps the deleted MIDI track as its MIDI input.
            for (int i = 0; i < m_list.GetTrackCount(); ++i)
            {
                auto* other = dynamic_cast<CPCMAudTrack*>(m_list.GetTrack(i));
                if (other != nullptr && other != track && other->GetKind() != kTrackVideo &&
                    other->midiInputTrack == track)
                    other->SetMIDIInput(nullptr, withUndo);
            }
        }
        CTrack* parent = m_list.GetParentTrack(track);
        // Children go with their folder, deepest last.
        std::vector<CTrack*> subtree{track};
        for (int i = 1; i <= SubtreeSize(track); ++i)
            subtree.push_back(m_list.GetTrack(index + i));
        for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        {
            CTrack* t = *it;
            const int at = m_list.IndexOfTrack(t);
            CTrack* folder = m_list.GetParentTrack(t);
            std::erase(m_selectedTrackIDs, t->GetTrackID());
            if (m_nCurrentTrackID == t->GetTrackID())
                m_nCurrentTrackID = 0;
            if (t->IsSelected())
                t->SetSelected(false);
            t->OnDelete(withUndo);
            CTrack* taken = m_list.RemoveTrack(at);
            if (taken == nullptr)
                continue;
            if (withUndo)
                m_undo.AddUndoNode(new CTrackPlaceUndo(m_list, taken, at, t == track ? parent : folder, false));
            DeleteMyObject(taken);
            result = true;
        }
    }
    if (m_caret.trackIndex == index && index >= 0)
        ResetCaretTrack(index);
    LogFmtA("CProject::DeleteTrack() EXIT");
    return result;
}

void CProjectEditor::ResetCaretTrack(int deletedIndex)
{
    const int count = m_list.GetTrackCount();
    m_caret.trackIndex = count == 0 ? -1 : std::min(deletedIndex, count - 1);
    m_caret.takeLane = 0;
}

bool CProjectEditor::MoveCurrentTrack(int offset)
{
    NewUndoSet(m_undo, "UNDO_MoveTrack");
    const int index = GetCurrentTrackIndex();
    CTrack* track = m_list.GetTrack(index);
    if (track == nullptr)
        return false;
    // Among its siblings: the sibling offset places away.
    CTrack* parent = m_list.GetParentTrack(track);
    std::vector<CTrack*> siblings;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        if (CTrack* t = m_list.GetTrack(i); m_list.GetParentTrack(t) == parent && t->GetKind() != kTrackMaster)
            siblings.push_back(t);
    const auto self = std::find(siblings.begin(), siblings.end(), track);
    const int position = static_cast<int>(self - siblings.begin());
    const int target = position + offset;
    if (offset == 0 || target < 0 || target >= static_cast<int>(siblings.size()))
        return false;
    CTrack* neighbour = siblings[static_cast<std::size_t>(target)];
    // The whole subtree moves, keeping its order.
    const int size = SubtreeSize(track) + 1;
    std::vector<CTrack*> block;
    for (int i = 0; i < size; ++i)
        block.push_back(m_list.GetTrack(index + i));
    std::vector<CTrack*> parents;
    for (CTrack* t : block)
        parents.push_back(m_list.GetParentTrack(t));
    for (int i = size - 1; i >= 0; --i)
    {
        CTrack* taken = m_list.RemoveTrack(index + i);
        m_undo.AddUndoNode(new CTrackPlaceUndo(m_list, taken, index + i, parents[static_cast<std::size_t>(i)], false, true));
        block[static_cast<std::size_t>(i)] = taken;
    }
    int to = m_list.IndexOfTrack(neighbour);
    if (offset > 0)
        to += SubtreeSize(neighbour) + 1;
    for (int i = 0; i < size; ++i)
    {
        m_list.InsertTrack(block[static_cast<std::size_t>(i)], to + i);
        DeleteMyObject(block[static_cast<std::size_t>(i)]); // the list holds it again
        m_list.SetParentTrack(block[static_cast<std::size_t>(i)], parents[static_cast<std::size_t>(i)]);
        m_undo.AddUndoNode(
            new CTrackPlaceUndo(m_list, block[static_cast<std::size_t>(i)], to + i, parents[static_cast<std::size_t>(i)], true, true));
    }
    return true;
}

bool CProjectEditor::DuplicateSelectedTrack()
{
    LogFmtA("CProject::DuplicateSelectedTrack() numTracksSelected = %d", static_cast<int>(m_selectedTrackIDs.size()));
    if (m_hooks.isRecording && m_hooks.isRecording())
        return false;
    std::vector<std::uint32_t> ids = m_selectedTrackIDs;
    std::sort(ids.begin(), ids.end());
    std::vector<CTrack*> collected;
    auto isAncestor = [this](CTrack* folder, CTrack* t) {
        for (CTrack* p = m_list.GetParentTrack(t); p != nullptr; p = m_list.GetParentTrack(p))
            if (p == folder)
                return true;
        return false;
    };
    bool folderWithChildren = false;
    for (std::uint32_t id : ids)
    {
        CTrack* t = FindTrackByID(id);
        if (t == nullptr)
            continue;
        const int kind = t->GetKind();
        if (kind == kTrackVideo || kind == kTrackInstrumentOutput || kind == kTrackMaster || kind == kTrackText)
            continue;
        if (std::any_of(collected.begin(), collected.end(), [&](CTrack* c) { return isAncestor(c, t); }))
            continue;
        std::erase_if(collected, [&](CTrack* c) { return isAncestor(t, c); });
        collected.push_back(t);
    }
    for (CTrack* t : collected)
        folderWithChildren = folderWithChildren || (t->GetKind() == kTrackSubmix && SubtreeSize(t) > 0);
    bool withChildren = true;
    if (folderWithChildren && m_hooks.ask)
    {
        const int answer = m_hooks.ask("ChildTracks_Dup_Body", "ChildTracks_Dup_Title", kEditYesNoCancel);
        if (answer == kEditAnswerCancel)
            return false;
        withChildren = answer == kEditAnswerYes;
    }
    char name[512] = {};
    MyLoadString("UNDO_DupeTrack", name, sizeof name);
    CUndoSetFreezer freezer(&m_undo, name);
    AddSelectionUndo();
    std::vector<CTrack*> copies;
    for (CTrack* source : collected)
    {
        const int at = m_list.IndexOfTrack(source);
        const int size = withChildren ? SubtreeSize(source) : 0;
        CTrack* copy = source->Clone();
        if (copy == nullptr || !m_list.InsertTrack(copy, at + SubtreeSize(source) + 1))
        {
            LogFmtA("Failed to duplicate track %X '%s'", source->GetTrackID(), source->GetName());
            DeleteMyObject(copy);
            continue;
        }
        CTrack* parent = m_list.GetParentTrack(source);
        if (parent != nullptr && parent->AddChildTrack(copy, -1, true))
            m_list.SetParentTrack(copy, parent);
        m_undo.AddUndoNode(new CTrackPlaceUndo(m_list, copy, m_list.IndexOfTrack(copy), parent, true));
        for (int i = 0; i < size; ++i)
        {
            CTrack* child = m_list.GetTrack(at + 1 + i);
            CTrack* childCopy = child != nullptr ? child->Clone() : nullptr;
            const int to = m_list.IndexOfTrack(copy) + SubtreeSize(copy) + 1;
            if (childCopy == nullptr || !m_list.InsertTrack(childCopy, to))
            {
                DeleteMyObject(childCopy);
                continue;
            }
            if (copy->AddChildTrack(childCopy, -1, true))
                m_list.SetParentTrack(childCopy, copy);
            m_undo.AddUndoNode(new CTrackPlaceUndo(m_list, childCopy, to, copy, true));
        }
        UpdateAutoCrossfades(copy, 0.0, 1e300, nullptr, false, false);
        copies.push_back(copy);
    }
    if (!copies.empty())
    {
        DeselectClips();
        std::sort(copies.begin(), copies.end(),
                  [](const CTrack* a, const CTrack* b) { return a->GetTrackID() < b->GetTrackID(); });
        for (std::size_t i = 0; i < copies.size(); ++i)
            SelectTrack(m_list.IndexOfTrack(copies[i]), i == 0, -1, i == 0, false);
        ScrollTrackIntoView(copies.front());
        AddSelectionUndo(true);
    }
    LogFmtA("CProject::DuplicateSelectedTrack() EXIT");
    return !copies.empty();
}

CTrack* CProjectEditor::GetTrack(int index) const
{
    return index < 0 ? nullptr : m_list.GetTrack(index);
}

CTrack* CProjectEditor::FindTrackByID(std::uint32_t id) const
{
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        if (CTrack* t = m_list.GetTrack(i); t->GetTrackID() == id)
            return t;
    if (CTrack* master = m_list.GetMasterTrack(); master != nullptr && master->GetTrackID() == id)
        return master;
    return nullptr;
}

std::uint32_t CProjectEditor::GetTrackIDAtIndex(int index) const
{
    CTrack* t = GetTrack(index);
    return t != nullptr ? t->GetTrackID() : 0;
}

int CProjectEditor::GetTrackIndexByID(std::uint32_t id) const
{
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
        if (m_list.GetTrack(i)->GetTrackID() == id)
            return i;
    return -1;
}

int CProjectEditor::GetCurrentTrackIndex() const
{
    return m_nCurrentTrackID == 0 ? -1 : GetTrackIndexByID(m_nCurrentTrackID);
}

CTrack* CProjectEditor::GetCurrentTrack()
{
    if (CTrack* t = FindTrackByID(m_nCurrentTrackID); t != nullptr && m_nCurrentTrackID != 0)
        return t;
    CTrack* first = m_list.GetTrack(0);
    if (first != nullptr)
        m_nCurrentTrackID = first->GetTrackID();
    return first;
}

bool CProjectEditor::MakeTrackIDsUnique()
{
    std::set<std::uint32_t> seen;
    bool changed = false;
    for (int i = 0; i < m_list.GetTrackCount(); ++i)
    {
        CTrack* t = m_list.GetTrack(i);
        while (seen.count(t->trackID) != 0)
        {
            const std::uint32_t next = CTrack::PeekNextTrackID();
            CTrack::RaiseTrackIDCounter(next);
            t->trackID = next;
            changed = true;
        }
        seen.insert(t->trackID);
    }
    if (changed)
    {
        for (int i = 0; i < m_list.GetTrackCount(); ++i)
            if (m_list.GetTrack(i)->IsSelected())
                m_list.GetTrack(i)->SetSelected(false);
        m_selectedTrackIDs.clear();
        m_nCurrentTrackID = 0;
        SelectTrack(0, true, -1, true, false);
    }
    return !changed;
}

void CProjectEditor::ScrollTrackIntoView(const CTrack* track)
{
    const int index = m_list.IndexOfTrack(track);
    if (index < 0 || m_nViewportHeight <= 0)
        return;
    const int bandTop = m_nVerticalScroll;
    const int bandBottom = m_nVerticalScroll + m_nViewportHeight - 18;
    const int top = m_list.GetTrackTop(index);
    const int bottom = top + m_list.GetTrackHeight(index);
    if (top >= bandTop && bottom <= bandBottom)
        return;
    if (bottom > bandBottom && top > bandTop && bottom - top <= bandBottom - bandTop)
        m_nVerticalScroll += bottom - bandBottom;
    else if (bottom <= bandTop)
        m_nVerticalScroll = top;
}

void CProjectEditor::RevealTime(double time)
{
    const double column = time / ZoomMsPerPixel(m_nZoomLevel);
    if (column <= m_nHorizontalScroll || column >= m_nHorizontalScroll + m_nViewportWidth)
        m_nHorizontalScroll = std::max(0, static_cast<int>(column) - m_nViewportWidth / 2);
}

double CProjectEditor::RealTime(double musical) const
{
    return m_tempo != nullptr ? m_tempo->GetRealTime(musical) : musical;
}

double CProjectEditor::MusicalTime(double real) const
{
    return m_tempo != nullptr ? m_tempo->GetTempoAdjustedTime(real) : real;
}
