// The toolkit's search field: a skinned strip with an optional magnifier icon,
// an edit field, and a cancel and a search button sharing one place at the
// right. It searches nothing itself: it reports the text to its owner as the
// user types and when editing ends, empties the field on cancel, and offers
// the cancel or the search button by the text and the search state the owner
// gives it. The results variant shows a result line beside the field.
#pragma once

#include "controls/CEditTextPanel.h"
#include "skin/GuiTexturePanel.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

class GuiButton;

// The list a search field filters: while it is open, the arrow keys and
// Return of the field belong to the list.
class SearchListTarget
{
public:
    virtual ~SearchListTarget() = default;
    virtual bool IsListOpen() const = 0;
};

// Identifiers and messages of the search control's parts.
constexpr int kSearchCancelButtonId = 122;
constexpr int kSearchCancelClicked = 123;
constexpr int kSearchButtonId = 124;
constexpr int kSearchButtonClicked = 125;
constexpr int kSearchIconClicked = 126;
constexpr int kSearchIconButtonId = 127;
constexpr int kSearchFieldKeyForward = 0x80;

class SearchControlTextEditor : public EditPanelTextEditor
{
public:
    using EditPanelTextEditor::EditPanelTextEditor;
    bool keyPressed(const juce::KeyPress& key) override;

    SearchListTarget* m_searchTarget = nullptr;
};

class CSearchControlEditPanelLabel : public EditPanelLabel
{
public:
    using EditPanelLabel::EditPanelLabel;
    juce::TextEditor* createEditorComponent() override;
    void editorShown(juce::TextEditor* editor) override;

    SearchListTarget* m_searchTarget = nullptr;
};

class CSearchControlEditTextPanel : public CEditTextPanel
{
public:
    CSearchControlEditTextPanel(int width, int height, const juce::Font& font, juce::Colour textColour,
                                int drawTextFlags);
    void SetSearchTarget(SearchListTarget* target);

    SearchListTarget* m_searchTarget = nullptr;

protected:
    EditPanelLabel* NewEditLabel() override;
};

class GuiTextSearchControl : public GuiTexturePanel, public Observer, public Observable
{
public:
    GuiTextSearchControl(CSkin* skin, CImageManager* images, const char* sectionName, const juce::Font& font,
                         int drawTextFlags, int searchNotification, int editEndedNotification);
    ~GuiTextSearchControl() override;

    void paint(juce::Graphics& g) override;
    void Show(bool deep = false) override;
    void SetSize(int width, int height) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    virtual void Layout();

    // Builds the parts from a skin section (again, when called again); nothing without a skin.
    void LoadSkin(const char* sectionName, const juce::Font& font, int drawTextFlags);
    const char* GetSearchText() const;
    void SetSearchText(const char* text);
    void SetSearchState(int state);
    void SetInstantSearch(bool instant);
    void StartEditing();
    void SetSearchTarget(SearchListTarget* target);
    void SetShowIcon(bool show)
    {
        m_showIcon = show;
        Layout();
    }
    void SetCancelNotification(int message) { m_cancelNotification = message; }
    void SetSearchButtonNotification(int message) { m_searchButtonNotification = message; }
    void SetKeyForwardNotification(int message) { m_keyForwardNotification = message; }

    int GetSearchState() const { return m_searchState; }
    bool IsInstantSearch() const { return m_instantSearch; }
    GuiButton* GetCancelButton() const { return m_cancelButton; }
    GuiButton* GetSearchButton() const { return m_searchButton; }
    GuiButton* GetIconButton() const { return m_iconButton; }
    CSearchControlEditTextPanel* GetField() const { return m_field; }
    juce::Colour GetBorderColour() const { return m_borderColour; }

    int m_leftMargin = 4;
    int m_topMargin = 0;
    int m_rightMargin = 4;
    int m_bottomMargin = 0;

protected:
    void DeleteParts();
    void UpdateButtons();
    // Places icon, buttons and field in a strip of the given width; inset by the border when asked.
    void LayoutParts(int width, bool borderInset);

    GuiButton* m_cancelButton = nullptr;
    GuiButton* m_searchButton = nullptr;
    GuiButton* m_iconButton = nullptr;
    CSearchControlEditTextPanel* m_field = nullptr;
    CImageManager* m_imageManager;
    CSkin* m_skinFile;
    int m_searchNotification;
    int m_editEndedNotification;
    int m_cancelNotification = 0;
    int m_searchButtonNotification = 0;
    bool m_instantSearch = true;
    int m_searchState = 0;
    bool m_showIcon = false;
    int m_keyForwardNotification = -1;
    juce::Colour m_borderColour{0x00000000};
    SearchListTarget* m_searchTarget = nullptr;
    juce::StringArray m_unusedStrings;
};

class GuiTextSearchAndResultsControl : public GuiTextSearchControl
{
public:
    GuiTextSearchAndResultsControl(CSkin* skin, CImageManager* images, const char* sectionName,
                                   const juce::Font& font, int drawTextFlags, int searchNotification,
                                   int editEndedNotification);
    ~GuiTextSearchAndResultsControl() override;

    void Layout() override;
    void LoadResultsSkin(const char* sectionName, const juce::Font& font, int drawTextFlags);
    void SetResultsText(const char* text);
    GuiTextPanel* GetResultsPanel() const { return m_results; }
    int GetSearchWidth() const { return m_searchWidth; }

private:
    int m_searchWidth = 0;
    int m_resultsLeft = 0;
    GuiTextPanel* m_results = nullptr;
};
