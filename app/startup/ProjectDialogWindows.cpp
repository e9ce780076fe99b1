#include "ProjectDialogWindows.h"

#include "UndoSets.h"

#include "fileutil/Log.h"
#include "text/GuiTextHelpers.h"

// ---- the MIDI control surface's dialog ----

CMIDIControlSurfaceDialog::CMIDIControlSurfaceDialog(IControlSurfaceRows& rows)
    : KYRGuiDialog(false, false, "mdgeneric", 1559, "MIDI Control Surfaces Dialog"), m_source(rows)
{
}

CMIDIControlSurfaceDialog::~CMIDIControlSurfaceDialog() { m_list.setModel(nullptr); }

bool CMIDIControlSurfaceDialog::InitRezGuiControls(int width, int height)
{
    SetTitleByKey("MIDICS_Title");
    m_heading.setText(LoadLocalString("MIDICS_Commands"), juce::dontSendNotification);
    m_empty.setText(LoadLocalString("MIDICS_NoCommands"), juce::dontSendNotification);
    m_empty.setJustificationType(juce::Justification::centred);
    m_list.setName("commands");
    m_list.setRowHeight(22);
    m_list.setModel(this);
    if (KYRGuiObject* area = GetClientArea())
        for (juce::Component* part : std::initializer_list<juce::Component*>{&m_heading, &m_list, &m_empty})
            area->addAndMakeVisible(part);
    m_heading.setBounds(12, 8, width - 24, 22);
    m_list.setBounds(12, 34, width - 24, height - 46);
    m_empty.setBounds(m_list.getBounds());
    Refill();
    return true;
}

void CMIDIControlSurfaceDialog::Refill()
{
    m_rows = m_source.Rows();
    m_list.updateContent();
    m_list.repaint();
    m_empty.setVisible(m_rows.empty());
}

void CMIDIControlSurfaceDialog::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    if (selected)
        g.fillAll(juce::Colours::lightblue);
    g.setColour(juce::Colours::black);
    g.setFont(14.0f);
    g.drawText(juce::String::fromUTF8(m_rows[static_cast<size_t>(row)].command.c_str()), 4, 0, width / 2 - 8, height,
               juce::Justification::centredLeft);
    const std::string& message = m_rows[static_cast<size_t>(row)].message;
    g.drawText(message.empty() ? LoadLocalString("MIDICS_NotLearned") : juce::String::fromUTF8(message.c_str()),
               width / 2, 0, width / 2 - 4, height, juce::Justification::centredLeft);
}

void CMIDIControlSurfaceDialog::Show(HWND parent)
{
    if (!m_open)
    {
        m_open = Go(nullptr, parent, 420, 360, true, nullptr, false, 0);
        NewUndoSet("UNDO_CloseMIDICSDlg");
    }
    else
        Refill();
    setVisible(true);
    toFront(false);
}

void CMIDIControlSurfaceDialog::Hide()
{
    if (isVisible())
        NewUndoSet("UNDO_CloseMIDICSDlg");
    setVisible(false);
}

// ---- the update installer ----

CInstallDialog::CInstallDialog(IUpdateInstaller& installer)
    : KYRGuiDialog(false, false, "mdgeneric", 441, "Install Dialog"), m_installer(installer)
{
}

bool CInstallDialog::InitRezGuiControls(int width, int)
{
    SetTitleByKey("Install_Title");
    m_heading.setText(LoadLocalString("Install_Heading"), juce::dontSendNotification);
    m_choice.setName("updates");
    m_install.setName("install");
    m_install.setButtonText(LoadLocalString("Install_Button"));
    m_install.onClick = [this] { InstallChosen(); };
    m_close.setName("close");
    m_close.setButtonText(LoadLocalString("Close"));
    m_close.onClick = [this] { Hide(); };
    if (KYRGuiObject* area = GetClientArea())
        for (juce::Component* part :
             std::initializer_list<juce::Component*>{&m_heading, &m_choice, &m_install, &m_close, &m_status})
            area->addAndMakeVisible(part);
    m_heading.setBounds(12, 8, width - 24, 22);
    m_choice.setBounds(12, 36, width - 24, 26);
    m_status.setBounds(12, 70, width - 24, 44);
    m_install.setBounds(width - 196, 122, 88, 26);
    m_close.setBounds(width - 100, 122, 88, 26);
    Refill();
    StartTimer(kRefreshTimer, 2000);
    return true;
}

void CInstallDialog::Refill()
{
    const std::vector<std::string> updates = m_installer.PendingUpdates();
    if (updates == m_updates && m_choice.getNumItems() == static_cast<int>(updates.size()))
        return;
    m_updates = updates;
    const int chosen = m_choice.getSelectedItemIndex();
    m_choice.clear(juce::dontSendNotification);
    for (size_t i = 0; i < m_updates.size(); ++i)
        m_choice.addItem(juce::String::fromUTF8(m_updates[i].c_str()), static_cast<int>(i) + 1);
    if (!m_updates.empty())
        m_choice.setSelectedItemIndex(std::clamp(chosen, 0, static_cast<int>(m_updates.size()) - 1),
                                      juce::dontSendNotification);
    m_install.setEnabled(!m_updates.empty());
    m_status.setText(m_updates.empty() ? LoadLocalString("Install_NoUpdates") : juce::String(),
                     juce::dontSendNotification);
}

bool CInstallDialog::InstallChosen()
{
    const int index = m_choice.getSelectedItemIndex();
    if (index < 0 || index >= static_cast<int>(m_updates.size()))
        return false;
    std::string error;
    const bool done = m_installer.Install(index, error);
    LogFmtA("Install Dialog: %s %s %s", m_updates[static_cast<size_t>(index)].c_str(), done ? "installed" : "failed",
            error.c_str());
    m_status.setText(done ? LoadLocalString("Install_Done")
                          : LoadLocalString("Install_Failed") + " " + juce::String::fromUTF8(error.c_str()),
                     juce::dontSendNotification);
    if (done)
    {
        m_updates.clear();
        const juce::String status = m_status.getText();
        Refill();
        m_status.setText(status, juce::dontSendNotification);
    }
    return done;
}

void CInstallDialog::timerCallback(int id)
{
    if (id == kRefreshTimer)
    {
        if (isVisible())
            Refill();
        return;
    }
    KYRGuiDialog::timerCallback(id);
}

void CInstallDialog::Show(HWND parent)
{
    if (!m_open)
        m_open = Go(nullptr, parent, 400, 190, true, nullptr, false, 0);
    else
        Refill();
    setVisible(true);
    // In front, without taking the focus.
    toFront(false);
}

void CInstallDialog::Hide() { setVisible(false); }

bool CNoUpdateInstaller::Install(int, std::string& error)
{
    error = LoadLocalString("Install_NotAvailable").toStdString();
    return false;
}
