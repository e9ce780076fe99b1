// The arrangement window's side of its editing: the panes as the editing
// sees them, the rubber band's range as the window's time selection, and
// live MIDI after a selection change. Apart from ProgramEditing.cpp, since
// the window's and the editor's headers each define a click record.
#include "ProgramEditing.h"
#include "ProjectWindowPanes.h"

#include "CProject.h"

#include "editorcontrols/CTrackSelRect.h"

#include <algorithm>

namespace
{
class EditingPanes final : public IEditingPanes
{
public:
    explicit EditingPanes(ProjectWindowPanes& panes) : m_panes(panes) {}

    int GetHorizontalScroll() const override { return m_panes.GetHorizontalScroll(); }
    void SetHorizontalScroll(int x) override { m_panes.SetHorizontalScroll(x); }
    int GetVerticalScroll() const override { return m_panes.GetHeaderColumnScroll(); }
    void SetVerticalScroll(int y) override { m_panes.SetVerticalScroll(y); }
    void SetContentWidth(int width) override { m_panes.SetContentWidth(width); }
    void SetArrangementHeight(int height) override { m_panes.SetArrangementHeight(height); }
    void RepaintBody() override { m_panes.RepaintBody(); }
    void RefreshArrangement() override { m_panes.RefreshArrangement(); }
    KYRGuiObject* GetTrackArea() const override { return m_panes.GetTrackArea(); }
    int FindTrackIndexAtY(int y, bool clamp) override { return m_panes.FindTrackIndexAtY(y, clamp); }
    CTimeGrid* GetRuler() override { return m_panes.GetRuler(); }
    ProjectWindowTransport* GetTransport() const override { return m_panes.GetTransport(); }
    void SyncMarkers() override { m_panes.SyncMarkers(); }
    CRulerMarkerWidgets* GetMarkerWidgets() const override { return m_panes.GetMarkerWidgets(); }
    int ShowMenu(VyoPopupMenu& menu) override { return m_panes.ShowMenu(menu); }
    void OpenHelpTopic(const std::string& topic) override { m_panes.OpenHelpTopic(topic, {}); }
    bool RunCommand(int commandId) override { return m_panes.RunCommand(commandId); }
    CUndoMgr& GetUndoManager() override { return m_panes.GetUndoManager(); }
    bool HasSnapSetting() override { return m_panes.HasSnapSetting(); }
    double SnapTime(double timeMs) override { return m_panes.SnapTime(timeMs); }
    bool GetTimeSelection(double& startReal, double& endReal) override
    {
        return m_panes.GetTimeSelection(startReal, endReal);
    }
    double GetCaretTime() override { return m_panes.GetCaretTime(); }
    double GetPlayPosition() override { return m_panes.GetPlayPosition(); }
    void SetPlayPosition(double realTime) override { m_panes.SetPlayPosition(realTime); }
    void PlayFrom(double timeAdj, double timeReal) override { m_panes.PlayFrom(timeAdj, timeReal); }
    bool IsPlaying() override { return m_panes.IsPlaying(); }
    bool IsRecording() override { return m_panes.IsRecording(); }
    TempoMap& GetTempoMap() override { return m_panes.GetTempoMap(); }
    void OpenMarkerDialog(double realTime) override { m_panes.OpenMarkerDialog(-1, realTime); }
    juce::Component* FindPane(const std::string& name) override { return m_panes.FindPane(name); }

private:
    ProjectWindowPanes& m_panes;
};
} // namespace

std::unique_ptr<CProgramEditing> MakeProgramEditing(CProject& project, ProjectWindowPanes& panes, CAllTracks& tracks,
                                                    const ProjectWindowServices& services)
{
    if (services.editor == nullptr)
        return nullptr;
    return std::make_unique<CProgramEditing>(project, std::make_unique<EditingPanes>(panes), tracks, services);
}

CProgramEditing* GetProgramEditing(IProjectWindowPanes& panes)
{
    auto* window = dynamic_cast<ProjectWindowPanes*>(&panes);
    return window != nullptr ? window->GetEditing() : nullptr;
}

// ---- the window's side ----

bool ProjectWindowPanes::BandSelect(int phase, int x, int y, int width, int height, int keyFlags)
{
    const bool result = m_editing->SelectInRect(phase, x, y, width, height, keyFlags);
    if (phase < 3)
    {
        m_selectionShown = true;
        return result;
    }
    // The range the band left behind is the window's time selection, shown on the ruler too.
    CTrackSelRect* rect = m_transport ? m_transport->GetTrackSelection() : nullptr;
    m_selectionShown = result && rect != nullptr && rect->IsActive() && rect->GetEnd() != rect->GetStart();
    if (!m_selectionShown)
    {
        m_selStart = m_selEnd = 0.0;
        if (m_transport)
            m_transport->GetTimelineSelection()->SetActive(false, false);
        return result;
    }
    const double startAdj = std::min(rect->GetStart(), rect->GetEnd());
    const double endAdj = std::max(rect->GetStart(), rect->GetEnd());
    m_selStart = GetTempoMap().GetRealTime(startAdj);
    m_selEnd = GetTempoMap().GetRealTime(endAdj);
    CSelRect* timeline = m_transport->GetTimelineSelection();
    timeline->SetTimePerPixel(GetMsPerPixel());
    timeline->SelectRange(startAdj, endAdj, 0, pvwin::kRulerHeight, false);
    timeline->SetActive(true, false);
    return result;
}

void ProjectWindowPanes::UpdateLiveMIDITracks()
{
    if (m_editing)
        m_editing->SelectionChanged();
}
