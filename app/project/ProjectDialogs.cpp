#include "CProject.h"
#include "ProjectDialogs.h"

#include "fileutil/Log.h"

IProjectDialog* CProject::GetMIDIControlSurfaceDialog()
{
    if (!m_controlSurfaceDialog && m_dialogMakers.controlSurfaceDialog)
    {
        Log("CProject: making the MIDI control surfaces dialog");
        m_controlSurfaceDialog = m_dialogMakers.controlSurfaceDialog();
    }
    return m_controlSurfaceDialog.get();
}

void CProject::HideMIDIControlSurfaceDialog()
{
    if (m_controlSurfaceDialog && m_controlSurfaceDialog->IsShown())
        m_controlSurfaceDialog->Hide();
}

IProjectDialog* CProject::GetInstallDialog()
{
    if (!m_installDialog && m_dialogMakers.installDialog)
        m_installDialog = m_dialogMakers.installDialog();
    return m_installDialog.get();
}
