#include "SnapAndTimeMode.h"

#include "CMIDIClip.h"
#include "ProjectUndo.h"
#include "UndoSets.h"

#include "fileutil/Log.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"
#include "utilities/LanguageStrings.h"

#include <atomic>
#include <cmath>
#include <cstdio>

namespace
{
std::atomic<int> g_timeLineMode{0};
std::atomic<TempoMap*> g_timeTempo{nullptr};
constexpr int kUnchangedNoteLength = 6;
} // namespace

NoteLengthSetting& CurrentNoteLengthSetting()
{
    static NoteLengthSetting setting;
    return setting;
}

int CurrentTimeLineMode() { return g_timeLineMode.load(); }

void SetProjectTimeTempoMap(TempoMap* tempo) { g_timeTempo.store(tempo); }

void FormatProjectTime(double timeMs, char* buffer, std::size_t size, int mode, TempoMap* tempo)
{
    if (buffer == nullptr || size == 0)
        return;
    const bool negative = timeMs < 0.0;
    const double magnitude = std::fabs(timeMs);
    if (mode == 1)
    {
        const double adjusted = tempo != nullptr ? tempo->GetTempoAdjustedTime(magnitude) : magnitude;
        const auto t = static_cast<long long>(adjusted);
        const long long rest = t % 3600000;
        std::snprintf(buffer, size, negative ? "-%02lld:%02lld:%02lld.%03lld" : "%02lld:%02lld:%02lld.%03lld",
                      t / 3600000, rest / 60000, rest % 60000 / 1000, rest % 1000);
        return;
    }
    int measure = 0, beat = 0, numerator = 0, denominator = 0;
    double fraction = 0.0;
    if (tempo != nullptr)
        tempo->GetMeasureAndBeat(magnitude, &measure, &beat, &fraction, &numerator, &denominator);
    std::snprintf(buffer, size, negative ? "-%02d:%02d.%03d" : "%02d:%02d.%03d", measure, beat,
                  static_cast<int>(fraction * 1000.0));
}

void FormatProjectTime(double timeMs, char* buffer, std::size_t size)
{
    FormatProjectTime(timeMs, buffer, size, g_timeLineMode.load(), g_timeTempo.load());
}

CSnapAndTimeMode::CSnapAndTimeMode(ISnapViews& views, CUndoMgr& undo, IProjectUndoTarget& project)
    : m_views(views), m_undo(undo), m_project(project)
{
}

void CSnapAndTimeMode::RestoreSnapLevel(int level, int lastNonZero)
{
    m_nSnapLevel = level;
    m_nLastSnapLevel = level != 0 ? level : lastNonZero;
}

void CSnapAndTimeMode::SetSnapLevel(int level, bool applyToEditors)
{
    if (applyToEditors && m_views.IsSoundPageFocused())
    {
        if (m_views.IsPianoRollShown())
        {
            auto* midi = dynamic_cast<CMIDIClip*>(m_views.GetSoundPageClip());
            if (midi != nullptr && m_views.PianoRollSnapsPerClip() && level >= 7 && level != midi->snapLevel)
            {
                NewUndoSet(m_undo, "UNDO_ClipSnapLevel");
                midi->SaveUndoState();
                midi->snapLevel = level;
                midi->AddUndo(false, nullptr, true);
            }
            m_views.SetPianoRollSnap(level);
        }
        if (m_views.IsScoreEditorShown())
            m_views.SetScoreEditorSnap(level);
        if (m_views.IsAudioEditorShown())
            m_views.SetAudioEditorSnap(level);
        LogFmtA("CProject::SetSnapLevel() snapLevel=%d", level);
        return;
    }
    m_nSnapLevel = level;
    if (level != 0)
        m_nLastSnapLevel = level;
    m_views.SetGridSnapLevel(level);
    char key[32] = {};
    std::snprintf(key, sizeof key, "SS%d", level);
    char caption[128] = {};
    MyLoadString(key, caption, sizeof caption);
    m_views.SetSnapButtonCaption(caption);
    LogFmtA("CProject::SetSnapLevel() snapLevel=%d", level);
}

void CSnapAndTimeMode::ToggleSnap()
{
    if (m_views.IsSoundPageFocused())
    {
        m_views.ToggleSoundPageSnap();
        return;
    }
    SetSnapLevel(m_nSnapLevel != 0 ? 0 : m_nLastSnapLevel, true);
}

void CSnapAndTimeMode::SetTimeLineMode(int mode)
{
    m_nTimeLineMode = mode;
    m_views.SetGridMode(mode);
    m_views.RefreshToolbar();
    m_views.NotifyTimeLineMode(mode);
    g_timeLineMode.store(mode);
    m_views.ShowTransportPosition();
    m_views.RefreshDetailsPage(1, false);
    m_views.Invalidate();
    LogFmtA("CProject::SetTimeLineMode() TTimeGridMode=%d", mode);
}

bool CSnapAndTimeMode::GetProjectTimeMode() const { return m_project.GetTimeMode(); }

void CSnapAndTimeMode::SetProjectTimeMode(bool on, bool undoable)
{
    if (on == m_project.GetTimeMode())
        return;
    m_undo.SetDirty(1);
    m_project.SetTimeMode(on);
    m_views.RefreshDetailsPage(1, true);
    if (undoable)
    {
        char name[512] = {};
        MyLoadString("UNDO_SetProjectTimeMode", name, sizeof name);
        m_undo.NextUndoSet(name);
        m_undo.AddUndoNode(new CProjectUndo(CProjectUndo::kTimeMode));
    }
}

void CSnapAndTimeMode::SetScaleSnap(bool on)
{
    if (on == m_bScaleSnap)
        return;
    m_undo.SetDirty(1);
    m_bScaleSnap = on;
}

void CSnapAndTimeMode::ApplyNoteLengthSetting()
{
    NoteLengthSetting& setting = CurrentNoteLengthSetting();
    const bool dotted = setting.dotted;
    const bool triplet = setting.triplet;
    if (m_views.PianoRollHasClip() && setting.length != kUnchangedNoteLength)
        m_views.SetPianoRollNoteLength(setting.length);
    setting.dotted = dotted;
    setting.triplet = triplet;
    if (m_views.IsPianoRollShown())
        m_views.RefreshPianoRollToolbar();
    if (m_views.IsScoreEditorShown())
        m_views.RefreshScoreToolbar();
}
