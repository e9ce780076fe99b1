#include "controls/GuiTextSearchControl.h"

#include "controls/GuiButton.h"
#include "display/DisplayHelpers.h"
#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/DataPaths.h"
#include "text/GuiTextHelpers.h"

#include <cstring>

// --- The field, its label and its editor ---

bool SearchControlTextEditor::keyPressed(const juce::KeyPress& key)
{
    // While the list is open its keys reach it through the label's listeners.
    if (m_searchTarget && m_searchTarget->IsListOpen())
    {
        const int code = key.getKeyCode();
        if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey || code == juce::KeyPress::returnKey
            || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
            return true;
    }
    return EditPanelTextEditor::keyPressed(key);
}

juce::TextEditor* CSearchControlEditPanelLabel::createEditorComponent()
{
    return InstallEditor(new SearchControlTextEditor(this));
}

void CSearchControlEditPanelLabel::editorShown(juce::TextEditor* editor)
{
    if (auto* search = dynamic_cast<SearchControlTextEditor*>(editor))
        search->m_searchTarget = m_searchTarget;
    // Escape and Return go on to the dialog or the list.
    m_returnEscapeConsumed = false;
    EditPanelLabel::editorShown(editor);
}

CSearchControlEditTextPanel::CSearchControlEditTextPanel(int width, int height, const juce::Font& font,
                                                         juce::Colour textColour, int drawTextFlags)
    : CEditTextPanel(width, height, font, textColour, drawTextFlags, nullptr, 0)
{
    CreateEditLabel();
}

EditPanelLabel* CSearchControlEditTextPanel::NewEditLabel()
{
    auto* label = new CSearchControlEditPanelLabel(this);
    label->setName("Search Control Label");
    label->setText({}, juce::dontSendNotification);
    label->m_searchTarget = m_searchTarget;
    return label;
}

void CSearchControlEditTextPanel::SetSearchTarget(SearchListTarget* target)
{
    m_searchTarget = target;
    if (auto* label = dynamic_cast<CSearchControlEditPanelLabel*>(GetEditLabel()))
    {
        label->m_searchTarget = target;
        if (auto* editor = dynamic_cast<SearchControlTextEditor*>(label->getCurrentTextEditor()))
            editor->m_searchTarget = target;
    }
}

// --- GuiTextSearchControl ---

GuiTextSearchControl::GuiTextSearchControl(CSkin* skin, CImageManager* images, const char* sectionName,
                                           const juce::Font& font, int drawTextFlags, int searchNotification,
                                           int editEndedNotification)
    : GuiTexturePanel(images, skin, 1, 1), m_imageManager(images), m_skinFile(skin),
      m_searchNotification(searchNotification), m_editEndedNotification(editEndedNotification)
{
    LoadSkin(sectionName, font, drawTextFlags);
}

GuiTextSearchControl::~GuiTextSearchControl()
{
    DeleteParts();
    RemoveAllObservers();
}

void GuiTextSearchControl::DeleteParts()
{
    auto drop = [this](auto*& part) {
        if (!part)
            return;
        part->RemoveObserver(this);
        RemoveChild(part, true);
        delete part;
        part = nullptr;
    };
    drop(m_cancelButton);
    drop(m_searchButton);
    drop(m_iconButton);
    drop(m_field);
}

void GuiTextSearchControl::LoadSkin(const char* sectionName, const juce::Font& font, int drawTextFlags)
{
    if (!m_skinFile)
        return;
    const char* section = sectionName ? sectionName : "";
    DeleteParts();
    SetTransparent(true);

    // Background: the section's image, else a solid colour at 100 x 20.
    TSkinElement background;
    bool haveImage = false;
    if (m_skinFile->GetFileElement(section, "bg image", background) && m_imageManager)
    {
        if (juce::Drawable* probe = m_imageManager->AddJuceImage(juce::String(ResolveDataPath(background.path))))
        {
            const auto bounds = probe->getDrawableBounds();
            m_imageManager->RemoveJuceImage(probe);
            GuiTexturePanel::SetSize(juce::roundToInt(bounds.getRight()), juce::roundToInt(bounds.getBottom()));
            SetSkinElementRecord(background);
            haveImage = true;
        }
    }
    if (!haveImage)
    {
        SetSolidColour(m_skinFile->GetCOLORREF(section, "text bg color", 0xC0C0C0));
        GuiTexturePanel::SetSize(100, 20);
    }

    // A part button with its state images from the section's keys.
    auto makeButton = [this, section](int id, int message, const char* name, const char* normal, const char* hover,
                                      const char* pushed) {
        auto* button = new GuiButton(id, nullptr, nullptr, nullptr, message, 0, -1, false);
        button->SetName(name);
        button->setName(name);
        char path[520];
        const char* keys[3] = {normal, hover, pushed};
        for (int state = kButtonNormal; state <= kButtonPushed; ++state)
            if (m_skinFile->GetFilePath(section, keys[state], path, sizeof(path)))
                button->SetStateImageFile(state, path);
        AddChild(button, 0, 0);
        return button;
    };
    m_cancelButton = makeButton(kSearchCancelButtonId, kSearchCancelClicked, "cancel search button", "cancel-normal",
                                "cancel-hover", "cancel-pushed");
    m_cancelButton->AddObserver(this);
    m_cancelButton->Hide();
    m_searchButton = makeButton(kSearchButtonId, kSearchButtonClicked, "search button", "search-normal",
                                "search-hover", "search-pushed");
    m_searchButton->AddObserver(this);
    m_iconButton = makeButton(kSearchIconButtonId, kSearchIconClicked, "search icon button", "search-icon",
                              "search-icon", "search-icon");

    const juce::Colour textColour =
        ColourFromCOLORREF(m_skinFile->GetCOLORREF(section, "text color", 0x000000)).withAlpha(1.0f);
    m_field = new CSearchControlEditTextPanel(GetWidth(), GetHeight(), font, textColour, drawTextFlags);
    m_field->SetName("search control");
    m_field->setName("search control");
    m_field->SetNotifications(m_searchNotification, 0, m_searchNotification,
                              m_editEndedNotification > 0 ? m_editEndedNotification : -1);
    m_field->SetTransparent(true);
    m_field->SetEditOnClick(true, true, false);
    m_field->SetEditBackgroundColour(juce::Colour(0x00000000));
    m_field->SetBackgroundColour(false, juce::Colour(0x00000000));
    m_field->SetEditColor(textColour);
    m_field->SetEditOutlineColour(juce::Colour(0x00000000));
    m_field->SetSearchTarget(m_searchTarget);
    AddChild(m_field, 0, 0);
    m_field->AddObserver(this);

    m_borderColour = m_skinFile->ReadColour(section, "border color", juce::Colour(0x00000000));
    Layout();
}

void GuiTextSearchControl::NotificationsWanted(Observable* from)
{
    if (m_field && from == static_cast<Observable*>(m_field))
    {
        from->RegisterObservations(this, m_searchNotification, kSearchFieldKeyForward, -1);
        if (m_editEndedNotification > 0)
            from->RegisterObservations(this, m_editEndedNotification, -1);
    }
    else if (m_cancelButton && from == static_cast<Observable*>(m_cancelButton))
        from->RegisterObservations(this, kSearchCancelClicked, -1);
    else if (m_searchButton && from == static_cast<Observable*>(m_searchButton))
        from->RegisterObservations(this, kSearchButtonClicked, -1);
}

void GuiTextSearchControl::Notify(int message, void* data, Observable* from)
{
    if (m_field && from == static_cast<Observable*>(m_field))
    {
        if (message == m_searchNotification)
        {
            SendNotification(m_searchNotification, nullptr);
            m_searchState = 0;
            UpdateButtons();
        }
        else if (m_editEndedNotification > 0 && message == m_editEndedNotification)
        {
            SendNotification(m_editEndedNotification, nullptr);
            UpdateButtons();
        }
        else if (message == kSearchFieldKeyForward && m_keyForwardNotification != 0)
            SendNotification(m_keyForwardNotification, data);
        return;
    }
    if (message == kSearchCancelClicked && m_field)
    {
        m_field->SetText("");
        SendNotification(m_searchNotification, nullptr);
        if (m_cancelNotification > 0)
            SendNotification(m_cancelNotification, nullptr);
        UpdateButtons();
    }
    else if (message == kSearchButtonClicked && m_searchButtonNotification > 0)
    {
        SendNotification(m_searchButtonNotification, nullptr);
        UpdateButtons();
    }
}

const char* GuiTextSearchControl::GetSearchText() const
{
    return m_field ? m_field->GetText() : nullptr;
}

void GuiTextSearchControl::SetSearchText(const char* text)
{
    if (!text)
        text = "";
    const char* current = GetSearchText();
    if (!StringFromMultiByte(current ? current : "").equalsIgnoreCase(StringFromMultiByte(text)))
        m_searchState = 0;
    if (m_field)
        m_field->SetText(text);
    UpdateButtons();
}

void GuiTextSearchControl::SetSearchState(int state)
{
    if (m_instantSearch)
        return;
    m_searchState = state;
    if (m_field)
        m_field->Enable();
    UpdateButtons();
}

void GuiTextSearchControl::SetInstantSearch(bool instant)
{
    m_instantSearch = instant;
    if (!instant)
        SetSearchState(m_searchState);
    else if (m_field)
        m_field->Enable();
    UpdateButtons();
}

void GuiTextSearchControl::StartEditing()
{
    if (m_field)
        m_field->BeginEdit();
}

void GuiTextSearchControl::SetSearchTarget(SearchListTarget* target)
{
    m_searchTarget = target;
    if (m_field)
        m_field->SetSearchTarget(target);
}

void GuiTextSearchControl::UpdateButtons()
{
    if (!m_cancelButton || !m_searchButton)
        return;
    m_cancelButton->Enable();
    m_searchButton->Enable();
    if (m_iconButton)
    {
        if (m_showIcon)
            m_iconButton->Show();
        else
            m_iconButton->Hide();
    }
    const char* text = GetSearchText();
    const bool empty = !text || !*text;
    if (m_instantSearch)
    {
        m_searchButton->Hide();
        if (empty)
            m_cancelButton->Hide();
        else
            m_cancelButton->Show();
        return;
    }
    if (empty)
    {
        m_cancelButton->Hide();
        m_searchButton->Show();
        m_searchButton->Disable();
    }
    if (m_searchState == 1 || m_searchState == 2)
    {
        m_cancelButton->Show();
        m_searchButton->Hide();
    }
    else
    {
        m_cancelButton->Hide();
        m_searchButton->Show();
    }
}

void GuiTextSearchControl::LayoutParts(int width, bool borderInset)
{
    if (!m_cancelButton || !m_searchButton || !m_field)
        return;
    const int y = juce::jmax(0, (GetHeight() - m_cancelButton->GetHeight()) / 2);
    const int buttonX = width - m_rightMargin - m_cancelButton->GetWidth();
    if (m_iconButton)
        m_iconButton->SetPosition(m_leftMargin, y);
    m_searchButton->SetPosition(buttonX, y);
    m_cancelButton->SetPosition(buttonX, y);
    int fieldWidth = buttonX - m_leftMargin - m_rightMargin;
    int fieldX = m_leftMargin;
    if (m_showIcon && m_iconButton)
    {
        fieldWidth -= m_iconButton->GetRight();
        fieldX += m_iconButton->GetRight();
    }
    const int b = borderInset && !m_borderColour.isTransparent() ? 1 : 0;
    m_field->SetSize(juce::jmax(1, fieldWidth), GetHeight() - 2 * b - m_bottomMargin - m_topMargin);
    m_field->SetPosition(fieldX, m_topMargin + b);
    UpdateButtons();
}

void GuiTextSearchControl::Layout()
{
    LayoutParts(GetWidth(), true);
}

void GuiTextSearchControl::SetSize(int width, int height)
{
    GuiTexturePanel::SetSize(width, height);
    Layout();
}

void GuiTextSearchControl::Show(bool deep)
{
    GuiTexturePanel::Show(deep);
    UpdateButtons();
}

void GuiTextSearchControl::paint(juce::Graphics& g)
{
    GuiTexturePanel::paint(g);
    if (!m_borderColour.isTransparent())
    {
        g.setColour(m_borderColour);
        g.drawRect(getLocalBounds(), 1);
    }
}

// --- GuiTextSearchAndResultsControl ---

GuiTextSearchAndResultsControl::GuiTextSearchAndResultsControl(CSkin* skin, CImageManager* images,
                                                               const char* sectionName, const juce::Font& font,
                                                               int drawTextFlags, int searchNotification,
                                                               int editEndedNotification)
    : GuiTextSearchControl(skin, images, sectionName, font, drawTextFlags, searchNotification, editEndedNotification)
{
    LoadResultsSkin(sectionName, font, drawTextFlags);
}

GuiTextSearchAndResultsControl::~GuiTextSearchAndResultsControl()
{
    if (m_results)
    {
        RemoveChild(m_results, true);
        delete m_results;
        m_results = nullptr;
    }
}

void GuiTextSearchAndResultsControl::LoadResultsSkin(const char* sectionName, const juce::Font& font,
                                                     int drawTextFlags)
{
    if (!m_skinFile)
        return;
    const char* section = sectionName ? sectionName : "";
    if (m_results)
    {
        RemoveChild(m_results, true);
        delete m_results;
        m_results = nullptr;
    }
    m_searchWidth = m_skinFile->GetInt(section, "search width", 0);
    if (m_searchWidth < 1)
        m_searchWidth = GetWidth();
    m_resultsLeft = m_skinFile->GetInt(section, "results left", 0);
    if (m_resultsLeft > 0 && m_resultsLeft >= m_searchWidth && m_resultsLeft < GetWidth())
    {
        const juce::Colour colour = ColourFromCOLORREF(m_skinFile->GetCOLORREF(section, "text color", 0x000000));
        m_results = new GuiTextPanel(GetWidth() - m_resultsLeft, GetHeight(), font, colour, drawTextFlags);
        m_results->SetTransparent(true);
        AddChild(m_results, m_resultsLeft, 0);
    }
    if (m_field)
        m_field->SetPlaceholderColorRef(m_skinFile->GetCOLORREF(section, "search label text color", 0x808080));
    Layout();
}

void GuiTextSearchAndResultsControl::Layout()
{
    LayoutParts(m_searchWidth > 0 ? m_searchWidth : GetWidth(), false);
    if (m_results)
    {
        m_results->SetSize(GetWidth() - m_leftMargin - m_resultsLeft - m_rightMargin,
                           GetHeight() - m_bottomMargin - m_topMargin);
        m_results->SetPosition(m_leftMargin + m_resultsLeft, m_topMargin);
    }
}

void GuiTextSearchAndResultsControl::SetResultsText(const char* text)
{
    if (m_results)
        m_results->SetText(text ? text : "");
}
