#include "TrackImageChooser.h"

#include "controls/KYRGuiControl.h"
#include "dialogs/DialogTemplateReader.h"
#include "editorcontrols/KYRGuiImage.h"
#include "imagebrowser/CImageListControl.h"
#include "imagebrowser/CThumbnail.h"
#include "platform/resources.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiTextHelpers.h"
#include "text/GuiUtilities.h"
#include "utilities/LanguageStrings.h"
#include "fileutil/Log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace trackimages
{
std::vector<juce::File> ListImageFolder(const juce::File& folder)
{
    std::vector<juce::File> files;
    if (!folder.isDirectory())
        return files;
    for (const juce::File& f : folder.findChildFiles(juce::File::findFiles, false))
        if (!f.getFileName().startsWithChar('.'))
            files.push_back(f);
    // The file system lists in no fixed order here: by name, so a listing is repeatable.
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });
    return files;
}

std::vector<ImageEntry> CollectImages(const juce::File& stockFolder, const juce::File& userFolder)
{
    std::vector<ImageEntry> images;
    for (const juce::File& f : ListImageFolder(stockFolder))
        images.push_back({f.getFullPathName().toStdString(), true});
    for (const juce::File& f : ListImageFolder(userFolder))
        images.push_back({f.getFullPathName().toStdString(), false});
    return images;
}

int FindCurrentImage(const std::vector<ImageEntry>& images, const std::string& currentFileName)
{
    if (currentFileName.empty())
        return -1;
    for (size_t i = 0; i < images.size(); ++i)
        if (juce::File(images[i].path).getFileName().toStdString() == currentFileName)
            return static_cast<int>(i);
    return -1;
}

bool IsRemovable(const juce::File& file, const juce::File& userFolder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::canonical(userFolder.getFullPathName().toStdString(), ec);
    if (ec)
        return false;
    const fs::path target = fs::canonical(file.getFullPathName().toStdString(), ec);
    if (ec || !fs::is_regular_file(target, ec) || target.parent_path() != folder)
        return false;
    return true;
}

int SelectionAfterRemoval(int removedIndex, int countAfter)
{
    if (countAfter <= 0)
        return -1;
    return std::min(std::max(removedIndex, 0), countAfter - 1);
}
} // namespace trackimages

namespace
{
constexpr const char* kTerminateMessage = "TerminateImageProcessingThread";

void DrainedCallback(std::uintptr_t user)
{
    if (auto* dialog = reinterpret_cast<CTrackImageChooser*>(user))
        dialog->MarkLoadingDone();
}

void SelectionCallback(CThumbnail* item, int, std::uintptr_t user)
{
    if (auto* dialog = reinterpret_cast<CTrackImageChooser*>(user))
        dialog->OnSelectionChanged(item);
}

void OpenCallback(CThumbnail* item, unsigned, std::uintptr_t user)
{
    if (auto* dialog = reinterpret_cast<CTrackImageChooser*>(user))
        dialog->OnImageChosen(item);
}

std::string CacheWithToolkit(const std::string& path)
{
    char name[1040] = {};
    if (!KYRGuiImage::CacheImage(path.c_str(), name, sizeof name))
        return {};
    return name;
}

int IdOf(void* data) { return static_cast<int>(reinterpret_cast<std::intptr_t>(data)); }
} // namespace

CTrackImageChooser::CTrackImageChooser(ITrackImageTarget& target, const juce::File& stockFolder,
                                       const juce::File& userFolder, bool modal)
    : KYRGuiDialog(modal, false, "mdgeneric", kTemplateId, "Track Image Chooser Dialog"),
      m_target(target),
      m_stockFolder(stockFolder),
      m_userFolder(userFolder)
{
    confirmRemove = [this](const std::string& path) {
        // The question names the file; a language text with other conversions is not used.
        char format[512];
        LoadCheckedFormat("TIC_RemoveQBody", "s", "Remove \"%s\"?", format, sizeof format);
        char question[1024];
        std::snprintf(question, sizeof question, format, juce::File(path).getFileName().toRawUTF8());
        char title[256];
        MyLoadString("TIC_RemoveQ", title, sizeof title);
        return MessageBoxA(GetDialogHwnd(), question, title, MB_YESNO | MB_ICONQUESTION) == IDYES;
    };
    chooseImageFile = [] {
        juce::FileChooser chooser(LoadLocalStringNoMnemonic("LOAD_ImgFileOpenTitle"),
                                  juce::File::getSpecialLocation(juce::File::userPicturesDirectory),
                                  "*.jpg;*.gif;*.png;*.bmp");
        return chooser.browseForFileToOpen() ? chooser.getResult().getFullPathName().toStdString() : std::string();
    };
    cacheImage = CacheWithToolkit;
}

CTrackImageChooser::~CTrackImageChooser()
{
    // Hidden first; the grid's destructor stops and joins its loader before anything it uses goes.
    HideWindow();
    if (m_grid != nullptr)
    {
        m_grid->LockList();
        m_grid->ClearQueue();
        m_grid->UnlockList();
        if (m_grid->GetParent() != nullptr)
            m_grid->GetParent()->RemoveChild(m_grid.get(), false);
        m_grid.reset();
    }
}

bool CTrackImageChooser::Run(HWND parent)
{
    const POINT place{300, 180};
    return Go(pv::ThisModule(), parent, 0, 0, false, &place, false, 0);
}

bool CTrackImageChooser::InitRezGuiControls(int, int)
{
    BuildImageGrid();
    SetTitleByKey("TIC_Title");
    SetControlTextByKey(kAddButton, "TIC_Choose", 128);
    SetControlTextByKey(kRemoveButton, "TIC_Remove", 128);
    SetControlTextByKey(1, "OK", 64);
    SetControlTextByKey(2, "Cancel", 64);
    m_initialised = true;
    return true;
}

bool CTrackImageChooser::BuildImageGrid()
{
    // The frame only marks the grid's place; a hidden static may have no control.
    juce::Rectangle<int> area;
    KYRGuiObject* parent = GetClientArea();
    if (KYRGuiObject* frame = GetControl(kGridFrame))
    {
        frame->Hide();
        area = frame->GetRectInParentAlt();
        parent = frame->GetParent();
    }
    else
    {
        LoadedDialogTemplate loaded;
        if (ReadDialogTemplateResource(pv::ThisModule(), kTemplateId, loaded))
            for (const TemplateItem& item : loaded.items)
                if (static_cast<int>(item.record.id) == kGridFrame)
                    area = {item.record.x, item.record.y, item.record.cx, item.record.cy};
    }
    if (area.isEmpty() || parent == nullptr)
        return false;
    m_grid = std::make_unique<CImageListControl>(gGuiToolkit.skin);
    m_grid->SetSize(area.getWidth() + 1, area.getHeight() + 1);
    ImageListSetup setup;
    setup.ownerWindow = GetDialogHwnd();
    setup.listName = "vyo";
    setup.thumbnailWidth = 65;
    setup.thumbnailHeight = 65;
    setup.flags = 0x1000280 | kImageListUnsorted | kImageListPlaceholders;
    static const std::string cacheFolder =
        juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pv-track-image-thumbnails")
            .getFullPathName().toStdString();
    juce::File(cacheFolder).createDirectory();
    setup.cacheFolder = cacheFolder.c_str();
    setup.menuFlags = 0x10000;
    setup.queueDrained = &DrainedCallback;
    setup.queueDrainedUser = reinterpret_cast<std::uintptr_t>(this);
    setup.selectionChanged = &SelectionCallback;
    setup.selectionUser = reinterpret_cast<std::uintptr_t>(this);
    setup.open = &OpenCallback;
    setup.openUser = reinterpret_cast<std::uintptr_t>(this);
    m_grid->Create(setup);
    m_grid->SetID(kGridId);
    parent->AddChild(m_grid.get(), area.getX(), area.getY());
    m_grid->KYRGuiObject::Show();

    m_images = trackimages::CollectImages(m_stockFolder, m_userFolder);
    m_loadingDone = m_images.empty();
    for (const trackimages::ImageEntry& image : m_images)
        m_grid->AddImage(image.path.c_str());
    const int current = trackimages::FindCurrentImage(m_images, m_target.GetImageFileName());
    if (current >= 0 && !SelectPath(m_images[static_cast<size_t>(current)].path))
        LogFmtA("CTrackImageChooser::BuildImageGrid - %s not in the grid", m_images[static_cast<size_t>(current)].path.c_str());
    return true;
}

std::string CTrackImageChooser::GetSelectedPath() const { return m_selectedPath; }

void CTrackImageChooser::OnSelectionChanged(CThumbnail* item)
{
    m_selectedPath = item != nullptr ? item->GetPath() : std::string();
}

bool CTrackImageChooser::SelectPath(const std::string& path)
{
    if (m_grid == nullptr)
        return false;
    const int index = m_grid->FindItem(path.c_str());
    if (index < 0)
        return false;
    m_grid->SelectItem(index, 0, true, 0);
    m_selectedPath = path;
    return true;
}

void CTrackImageChooser::HandleNotification(int message, void* data, Observable* from)
{
    if (m_initialised && (message == kNotifyClick || message == kGuiButtonPressed))
    {
        switch (IdOf(data))
        {
        case 1:
            OnOK();
            return;
        case 2:
            EndDialog(false);
            return;
        case kAddButton:
            OnAddOwnImage();
            return;
        case kRemoveButton:
            OnRemove();
            return;
        default:
            break;
        }
    }
    KYRGuiDialog::HandleNotification(message, data, from);
}

void CTrackImageChooser::OnOK()
{
    const std::string selected = GetSelectedPath();
    if (!selected.empty() && m_target.HasImageControl())
    {
        juce::MouseCursor::showWaitCursor();
        const std::string cached = cacheImage(selected);
        if (!cached.empty())
            m_target.ApplyToSelectedTracks(cached);
        juce::MouseCursor::hideWaitCursor();
    }
    EndDialog(true);
}

void CTrackImageChooser::OnAddOwnImage()
{
    const std::string chosen = chooseImageFile ? chooseImageFile() : std::string();
    if (chosen.empty())
        return;
    juce::MouseCursor::showWaitCursor();
    const std::string cached = cacheImage(chosen);
    juce::MouseCursor::hideWaitCursor();
    if (cached.empty())
        return; // nothing applied; the dialog stays open
    m_target.SetImage(cached);
    EndDialog(true);
}

void CTrackImageChooser::OnRemove()
{
    const std::string selected = GetSelectedPath();
    if (selected.empty() || m_grid == nullptr)
        return;
    // Only the user's own pictures: a stock picture stays, whatever the grid holds.
    if (!trackimages::IsRemovable(juce::File(selected), m_userFolder))
        return;
    if (confirmRemove && !confirmRemove(selected))
        return;
    const int index = m_grid->FindItem(selected.c_str());
    m_grid->RemoveItem(index);
    juce::File(selected).deleteFile();
    m_images.erase(std::remove_if(m_images.begin(), m_images.end(),
                                  [&](const trackimages::ImageEntry& e) { return e.path == selected; }),
                   m_images.end());
    m_selectedPath.clear();
    const int next = trackimages::SelectionAfterRemoval(index, m_grid->GetItemCount());
    if (CThumbnail* item = next >= 0 ? m_grid->GetItem(next) : nullptr)
        SelectPath(item->GetPath());
}

void CTrackImageChooser::OnImageChosen(CThumbnail* item)
{
    if (item == nullptr)
        return;
    juce::MouseCursor::showWaitCursor();
    const std::string cached = cacheImage(item->GetPath());
    if (!cached.empty())
    {
        m_target.SetImage(cached);
        if (OnClose())
            EndDialog(true);
    }
    juce::MouseCursor::hideWaitCursor();
}

bool CTrackImageChooser::LoaderIdle() { return m_loadingDone.load() || m_grid->GetQueueLength() == 0; }

bool CTrackImageChooser::OnClose()
{
    if (m_grid == nullptr || LoaderIdle())
        return true;
    m_grid->LockList();
    m_grid->ClearQueue();
    m_grid->UnlockList();
    ++m_terminationPolls;
    sendActionMessage(kTerminateMessage);
    return false;
}

void CTrackImageChooser::actionListenerCallback(const juce::String& message)
{
    KYRGuiDialog::actionListenerCallback(message);
    if (message != kTerminateMessage)
        return;
    if (m_grid != nullptr && !LoaderIdle() && m_terminationPolls <= kMaxTerminationPolls)
    {
        ++m_terminationPolls;
        sendActionMessage(kTerminateMessage);
        return;
    }
    StopLoaderAndClose();
}

void CTrackImageChooser::StopLoaderAndClose()
{
    HideWindow();
    m_windowGone = true;
    EndDialog(false);
}
