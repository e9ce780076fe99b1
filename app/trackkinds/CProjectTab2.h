// The project page of the details panel: the project's title, author,
// album, genre, year, copyright and comments, its notes, the project file's
// location (revealed in the file browser) and the revisions button. Every
// edit goes straight into the project and marks it modified. Message thread only.
#pragma once

#include "tabpages/CGuiTabPage.h"
#include "utilities/Observer.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

class CEditTextPanel;
class CProject;
class GuiButton;
class GuiColorPanel;
class GuiTextPanel;
class GuiTexturePanel;
class GuiVarWidthButton;

// What the page asks of the program around it.
class IProjectTabHost
{
public:
    virtual ~IProjectTabHost() = default;
    // The open project (null when none).
    virtual CProject* GetProject() = 0;
    // The main window is the active window, or its flag for live docked pages is set.
    virtual bool IsMainWindowActive() = 0;
    virtual bool AreDockedPagesLive() = 0;
    // Opens the dialog that reverts the project to an earlier revision.
    virtual void OpenRevertDialog(CProject& project) = 0;
    // Shows a folder in the desktop's file browser (never through a shell).
    virtual void RevealInFileBrowser(const std::string& path) = 0;
};

// The path the location buttons reveal: the first "*.plv10" directly in the
// folder, else the folder itself.
std::string ProjectFileToReveal(const std::string& folder);

// Reveals a path through the utilities' argument-vector launcher: a file's folder, or a folder itself.
void RevealPathInFileBrowser(const std::string& path);

class CProjectTab2 : public CDockableGuiTabPage, public Observer
{
public:
    explicit CProjectTab2(IProjectTabHost& host);
    ~CProjectTab2() override;

    bool Create(int x, int y, int width, int height) override;
    void Resize(int width, int height) override;
    // Fills the page from the project.
    void UpdateFromProject();

    juce::String GetPageName() const { return "project"; }
    const char* GetTabButtonImage() const { return "project-tab"; }
    // The details panel's first point query: the notes are being edited.
    bool IsEditingNotes(POINT point) const;
    bool SecondPointQuery(POINT point) const { return true; }

    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    // A mouse move (0) or left press (3) on a part of the page, in the page's coordinates,
    // to OnMouse; the page's parts report theirs here. Buttons and open editors keep their own.
    bool DispatchMouse(int code, const juce::MouseEvent& event);

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    static constexpr int kFieldCount = 7;
    static constexpr int kNotesId = 2064;
    static constexpr int kLocationBodyId = 521;
    static constexpr int kRevisionsId = 522;
    static constexpr int kLocationIconId = 523;
    static constexpr int kTextChanged = 0x60000009;

    // ---- for the details panel and tests ----
    CEditTextPanel* GetFieldEditor(int index) const;
    GuiTexturePanel* GetFieldBackground(int index) const;
    CEditTextPanel* GetNotesEditor() const { return notesEditor; }
    GuiColorPanel* GetNotesBackground() const { return notesBackground; }
    juce::Colour GetNotesColour() const { return notesColour; }
    GuiButton* GetLocationButton() const { return locationBody; }
    GuiButton* GetLocationIcon() const { return locationIcon; }
    GuiVarWidthButton* GetRevisionsButton() const { return revisionsButton; }
    // Carries out a text change of an editor as the editor's own notification would.
    void OnTextChanged(CEditTextPanel* editor);

private:
    struct Field
    {
        GuiTexturePanel* background = nullptr;
        GuiTextPanel* caption = nullptr;
        CEditTextPanel* editor = nullptr;
    };
    class Container;
    class PartsListener;

    void RevealProjectFile();
    void UpdateRevisionsButton();
    int FieldAt(POINT point) const;
    bool OnNotes(POINT point) const;
    void UpdateHover(POINT point);
    bool AnyEditorOpen() const;

    IProjectTabHost& host;
    Container* container = nullptr;
    GuiTexturePanel* background = nullptr;
    GuiTexturePanel* header = nullptr;
    GuiTextPanel* authorCaption = nullptr;
    GuiTextPanel* notesCaption = nullptr;
    std::array<Field, kFieldCount> fields{};
    GuiButton* locationIcon = nullptr;
    GuiButton* locationBody = nullptr;
    GuiVarWidthButton* revisionsButton = nullptr;
    GuiColorPanel* notesBackground = nullptr;
    CEditTextPanel* notesEditor = nullptr;
    std::unique_ptr<juce::Font> notesFont;
    // The field hovered last (-1 none, kFieldCount the notes).
    int lastHovered = -1;
    juce::Colour notesColour;
    std::unique_ptr<PartsListener> partsListener;
    CProject* observed = nullptr;
};
