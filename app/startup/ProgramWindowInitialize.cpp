// The arrangement window's last start-up step once its panes and header
// buttons exist: the engine takes the metronome options, the toolbar its
// buttons' states and the arrangement its layout for the header column.
#include "ProgramEditing.h"
#include "ProgramWindowToolbar.h"

#include "ArrangementZoom.h"
#include "CProject.h"

#include "fileutil/Log.h"

void CProgramEditing::FinishInitialize()
{
    const ProjectFilePreferences& prefs = m_project.FilePreferences();
    m_project.SetUseMetronome(prefs.bUseMetronome, prefs.bUseRecordingMetronome, false, false);
    RefreshToolbar();
    const int headerWidth = m_zoom->HeaderWidth();
    LogFmtA("PalaveenCustomWindow::Initialize - header width %d", headerWidth);
    m_project.LayoutArrangement(headerWidth);
}

void CProgramEditing::RefreshToolbar()
{
    pvtoolbar::RefreshMainToolbar([this] {
        if (juce::Component* strip = m_panes.FindPane("toolbar"))
            strip->repaint();
    });
}
