// The project page of the details panel: its fields, notes, location and
// revisions buttons, the hover highlight and the edits into the project.
#include "CProjectTab2.h"

#include "CProject.h"
#include "UndoSets.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/GuiColorPanel.h"
#include "controls/GuiTextPanel.h"
#include "controls/GuiVarWidthButton.h"
#include "skin/CSkin.h"
#include "skin/GuiTexturePanel.h"
#include "skin/ToolkitSettings.h"

#include "fileutil/Log.h"
#include "platform/win32/winuser.h"
#include "utilities/CUndoMgr.h"
#include "utilities/FileSystemHelpers.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
struct FieldLayout
{
    const char* key;
    int x, y;
    int captionWidth;
    const char* hoverImage;
    const char* normalImage;
};

constexpr FieldLayout kFields[CProjectTab2::kFieldCount] = {
    {"proj_tab2_Title", 18, 45, 56, "proj-tab-text-back-hi", "proj-tab-text-back-normal"},
    {"proj_tab2_Author", 18, 67, 56, "proj-tab-text-back-hi", "proj-tab-text-back-normal"},
    {"proj_tab2_Album", 18, 89, 56, "proj-tab-text-back-hi", "proj-tab-text-back-normal"},
    {"proj_tab2_Genre", 18, 111, 56, "proj-tab-text-back-small-hi", "proj-tab-text-back-small-normal"},
    {"proj_tab2_Year", 18, 133, 56, "proj-tab-text-back-small-hi", "proj-tab-text-back-small-normal"},
    {"proj_tab2_Copyright", 322, 45, 56, "proj-tab-text-back-hi", "proj-tab-text-back-normal"},
    {"proj_tab2_Comments", 322, 67, 120, "proj-tab-text-back-comment-hi", "proj-tab-text-back-comment-normal"},
};
constexpr int kCommentsField = 6;
constexpr int kYearField = 4;
constexpr int kGenreField = 3;
constexpr std::size_t kTextLimit = 255;
constexpr std::size_t kCommentsLimit = 1023;
constexpr int kNotesX = 630;
constexpr int kNotesY = 45;
// The created sizes of the field backgrounds (the skin's elements are solid).
constexpr int kFieldWidth = 290;
constexpr int kFieldHeight = 20;
constexpr int kCommentsHeight = 60;

juce::Colour SkinColour(const char* name, COLORREF fallback)
{
    const COLORREF c = GetSkinElementColour(name, fallback);
    return juce::Colour(static_cast<juce::uint8>(c & 0xFF), static_cast<juce::uint8>((c >> 8) & 0xFF),
                        static_cast<juce::uint8>((c >> 16) & 0xFF));
}

bool Contains(const juce::Component* c, POINT p)
{
    // Bounds relative to the page: every component of the page sits on its background at 0, 0.
    if (c == nullptr || !c->isVisible())
        return false;
    juce::Rectangle<int> r = c->getBounds();
    for (const juce::Component* parent = c->getParentComponent(); parent != nullptr && parent->getParentComponent() != nullptr;
         parent = parent->getParentComponent())
    {
        if (dynamic_cast<const CProjectTab2*>(parent) != nullptr)
            break;
        r = r.translated(parent->getX(), parent->getY());
    }
    return r.contains(p.x, p.y);
}

std::string CutText(const std::string& text, std::size_t limit)
{
    return text.size() <= limit ? text : text.substr(0, limit);
}
} // namespace

std::string ProjectFileToReveal(const std::string& folder)
{
    std::error_code e;
    std::string found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, e))
    {
        const std::string name = entry.path().filename().string();
        if (name.size() < 6 || !entry.is_regular_file(e))
            continue;
        std::string ext = name.substr(name.size() - 6);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        // The first in name order, so that the choice does not depend on the directory's order.
        if (ext == ".plv10" && (found.empty() || entry.path().string() < found))
            found = entry.path().string();
    }
    return found.empty() ? folder : found;
}

void RevealPathInFileBrowser(const std::string& path)
{
    std::error_code e;
    // A folder is opened itself; a file through the folder that holds it (never opened or run).
    if (std::filesystem::is_directory(path, e))
        OpenContainingFolder((path.back() == '/' ? path : path + "/").c_str(), nullptr);
    else
        OpenContainingFolder(path.c_str(), nullptr);
}

class CProjectTab2::Container : public KYRGuiObject
{
public:
    explicit Container(CProjectTab2* owner) : tab(owner) { setName("project container"); }
    bool OnMouse(int code, POINT, int, const juce::MouseEvent&) override { return code == 6 || code == 7; }

private:
    CProjectTab2* tab;
};

class CProjectTab2::PartsListener : public juce::MouseListener
{
public:
    explicit PartsListener(CProjectTab2& owner) : tab(owner) {}
    void mouseMove(const juce::MouseEvent& e) override { tab.DispatchMouse(0, e); }
    void mouseDown(const juce::MouseEvent& e) override
    {
        if (e.mods.isLeftButtonDown())
            tab.DispatchMouse(3, e);
    }

private:
    CProjectTab2& tab;
};

CProjectTab2::CProjectTab2(IProjectTabHost& owner) : CDockableGuiTabPage("project"), host(owner)
{
    std::snprintf(m_szCaption, sizeof m_szCaption, "%s", LoadKeyText("TAB_PD").c_str());
    m_nMinHeight = 160;
}

CProjectTab2::~CProjectTab2()
{
    if (container != nullptr && partsListener != nullptr)
        container->removeMouseListener(partsListener.get());
    if (observed != nullptr)
        observed->RemoveObserver(this);
    for (Field& f : fields)
    {
        delete f.editor;
        delete f.caption;
        delete f.background;
    }
    delete locationIcon;
    delete locationBody;
    delete revisionsButton;
    delete notesEditor;
    delete notesBackground;
    delete authorCaption;
    delete notesCaption;
    delete header;
    delete background;
    delete container;
}

bool CProjectTab2::Create(int x, int y, int width, int height)
{
    if (!CGuiTabPage::Create(x, y, width, height))
        return false;
    setName("project");
    CImageManager* images = gGuiToolkit.imageManager;
    CSkin* skin = &GetGlobalSkin();
    const juce::Colour textColour = SkinColour("proj-tab-text-color", 0x00E4DEDC);
    const juce::Font font(13.0f);

    container = new Container(this);
    container->SetSize(width, height);
    AddChild(container, 0, 0);
    container->Show();

    background = new GuiTexturePanel("proj-background", juce::Colour(), 0, width, height, images, skin);
    background->setName("proj-background");
    container->AddChild(background, 0, 0);
    background->Show();
    header = new GuiTexturePanel("proj-tab-header", juce::Colour(), 0, width, 40, images, skin);
    header->setName("proj-tab-header");
    background->AddChild(header, 0, 0);
    header->Show();

    auto caption = [&](const char* key, int cx, int cy) {
        auto* panel = new GuiTextPanel(300, 30, font, textColour, static_cast<int>(DT_LEFT | DT_VCENTER));
        panel->setName(key);
        panel->SetText(LoadKeyText(key).c_str());
        header->AddChild(panel, cx, cy);
        panel->Show();
        return panel;
    };
    authorCaption = caption("proj_tab2_author_info", 18, 5);
    notesCaption = caption("proj_tab2_projNotes", 630, 5);

    for (int i = 0; i < kFieldCount; ++i)
    {
        const FieldLayout& l = kFields[i];
        Field& f = fields[static_cast<std::size_t>(i)];
        const bool comments = i == kCommentsField;
        const char* image = comments ? "proj-tab-text-back-comment-normal" : "proj-tab-text-back-normal";
        f.background = new GuiTexturePanel(image, juce::Colour(), 0, kFieldWidth, comments ? kCommentsHeight : kFieldHeight,
                                           images, skin);
        f.background->setName(juce::String("bg:") + l.key);
        background->AddChild(f.background, l.x, l.y);
        f.background->Show();

        f.caption = new GuiTextPanel(l.captionWidth, 20, font, textColour, static_cast<int>(DT_LEFT | DT_VCENTER));
        f.caption->setName(juce::String("title:") + l.key);
        f.caption->SetText(LoadKeyText(l.key).c_str());
        f.background->AddChild(f.caption, comments ? 5 : 0, 0);
        f.caption->Show();

        const int editWidth = comments ? kFieldWidth - 10 : kFieldWidth - l.captionWidth - 15;
        const int editHeight = comments ? kCommentsHeight - 20 : 20;
        const int flags = comments ? static_cast<int>(DT_LEFT | DT_TOP) : static_cast<int>(DT_LEFT | DT_VCENTER);
        f.editor = new CEditTextPanel(editWidth, editHeight, font, textColour, flags, this, 2100 + i);
        f.editor->setName(juce::String("textPanel:") + l.key);
        f.editor->SetEditable(comments, true, false);
        f.editor->SetEditable(true);
        f.editor->SetNotifications(0, 0, kTextChanged, 0);
        f.background->AddChild(f.editor, comments ? 5 : l.captionWidth + 10, comments ? 20 : 0);
        f.editor->Show();
        f.editor->AddObserver(this);
        AddToTabOrder(f.editor, i);
    }

    locationIcon = new GuiButton(kLocationIconId, "project-file-loc", nullptr, nullptr, 1001, 0, -1, true);
    locationIcon->setName("proj change button");
    background->AddChild(locationIcon, 18, 155);
    locationIcon->Show();
    locationIcon->AddObserver(this);
    locationBody = new GuiButton(kLocationBodyId, "project-file-loc-body", nullptr, nullptr, 1001, 0, -1, true);
    locationBody->setName("proj loc button body");
    locationBody->SetFont(juce::Font(11.0f));
    for (int s = 0; s < 4; ++s)
        locationBody->SetTextColor(textColour, s, true);
    background->AddChild(locationBody, 18 + locationIcon->getWidth(), 155);
    locationBody->Show();
    locationBody->AddObserver(this);
    revisionsButton = new GuiVarWidthButton(kRevisionsId, "mdgeneric-button-generic", "proj_tab2_Revert",
                                            "proj_tab2_Revert.tooltip", 120, 23);
    revisionsButton->setName("revisions button");
    background->AddChild(revisionsButton, 18, 185);
    revisionsButton->Show();
    revisionsButton->AddObserver(this);

    notesBackground = new GuiColorPanel(std::max(1, width - kNotesX - 15), std::max(1, height - kNotesY - 15));
    notesBackground->setName("notesBackground");
    notesColour = SkinColour("project-notes-back", 0x00302E2C);
    notesBackground->SetColour(notesColour);
    background->AddChild(notesBackground, kNotesX, kNotesY);
    notesBackground->Show();
    notesFont = std::make_unique<juce::Font>(13.0f);
    notesEditor = new CEditTextPanel(notesBackground->getWidth(), notesBackground->getHeight(), *notesFont, textColour,
                                     static_cast<int>(DT_LEFT | DT_TOP), this, kNotesId);
    notesEditor->setName("editNotesControl");
    notesEditor->SetEditable(true, true, false);
    notesEditor->SetEditable(true);
    notesEditor->SetNotifications(0, 0, kTextChanged, 0);
    notesBackground->AddChild(notesEditor, 0, 0);
    notesEditor->Show();
    notesEditor->AddObserver(this);
    AddToTabOrder(notesEditor, kFieldCount);

    partsListener = std::make_unique<PartsListener>(*this);
    container->addMouseListener(partsListener.get(), true);
    UpdateRevisionsButton();
    if (CProject* project = host.GetProject())
    {
        observed = project;
        project->AddObserver(this);
    }
    return true;
}

void CProjectTab2::Resize(int width, int height)
{
    if (width == 0 || height == 0)
        return;
    CGuiTabPage::Resize(width, height);
    if (container == nullptr)
        return;
    container->SetSize(width, height);
    background->SetSize(width, height);
    header->SetSize(width, header->getHeight());
    const int notesWidth = width - kNotesX - 15;
    const int notesHeight = std::max(1, height - kNotesY - 15);
    notesBackground->SetSize(notesWidth, notesHeight);
    notesEditor->SetSize(notesWidth, notesHeight);
}

CEditTextPanel* CProjectTab2::GetFieldEditor(int index) const
{
    return index >= 0 && index < kFieldCount ? fields[static_cast<std::size_t>(index)].editor : nullptr;
}

GuiTexturePanel* CProjectTab2::GetFieldBackground(int index) const
{
    return index >= 0 && index < kFieldCount ? fields[static_cast<std::size_t>(index)].background : nullptr;
}

void CProjectTab2::UpdateFromProject()
{
    CProject* project = host.GetProject();
    if (project == nullptr || container == nullptr)
        return;
    const ProjectSongInfo& info = project->SongInfo();
    char year[32] = {};
    std::snprintf(year, sizeof year, "%d", static_cast<int>(info.year));
    const std::string values[kFieldCount] = {info.title, info.author, info.album, info.genre, year, info.copyright,
                                             info.comments};
    for (int i = 0; i < kFieldCount; ++i)
        fields[static_cast<std::size_t>(i)].editor->SetText(values[i].c_str());
    const std::string& location = project->GetProjectFolder();
    locationBody->SetCaption(location.c_str());
    locationBody->SetTooltip(location.c_str());
    const std::string& notes = project->GetProjectNotes();
    if (notes != notesEditor->GetText())
    {
        notesEditor->SetText(notes.c_str());
        Resize(getWidth(), getHeight());
    }
    UpdateRevisionsButton();
    repaint();
}

void CProjectTab2::UpdateRevisionsButton()
{
    if (revisionsButton == nullptr)
        return;
    CProject* project = host.GetProject();
    revisionsButton->SetEnabled(project != nullptr && project->IsBackupAvailableFlag());
}

bool CProjectTab2::IsEditingNotes(POINT) const
{
    if (notesEditor == nullptr)
        return false;
    return notesEditor->IsBeingEdited() || notesEditor->hasKeyboardFocus(true);
}

void CProjectTab2::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, 1001, kTextChanged, 1218, 0x60000001, -1);
}

void CProjectTab2::Notify(int message, void* data, Observable* from)
{
    const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    switch (message)
    {
    case 1001:
        if (id == kLocationBodyId || id == kLocationIconId)
            RevealProjectFile();
        break;
    case 1218:
        UpdateRevisionsButton();
        break;
    case 0x60000001:
        if (id == kRevisionsId)
            if (CProject* project = host.GetProject())
                host.OpenRevertDialog(*project);
        break;
    case kTextChanged:
        OnTextChanged(dynamic_cast<CEditTextPanel*>(from));
        break;
    default:
        break;
    }
}

void CProjectTab2::RevealProjectFile()
{
    CProject* project = host.GetProject();
    if (project == nullptr || project->GetProjectFolder().empty())
        return;
    host.RevealInFileBrowser(ProjectFileToReveal(project->GetProjectFolder()));
}

void CProjectTab2::OnTextChanged(CEditTextPanel* editor)
{
    CProject* project = host.GetProject();
    if (editor == nullptr || project == nullptr)
        return;
    ProjectSongInfo& info = project->SongInfo();
    const std::string text = editor->GetText() != nullptr ? editor->GetText() : "";
    if (editor == notesEditor)
    {
        project->SetProjectNotes(text);
        Resize(getWidth(), getHeight());
    }
    else
    {
        int index = -1;
        for (int i = 0; i < kFieldCount; ++i)
            if (fields[static_cast<std::size_t>(i)].editor == editor)
                index = i;
        switch (index)
        {
        case 0:
            info.title = CutText(text, kTextLimit);
            break;
        case 1:
            info.author = CutText(text, kTextLimit);
            break;
        case 2:
            info.album = CutText(text, kTextLimit);
            break;
        case kGenreField:
            project->SetGenre(text);
            break;
        case kYearField:
        {
            char* end = nullptr;
            const long value = std::strtol(text.c_str(), &end, 10);
            if (end != text.c_str() && value > 0 && value <= INT32_MAX)
                info.year = static_cast<std::int32_t>(value);
            // Other input goes back to the stored year.
            char year[32] = {};
            std::snprintf(year, sizeof year, "%d", static_cast<int>(info.year));
            if (text != year)
                editor->SetText(year);
            break;
        }
        case 5:
            info.copyright = CutText(text, kTextLimit);
            break;
        case kCommentsField:
            info.comments = CutText(text, kCommentsLimit);
            break;
        default:
            return;
        }
    }
    GetGlobalUndoManager().SetDirty(1);
}

// ---- mouse ----

int CProjectTab2::FieldAt(POINT point) const
{
    for (int i = 0; i < kFieldCount; ++i)
    {
        const Field& f = fields[static_cast<std::size_t>(i)];
        if (Contains(f.background, point) || Contains(f.caption, point) || Contains(f.editor, point))
            return i;
    }
    return -1;
}

bool CProjectTab2::OnNotes(POINT point) const
{
    return Contains(notesBackground, point) || Contains(notesEditor, point);
}

bool CProjectTab2::AnyEditorOpen() const
{
    for (const Field& f : fields)
        if (f.editor != nullptr && f.editor->IsBeingEdited())
            return true;
    return notesEditor != nullptr && notesEditor->IsBeingEdited();
}

void CProjectTab2::UpdateHover(POINT point)
{
    const int field = FieldAt(point);
    const int hovered = field >= 0 ? field : (OnNotes(point) ? kFieldCount : -1);
    if (hovered == lastHovered || AnyEditorOpen())
        return;
    for (int i = 0; i < kFieldCount; ++i)
    {
        const FieldLayout& l = kFields[i];
        GuiTexturePanel* back = fields[static_cast<std::size_t>(i)].background;
        // Only a background whose image changes is repainted (SetSkinElement without force).
        back->SetSkinElement(i == field ? l.hoverImage : l.normalImage);
    }
    const juce::Colour notes = hovered == kFieldCount ? SkinColour("project-notes-back-hi", 0x00403C38)
                                                      : SkinColour("project-notes-back", 0x00302E2C);
    if (notes != notesColour)
    {
        notesColour = notes;
        notesBackground->SetColour(notes);
    }
    lastHovered = hovered;
}

bool CProjectTab2::DispatchMouse(int code, const juce::MouseEvent& event)
{
    juce::Component* origin = event.originalComponent;
    if (origin == nullptr || dynamic_cast<GuiButton*>(origin) != nullptr)
        return false;
    // A press inside an editor is the editor's own.
    for (juce::Component* c = origin; c != nullptr && c != this; c = c->getParentComponent())
        if (code == 3 && dynamic_cast<CEditTextPanel*>(c) != nullptr)
            return false;
    const juce::Point<int> at = getLocalPoint(origin, event.getPosition());
    return OnMouse(code, POINT{at.x, at.y}, MouseEventKeyFlags(event.mods), event);
}

bool CProjectTab2::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (container == nullptr)
        return false;
    GuiButton* buttons[] = {locationIcon, locationBody, revisionsButton};
    GuiButton* button = nullptr;
    for (GuiButton* b : buttons)
        if (Contains(b, point))
            button = b;
    auto relative = [&](GuiButton* b) {
        const juce::Point<int> at = b->getLocalPoint(this, juce::Point<int>(point.x, point.y));
        return POINT{at.x, at.y};
    };
    if (code == 0 || code == 3)
    {
        const bool live = (IsUndocked() && GetDetachedWindow() != nullptr) || host.AreDockedPagesLive() ||
                          host.IsMainWindowActive();
        if (!live)
            return false;
        if (button != nullptr)
        {
            button->OnMouse(code, relative(button), keyFlags, event);
            return true;
        }
        const int before = lastHovered;
        const bool editorOpen = AnyEditorOpen();
        UpdateHover(point);
        if (code == 0)
            return false;
        const int field = FieldAt(point);
        const int target = field >= 0 ? field : (OnNotes(point) ? kFieldCount : -1);
        if (editorOpen && target != before)
            return false;
        if (field >= 0)
        {
            fields[static_cast<std::size_t>(field)].editor->StartEditing();
            return true;
        }
        if (Contains(notesEditor, point) ||
            (Contains(notesBackground, point) && point.x <= notesBackground->getRight()))
        {
            notesEditor->StartEditing();
            return true;
        }
        return false;
    }
    if (code == 1 || code == 2)
    {
        if (button == nullptr)
            return false;
        button->OnMouse(code, relative(button), keyFlags, event);
        return true;
    }
    return code == 6 || code == 7;
}
