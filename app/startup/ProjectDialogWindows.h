// The project's modeless dialogs on the toolkit: the generic MIDI control
// surface's dialog (the surface's commands and the MIDI message each learned)
// and the dialog that installs downloaded program updates. What they show
// comes through small interfaces: the control surfaces and the store client
// implement them.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ProjectDialogs.h"

#include "dialogs/KYRGuiDialog.h"

#include <string>
#include <vector>

// One command of the surface and what it learned ("" when nothing yet).
struct ControlSurfaceRow
{
    std::string command;
    std::string message;
};

class IControlSurfaceRows
{
public:
    virtual ~IControlSurfaceRows() = default;
    virtual std::vector<ControlSurfaceRow> Rows() = 0;
};

// The program updates the store client has downloaded and checked.
class IUpdateInstaller
{
public:
    virtual ~IUpdateInstaller() = default;
    virtual std::vector<std::string> PendingUpdates() = 0;
    // Installs one; false with an error.
    virtual bool Install(int index, std::string& error) = 0;
};

class CMIDIControlSurfaceDialog : public KYRGuiDialog, public IProjectDialog, private juce::ListBoxModel
{
public:
    explicit CMIDIControlSurfaceDialog(IControlSurfaceRows& rows);
    ~CMIDIControlSurfaceDialog() override;
    bool InitRezGuiControls(int width, int height) override;
    void Show(HWND parent) override;
    void Hide() override;
    bool IsShown() const override { return isVisible(); }
    // Reads the rows again.
    void Refill();
    const std::vector<ControlSurfaceRow>& ShownRows() const { return m_rows; }

private:
    int getNumRows() override { return static_cast<int>(m_rows.size()); }
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;

    IControlSurfaceRows& m_source;
    std::vector<ControlSurfaceRow> m_rows;
    bool m_open = false;
    juce::Label m_heading, m_empty;
    juce::ListBox m_list;
};

class CInstallDialog : public KYRGuiDialog, public IProjectDialog
{
public:
    // Timer that keeps the list of updates current while the dialog is open.
    static constexpr int kRefreshTimer = 1;

    explicit CInstallDialog(IUpdateInstaller& installer);
    bool InitRezGuiControls(int width, int height) override;
    void Show(HWND parent) override;
    void Hide() override;
    bool IsShown() const override { return isVisible(); }
    void timerCallback(int id) override;
    // Reads the updates again.
    void Refill();
    // Installs the chosen update (the Install button); false when none was chosen or it failed.
    bool InstallChosen();
    void Choose(int index) { m_choice.setSelectedItemIndex(index, juce::dontSendNotification); }
    juce::String StatusText() const { return m_status.getText(); }
    int NumUpdates() const { return static_cast<int>(m_updates.size()); }

private:
    IUpdateInstaller& m_installer;
    std::vector<std::string> m_updates;
    bool m_open = false;
    juce::Label m_heading, m_status;
    juce::ComboBox m_choice;
    juce::TextButton m_install, m_close;
};

// The installer of a build without the store client: there is never an update to install.
class CNoUpdateInstaller : public IUpdateInstaller
{
public:
    std::vector<std::string> PendingUpdates() override { return {}; }
    bool Install(int, std::string& error) override;
};
