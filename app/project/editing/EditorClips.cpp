// Adding and removing clips: an empty one-measure MIDI clip at the caret,
// removing a clip with its crossfades redone, the caret after an insert, and
// adopting a first clip's tempo.
#include "ProjectEditor.h"

#include "CAudioClip.h"
#include "CClip.h"
#include "CMIDIClip.h"
#include "CTrack.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CRefObject.h"
#include "utilities/CUndoMgr.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
// A track name made a valid file name of at most 32 characters.
std::string ClipNameFromTrack(const char* trackName)
{
    std::string out;
    for (const char* c = trackName; *c != '\0' && out.size() < 32; ++c)
    {
        const unsigned char ch = static_cast<unsigned char>(*c);
        out.push_back(ch < 32 || std::strchr("\\/:*?\"<>|", ch) != nullptr ? '_' : static_cast<char>(ch));
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    return out;
}
} // namespace

double CProjectEditor::MeasureLengthAt(double musicalTime) const
{
    if (m_tempo == nullptr)
        return 2000.0; // one 4/4 measure at 120 BPM
    const double real = m_tempo->GetRealTime(musicalTime);
    int measure = 0;
    int beat = 0;
    double fraction = 0.0;
    int numerator = 4;
    int denominator = 4;
    m_tempo->GetMeasureAndBeat(real, &measure, &beat, &fraction, &numerator, &denominator);
    const double here = m_tempo->GetTimeAtMeasureAndBeat(measure, beat, 0.0, &numerator, &denominator);
    const double next = m_tempo->GetTimeAtMeasureAndBeat(measure + 1, beat, 0.0, &numerator, &denominator);
    return m_tempo->GetTempoAdjustedTime(next) - m_tempo->GetTempoAdjustedTime(here);
}

CMIDIClip* CProjectEditor::InsertNewMIDIClip()
{
    NewUndoSet(m_undo, "UNDO_InsertMIDIClip");
    AddClipSelectionUndo(false);
    CTrack* target = m_list.GetTrack(m_caret.trackIndex);
    if (target == nullptr || target->GetKind() != kTrackMIDI)
    {
        // The MIDI track nearest to the caret's track, else a new one at the end.
        CTrack* nearest = nullptr;
        int distance = 0;
        for (int i = 0; i < m_list.GetTrackCount(); ++i)
            if (CTrack* t = m_list.GetTrack(i); t->GetKind() == kTrackMIDI && m_list.IsTrackShown(t))
                if (const int d = std::abs(i - m_caret.trackIndex); nearest == nullptr || d < distance)
                {
                    nearest = t;
                    distance = d;
                }
        target = nearest != nullptr ? nearest : AddMIDITrack(-1, true);
    }
    if (target == nullptr)
        return nullptr;
    if (target->IsFrozen())
        target->ThawOut(true, false);
    if (!target->IsSelected())
        SelectTrack(m_list.IndexOfTrack(target), true, -1, true, false);
    m_caret.trackIndex = m_list.IndexOfTrack(target);
    ScrollTrackIntoView(target);

    const double t = m_caret.time;
    const double length = MeasureLengthAt(t);
    double tempo = 120.0;
    int key = 0;
    _pal_Scales scale{};
    int numerator = 4;
    int denominator = 4;
    if (m_tempo != nullptr)
    {
        const double real = m_tempo->GetRealTime(t);
        if (!m_tempo->GetTempoAtTime(real, &tempo) || tempo <= 0.0)
            tempo = 120.0;
        if (!m_tempo->GetKeyAtTime(real, &key, &scale))
            key = 0;
        if (!m_tempo->GetTimeSignatureAtTime(real, &numerator, &denominator))
        {
            numerator = 4;
            denominator = 4;
        }
    }
    auto* clip = new CMIDIClip();
    clip->IncrementRefCount(); // ours until it is placed
    clip->SetTempo(tempo, false);
    clip->SetKey(key, false);
    clip->SetMusicalScale(static_cast<std::int32_t>(scale), false);
    clip->SetTimeSig(numerator, denominator, false);
    clip->SetObeyKeyMap(true, false);
    clip->SetObeyTempoMap(true, false);
    clip->SetMediaLength(length, false);
    clip->SetLoopPoints(0.0, length, false, false);
    clip->SetLength(length, false);
    clip->SetName(ClipNameFromTrack(target->GetName()).c_str(), false);

    AddClipToTrack(target, clip, RealTime(t), m_caret.takeLane);
    SelectClip(clip, true);
    AddClipSelectionUndo(true);
    DeleteMyObject(clip);
    return clip;
}

void CProjectEditor::AddClipToTrack(CTrack* track, CClip* clip, double realStart, int lane)
{
    clip->SaveUndoState();
    track->AddClip(clip, std::max(0.0, realStart), true, std::max(lane, 0));
    clip->AddUndo(false, nullptr, true);
}

void CProjectEditor::RemoveClip(CClip* clip, bool withUndo)
{
    if (clip == nullptr)
    {
        LogFmtA("CProject::RemoveClip()  - no clip!");
        return;
    }
    LogFmtA("CProject::RemoveClip() clip: %s ", clip->GetClipName());
    clip->IncrementRefCount(); // alive until we are done with it
    CTrack* track = clip->GetTrack();
    const double from = clip->GetTempoAdjustedStart();
    const double to = clip->GetTempoAdjustedEnd();
    if (track != nullptr && clip->GetPlacement() == kClipOnTrack)
    {
        track->RemoveClip(clip, withUndo);
        DeselectClip(clip);
        UpdateAutoCrossfades(track, from, to, nullptr, false, true);
    }
    else
    {
        DeselectClip(clip);
    }
    if (m_nEditorClipID == clip->GetID32())
        m_nEditorClipID = 0;
    DeleteMyObject(clip);
    LogFmtA("CProject::RemoveClip() EXIT");
}

void CProjectEditor::MoveCaretToClipEnd(const CClip* clip)
{
    if (clip == nullptr || clip->GetTrack() == nullptr)
        return;
    m_caret.time = clip->GetTempoAdjustedEnd();
    m_caret.realTime = RealTime(m_caret.time);
}

void CProjectEditor::MoveCaretToNextAudioTrack(int index)
{
    for (int i = index + 1; i < m_list.GetTrackCount(); ++i)
        if (CTrack* t = m_list.GetTrack(i); t->GetKind() == kTrackAudio && m_list.IsTrackShown(t))
        {
            m_caret.trackIndex = i;
            return;
        }
    if (CTrack* added = AddAudioTrack(-1, true))
        m_caret.trackIndex = m_list.IndexOfTrack(added);
}

double CProjectEditor::AdoptedTempo(double projectTempo, double clipTempo)
{
    if (clipTempo <= 0.0 || std::fabs(clipTempo - projectTempo) <= 0.001)
        return 0.0;
    const double rounded = std::floor(clipTempo + 1.5e-8 + 0.5);
    const double tempo = std::fabs(clipTempo - rounded) <= 0.1 ? rounded : clipTempo;
    // A clip whose rounded tempo is the project's already changes nothing.
    return std::fabs(tempo - projectTempo) <= 0.001 ? 0.0 : tempo;
}

bool CProjectEditor::AskToAdoptClipTempo(const CClip* clip, bool force)
{
    if (clip == nullptr || m_tempo == nullptr)
        return false;
    // Another clip already speaks for the tempo unless forced.
    if (!force)
        for (int i = 0; i < m_list.GetTrackCount(); ++i)
            for (CClip* other : ClipsOfTrack(m_list.GetTrack(i)))
                if (other != clip && other->GetTempo() > 0.0)
                    return false;
    TempoEvent first{};
    if (!m_tempo->GetTempoEvent(0, first))
        return false;
    const double tempo = AdoptedTempo(first.Tempo, clip->GetTempo());
    if (tempo <= 0.0)
        return false;
    if (m_hooks.ask && m_hooks.ask("Quest_AutoTempoSwitch_Body", "Quest_AutoTempoSwitch_Title", kEditYesNo) != kEditAnswerYes)
        return false;
    first.Tempo = tempo;
    first.IsTempoChange = true;
    m_tempo->ChangeTempoEvent(0, first);
    return true;
}

CClip* CProjectEditor::AddAudioClip(const std::string& path)
{
    LogFmtA("CProject::AddAudioClip() zeFilePath: %s ", path.c_str());
    CTrack* track = m_list.GetTrack(m_caret.trackIndex);
    if (track == nullptr)
        track = AddAudioTrack(-1, true);
    else if (track->GetKind() != kTrackAudio)
        track = AddAudioTrack(m_caret.trackIndex, true);
    auto* clip = new CAudioClip();
    clip->IncrementRefCount(); // ours until placed
    if (track == nullptr || !clip->LoadFromFile(path.c_str(), false, false, true))
    {
        if (m_hooks.showError)
            m_hooks.showError("Err_LoadSoundFailed_Title", LoadKeyText("Err_LoadSoundFailed_Body"));
        DeleteMyObject(clip);
        return nullptr;
    }
    if (!track->IsSelected())
        SelectTrack(m_list.IndexOfTrack(track), true, -1, true, false);
    m_caret.trackIndex = m_list.IndexOfTrack(track);
    if (track->IsFrozen())
        track->ThawOut(true, false);
    track->AddClip(clip, std::max(0.0, RealTime(m_caret.time)), true, std::max(0, m_caret.takeLane));
    UpdateAutoCrossfades(track, clip->GetTempoAdjustedStart(), clip->GetTempoAdjustedEnd(), nullptr, false, true);
    SelectClip(clip, true);
    DeleteMyObject(clip);
    LogFmtA("CProject::AddAudioClip() EXIT");
    return clip;
}
