// MIDI clip operations over the selected MIDI clips: double, transpose and
// velocity, optionally only on the notes that start inside the selected time
// range (a range holding no notes of a clip widens to the whole clip). Note
// changes are recorded per note id, so undo and redo restore them exactly.
#include "ProjectEditor.h"

#include "CMIDIClip.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "tonehub/midi/CMidiSound.h"
#include "tonehub/midi/MidiNote.h"
#include "utilities/CMyArrayList.h"
#include "utilities/CRefObject.h"
#include "utilities/CUndoAtom.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace
{
// The notes of a clip as they were and became, by note id.
class CMidiNotesUndo : public CUndoAtom
{
public:
    struct Change
    {
        TMidiSndNoteData before;
        TMidiSndNoteData after;
    };
    CMidiNotesUndo(CMIDIClip* midi, std::vector<Change> noteChanges) : clip(midi), changes(std::move(noteChanges))
    {
        clip->IncrementRefCount();
    }
    CMidiNotesUndo(const CMidiNotesUndo& other) : CUndoAtom(other), clip(other.clip), changes(other.changes)
    {
        clip->IncrementRefCount();
    }
    ~CMidiNotesUndo() override { DeleteMyObject(clip); }
    CUndoAtom* Clone() override { return new CMidiNotesUndo(*this); }
    void Apply(bool redo) override
    {
        CMidiSound* sound = clip->GetSound();
        if (sound == nullptr)
            return;
        sound->Lock();
        for (const Change& c : changes)
            if (MidiNote* note = sound->GetNoteByID(c.before.id))
                note->SetNoteData(redo ? c.after : c.before);
        sound->Unlock();
        clip->Repaint();
    }

private:
    CMIDIClip* clip;
    std::vector<Change> changes;
};

CMIDIClip* MidiOf(CClip* clip)
{
    return clip != nullptr && clip->GetKind() == kClipMIDI ? dynamic_cast<CMIDIClip*>(clip) : nullptr;
}
} // namespace

std::pair<double, double> CProjectEditor::NoteRangeOf(const CClip* clip, bool useRange) const
{
    const std::pair<double, double> whole{0.0, static_cast<double>(INT_MAX)};
    if (!useRange || !m_bRangeActive)
        return whole;
    const double lo = std::min(m_rangeStart, m_rangeEnd);
    const double hi = std::max(m_rangeStart, m_rangeEnd);
    double start = 0.0;
    double end = 0.0;
    if (clip->GetObeyTempoMap())
    {
        start = RealTime(lo);
        end = RealTime(hi);
    }
    else
    {
        start = clip->GetStartTime(false) + (lo - clip->GetTempoAdjustedStart());
        end = start + (hi - lo);
    }
    const double S = std::trunc(clip->GetStartTime(false));
    const double length = clip->GetLength();
    return {start > S ? start - S : 0.0, end < S + length ? end - S : static_cast<double>(INT_MAX)};
}

int CProjectEditor::ApplyToSelectedMidiNotes(const char* undoKey, bool onlyInRange,
                                             const std::function<bool(TMidiSndNoteData&)>& change)
{
    int changedNotes = 0;
    bool opened = false;
    for (CClip* clip : std::vector<CClip*>(m_selectedClips))
    {
        CMIDIClip* midi = MidiOf(clip);
        CMidiSound* sound = midi != nullptr ? midi->GetSound() : nullptr;
        if (sound == nullptr)
            continue;
        const auto [from, to] = NoteRangeOf(midi, onlyInRange);
        std::vector<MidiNote*> notes;
        sound->Lock();
        CMyArrayList found;
        if (from > 0.0 || to < static_cast<double>(INT_MAX))
            sound->GetNotes(from, to, found, true);
        if (found.NumNodes() == 0)
            sound->GetNotes(0.0, 1e300, found, true);
        for (int i = 0; i < found.NumNodes(); ++i)
            notes.push_back(static_cast<MidiNote*>(found.Index(i)));
        std::vector<CMidiNotesUndo::Change> changes;
        for (MidiNote* note : notes)
        {
            TMidiSndNoteData data = note->GetNoteData();
            const TMidiSndNoteData before = data;
            if (change(data))
            {
                note->SetNoteData(data);
                changes.push_back({before, note->GetNoteData()});
            }
        }
        sound->Unlock();
        if (changes.empty())
            continue;
        if (!opened)
            opened = NewUndoSet(m_undo, undoKey) || true;
        changedNotes += static_cast<int>(changes.size());
        m_undo.AddUndoNode(new CMidiNotesUndo(midi, std::move(changes)));
        midi->Repaint();
    }
    return changedNotes;
}

int CProjectEditor::TransposeMIDIClips(int mode, int amount, bool onlyInRange)
{
    LogFmtA("CProject::TransposeMIDIClips() - Enter");
    const int semitones = mode == 0 ? amount * 12 : amount;
    const int changed = semitones == 0 ? 0
                                       : ApplyToSelectedMidiNotes("UNDO_TransposeClips", onlyInRange,
                                                                  [semitones](TMidiSndNoteData& note) {
                                                                      const int value =
                                                                          std::clamp(note.noteValue + semitones, 0, 127);
                                                                      const bool moved = value != note.noteValue;
                                                                      note.noteValue = value;
                                                                      return moved;
                                                                  });
    LogFmtA("CProject::TransposeMIDIClips() EXIT");
    return changed;
}

int CProjectEditor::VelocityMIDIClips(int mode, int changeKind, int amount, int value, bool onlyInRange)
{
    LogFmtA("CProject::VelocityMIDIClips() - Enter");
    const int changed =
        ApplyToSelectedMidiNotes("UNDO_EditClipVelocities", onlyInRange, [=](TMidiSndNoteData& note) {
            int v = note.velocity;
            if (mode == 1)
                v = value;
            else if (changeKind == 0)
                v = v * amount / 100;
            else
                v = v + amount;
            v = std::clamp(v, 1, 127);
            const bool differs = v != note.velocity;
            note.velocity = v;
            return differs;
        });
    LogFmtA("CProject::VelocityMIDIClips() EXIT");
    return changed;
}

void CProjectEditor::DoubleMIDIClips()
{
    LogFmtA("CProject::DoubleMIDIClips() - Enter");
    NewUndoSet(m_undo, "UNDO_DoubleClips");
    for (CClip* clip : std::vector<CClip*>(m_selectedClips))
        if (CMIDIClip* midi = MidiOf(clip))
        {
            midi->SaveUndoState();
            midi->Double();
            midi->AddUndo(false, nullptr, true);
        }
    LogFmtA("CProject::DoubleMIDIClips() EXIT");
}
