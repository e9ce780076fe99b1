// The image list control: items, the image queue and its loader thread,
// creation and destruction, sorting, removal, tooltips and settings.
#include "imagebrowser/CImageListControl.h"

#include "display/DisplayHelpers.h"
#include "fileutil/Log.h"
#include "menus/VyoPopupMenu.h"
#include "platform/registry.h"
#include "skin/CSkin.h"
#include "skin/GuiScrollbar.h"
#include "skin/ToolkitSettings.h"
#include "text/GuiUtilities.h"
#include "utilities/CIniFileReader.h"
#include "utilities/LanguageStrings.h"
#include "utilities/TextHelpers.h"
#include "win32/TOffscreenDC.h"
#include "win32/ToolkitServices.h"

#include <algorithm>
#include <cfenv>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace
{
// The control's plain texts, by index; the format texts (1, 2, 3, 24) are loaded as checked formats.
const char* const kImageListTextKeys[kImageListTextCount] = {
    "guitools: Thousands Delimiter",
    nullptr,
    nullptr,
    nullptr,
    "guitools: Delete",
    "guitools: Rename",
    "guitools: Remove thumbnail",
    "guitools: Show Full Size",
    "guitools: Wallpaper",
    "guitools: Tiled",
    "guitools: Tiled Half Size",
    "guitools: Centered",
    "guitools: Stretched",
    "guitools: Stretched underlap",
    "guitools: Stretched overlap",
    "guitools: delete warning",
    "guitools: sort by name",
    "guitools: sort by location",
    "guitools: sort by date",
    "guitools: sort by file size",
    "guitools: Sorting by Name",
    "guitools: Sorting by Location",
    "guitools: Sorting by Date",
    "guitools: Sorting by File Size",
    nullptr,
};

// The named file's text of a format key when its conversions are the expected ones, else the checked one.
std::string FormatFromFile(char* file, const char* key, const char* conversions, const char* checked)
{
    if (file == nullptr)
        return checked;
    char text[512] = {};
    MyLoadString(key, text, sizeof(text), file);
    return std::strcmp(text, key) != 0 && PrintfPatternMatches(text, conversions) ? std::string(text)
                                                                                   : std::string(checked);
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool SamePath(const std::string& a, const std::string& b)
{
    return juce::String(a).equalsIgnoreCase(juce::String(b));
}

std::uint32_t Ticks()
{
    return juce::Time::getMillisecondCounter();
}

std::string Grouped(std::uint64_t value, char separator)
{
    char buffer[64] = {};
    pvtk::FormatNumberWithSeparators(value, buffer, separator);
    return buffer;
}

// The texts used as formats take strings only.
std::string Formatted(const std::string& format, const std::string& a, const std::string& b = {})
{
    char out[512] = {};
    std::snprintf(out, sizeof(out), format.c_str(), a.c_str(), b.c_str());
    return out;
}
}

std::string ImagePathFolder(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// --- Construction and destruction ---------------------------------------------------------------

CImageListControl::CImageListControl(CSkin* skin) : m_skin(skin != nullptr ? skin : gGuiToolkit.skin)
{
    setName("CImageListControl");
    SetAcceptsKeys(true);
    setWantsKeyboardFocus(true);
    const char* section = "image-list-control";
    const COLORREF menu = GetSysColor(COLOR_MENU);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    m_background = ColourFromCOLORREF(m_skin != nullptr ? m_skin->GetCOLORREF(section, "bg color", menu) : menu);
    m_cellBackground = m_skin != nullptr ? m_skin->GetCOLORREF(section, "cell bg color", window) : window;
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF inactive = GetSysColor(COLOR_INACTIVECAPTION);
    m_selectedCellBackground = ColourFromCOLORREF(
        m_skin != nullptr ? m_skin->GetCOLORREF(section, "selected cell bg color", highlight) : highlight);
    m_selectedInactiveCellBackground = ColourFromCOLORREF(
        m_skin != nullptr ? m_skin->GetCOLORREF(section, "selected inactive cell bg color", inactive) : inactive);
    m_loader = std::thread([this] { ProcessImageQueue(); });
    for (int waited = 0; !m_loaderStarted.load() && waited < 2000; waited += 25)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

CImageListControl::~CImageListControl()
{
    if (IsRenaming())
        FinishRename(false);
    // A pause taken here is ended here; one the owner took stays.
    const bool pause = (m_flags & kImageListPlaceholders) != 0 && !m_paused.load();
    if (pause)
        PauseLoader(true, true);
    LockList();
    ClearQueue();
    ClearItems();
    UnlockList();
    if (pause)
        PauseLoader(false, false);
    if (!IsQuiet())
        LogFmtA("Entered CImageListControl::~CImageListControl(), this %p, cleared pending images", this);
    LockList();
    m_terminate = true;
    UnlockList();
    if (!IsQuiet())
        LogFmtA("Entered CImageListControl::~CImageListControl(), this %p, apres-SetTerminateQueueThread", this);
    LockList();
    m_setup.queueDrained = nullptr;
    m_setup.itemAdded = nullptr;
    UnlockList();
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_wake = true;
        m_resume = true;
    }
    m_eventChanged.notify_all();
    // The loader may wait for the message thread (vector pictures): let it go.
    m_guiLock.abort();
    if (m_loader.joinable())
        m_loader.join();
    if (!IsQuiet())
        LogFmtA("Entered CImageListControl::~CImageListControl(), this %p, apres-WaitForMultipleObjects", this);
    m_ownOffscreen.reset();
    if (m_bar)
    {
        m_bar->RemoveObserver(this);
        removeChildComponent(m_bar.get());
    }
    if (!IsQuiet())
        LogFmtA("CImageListControl::~CImageListControl(), this %p, about to delete cache", this);
    m_cache.reset();
    if (!IsQuiet())
    {
        LogFmtA("CImageListControl::~CImageListControl(), this %p, deleted cache", this);
        LogFmtA("Leaving CImageListControl::~CImageListControl(), this = %p", this);
    }
}

void CImageListControl::LoadTexts(const char* languageFile)
{
    char file[1040] = {};
    if (languageFile != nullptr)
        std::strncpy(file, languageFile, sizeof(file) - 1);
    char* named = file[0] != 0 ? file : nullptr;
    for (int i = 0; i < kImageListTextCount; ++i)
    {
        if (kImageListTextKeys[i] == nullptr)
            continue;
        char text[512] = {};
        MyLoadString(kImageListTextKeys[i], text, sizeof(text), named);
        // A missing key gives the key back: its slot stays empty.
        m_texts[i] = std::strcmp(text, kImageListTextKeys[i]) == 0 ? std::string() : std::string(text);
    }
    char format[512] = {};
    LoadCheckedFormat("guitools: File Size Tooltip", "s", "%s bytes", format, sizeof(format));
    m_texts[1] = FormatFromFile(named, "guitools: File Size Tooltip", "s", format);
    LoadCheckedFormat("guitools: Image Size Tooltip", "ss", "%s x %s", format, sizeof(format));
    m_texts[2] = FormatFromFile(named, "guitools: Image Size Tooltip", "ss", format);
    LoadCheckedFormat("guitools: Image Size Color Tooltip", "ssd", "%s x %s, %d bits", format, sizeof(format));
    m_texts[3] = FormatFromFile(named, "guitools: Image Size Color Tooltip", "ssd", format);
    LoadCheckedFormat("guitools: Last Modified", "ss", "%s %s", format, sizeof(format));
    m_texts[24] = FormatFromFile(named, "guitools: Last Modified", "ss", format);
}

const char* CImageListControl::GetText(int index) const
{
    return index >= 0 && index < kImageListTextCount ? m_texts[index].c_str() : "";
}

int CImageListControl::ReadSortTypeSetting()
{
    const std::string section = m_listName + ".image list";
    char value[64] = "16";
    if (m_useRegistry)
    {
        const std::string path = m_settingsLocation + "\\" + section;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS)
        {
            DWORD type = 0;
            DWORD size = sizeof(value) - 1;
            char read[64] = {};
            if (RegQueryValueExA(key, "sort type", nullptr, &type, reinterpret_cast<LPBYTE>(read), &size) ==
                    ERROR_SUCCESS &&
                type == REG_SZ)
                std::snprintf(value, sizeof(value), "%s", read);
            RegCloseKey(key);
        }
    }
    else if (!m_settingsLocation.empty())
    {
        CIniFileReader ini;
        if (ini.Init(m_settingsLocation.c_str(), false))
            ini.GetString(section.c_str(), "sort type", "16", value, sizeof(value));
    }
    return static_cast<int>(std::strtol(value, nullptr, 10));
}

void CImageListControl::SaveSortType()
{
    const std::string section = m_listName + ".image list";
    const std::string value = std::to_string(m_sortType);
    if (m_useRegistry)
    {
        const std::string path = m_settingsLocation + "\\" + section;
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                            &key, nullptr) == ERROR_SUCCESS)
        {
            RegSetValueExA(key, "sort type", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1));
            RegCloseKey(key);
        }
        return;
    }
    if (m_settingsLocation.empty())
        return;
    CIniFileReader ini;
    if (!ini.Init(m_settingsLocation.c_str(), false))
        ini.SetFileName(m_settingsLocation.c_str());
    if (ini.SetValue(section.c_str(), "sort type", value.c_str()))
        ini.Save();
}

int CImageListControl::Create(const ImageListSetup& setup)
{
    if (setup.cacheFolder == nullptr || *setup.cacheFolder == 0)
        return 0;
    if (!m_cache)
        m_cache = std::make_unique<CThumbnailCache>();
    m_cache->SetBackgroundColour(m_cellBackground);
    m_cache->SetFolder(setup.cacheFolder);
    LoadTexts(setup.languageFile);
    LockList();
    m_setup = setup;
    m_setup.cacheFolder = nullptr;
    m_setup.listName = nullptr;
    m_setup.languageFile = nullptr;
    m_setup.settingsLocation = nullptr;
    m_flags = setup.flags;
    m_tooltipFlags = setup.tooltipFlags;
    m_menuFlags = setup.menuFlags;
    m_listName = setup.listName != nullptr ? std::string(setup.listName).substr(0, 127) : std::string();
    m_settingsLocation = setup.settingsLocation != nullptr ? std::string(setup.settingsLocation).substr(0, 259)
                                                           : std::string();
    m_useRegistry = setup.useRegistry;
    UnlockList();
    m_sortType = (m_flags & kImageListUnsorted) != 0 ? 0 : ReadSortTypeSetting();
    m_font = setup.font;
    m_textLineHeight = static_cast<int>(std::ceil(m_font.getHeight()));
    if (!m_bar)
    {
        m_bar = std::make_unique<GuiScrollbar>(1, true, setup.scrollBarSkin != nullptr ? setup.scrollBarSkin : "",
                                               gGuiToolkit.imageManager, m_skin, kImageListScrollMessage);
        m_bar->setName("container vertical scrollbar");
        addChildComponent(*m_bar);
        m_bar->Hide();
        m_bar->AddObserver(this);
    }
    m_thumbWidth = std::max(1, setup.thumbnailWidth);
    m_thumbHeight = std::max(1, setup.thumbnailHeight);
    m_cache->Open(m_thumbWidth, m_thumbHeight, m_listName.c_str());
    if ((m_flags & kImageListOwnerOffscreen) != 0 && setup.offscreen != nullptr)
        m_offscreen = setup.offscreen;
    else
    {
        m_ownOffscreen = std::make_unique<TOffscreenDC>();
        m_ownOffscreen->Create(GetHwnd(), std::max(1, m_clientWidth), std::max(1, m_clientHeight), true, 24);
        m_offscreen = m_ownOffscreen.get();
    }
    SetSize(GetWidth(), GetHeight());
    return 0;
}

// --- The control lock ---------------------------------------------------------------------------

void CImageListControl::LockList()
{
    m_listMutex.lock();
    ++m_lockLevels;
    m_lockOwner = std::this_thread::get_id();
}

void CImageListControl::UnlockList()
{
    if (--m_lockLevels <= 0)
    {
        m_lockLevels = 0;
        m_lockOwner = std::thread::id();
    }
    m_listMutex.unlock();
}

bool CImageListControl::TakeListLock()
{
    // The loader never waits for the lock without looking at the terminate flag.
    while (!m_terminate.load())
        if (m_listMutex.try_lock_for(std::chrono::milliseconds(20)))
        {
            ++m_lockLevels;
            m_lockOwner = std::this_thread::get_id();
            return true;
        }
    return false;
}

// --- Adding -------------------------------------------------------------------------------------

CThumbnail* CImageListControl::AddImage(const char* path, int tag, const std::int32_t* layout,
                                        CThumbnail::RenderCallback render, std::uintptr_t userValue,
                                        const char* caption, bool replaceList, std::int32_t userValue2,
                                        const char* extraTooltip, std::uint8_t checkState)
{
    if (!IsQuiet())
        LogFmtA("Entered CImageListControl::AddImage, image <%s>", path != nullptr ? path : "");
    if (path == nullptr || *path == 0)
        return nullptr;
    char full[4096] = {};
    std::string longPath = path;
    if (::realpath(path, full) != nullptr)
        longPath = full;
    if (longPath.empty())
    {
        LogFmtA("CImageListControl::AddImage: not adding image <%s> <%s> bec. pImage->FileName() is NULL", path,
                longPath.c_str());
        return nullptr;
    }
    auto* item = new CThumbnail();
    item->SetPath(longPath);
    item->m_tag = tag;
    if (layout != nullptr)
        std::memcpy(item->m_layout, layout, sizeof(item->m_layout));
    item->m_renderCallback = render;
    item->m_renderUserValue = userValue;
    item->SetCaption(caption);
    item->m_replaceList = replaceList ? 1 : 0;
    item->m_userValue2 = userValue2;
    item->m_extraTooltip = extraTooltip != nullptr ? extraTooltip : "";
    item->m_checkState = checkState;
    LockList();
    if ((m_flags & kImageListNoCache) != 0)
    {
        UnlockList();
        InsertItem(item);
        return item;
    }
    m_queue.push_back(item);
    if (m_queue.size() == 1 && !m_paused.load())
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_wake = true;
        m_eventChanged.notify_all();
    }
    UnlockList();
    if ((m_flags & kImageListPlaceholders) != 0)
        InsertItem(item);
    return item;
}

void CImageListControl::DropFiles(const std::vector<std::string>& paths)
{
    if ((m_flags & kImageListRefuseDrops) != 0)
        return;
    for (const std::string& path : paths)
        AddImage(path.substr(0, 260).c_str(), 1);
}

int CImageListControl::GetQueueLength()
{
    LockList();
    const int n = static_cast<int>(m_queue.size());
    UnlockList();
    return n;
}

CThumbnail* CImageListControl::GetItem(int index) const
{
    return index >= 0 && index < static_cast<int>(m_items.size()) ? m_items[static_cast<size_t>(index)] : nullptr;
}

int CImageListControl::FindItem(const char* path)
{
    if (path == nullptr || *path == 0)
        return -1;
    LockList();
    int found = -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (SamePath(m_items[i]->GetPath(), path))
        {
            found = static_cast<int>(i);
            break;
        }
    UnlockList();
    return found;
}

// --- The loader ---------------------------------------------------------------------------------

void CImageListControl::ProcessImageQueue()
{
    m_loaderId = std::this_thread::get_id();
    m_loaderStarted = true;
    CThumbnail scratch;
    bool takenSinceWait = false;
    while (!m_terminate.load())
    {
        if (!m_paused.load())
        {
            std::unique_lock<std::mutex> lock(m_eventMutex);
            m_eventChanged.wait(lock, [this] { return m_wake || m_terminate.load(); });
            m_wake = false;
        }
        else
        {
            m_pauseAcknowledged = true;
            while (m_paused.load() && !m_terminate.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (m_terminate.load())
                break;
            std::unique_lock<std::mutex> lock(m_eventMutex);
            m_eventChanged.wait(lock, [this] { return m_resume || m_terminate.load(); });
            m_pauseAcknowledged = false;
        }
        while (!m_terminate.load() && !m_paused.load())
        {
            if (!TakeListLock())
                break;
            if (m_queue.empty())
            {
                UnlockList();
                scratch.ReleaseImage();
                if (takenSinceWait && m_setup.queueDrained != nullptr)
                    m_setup.queueDrained(m_setup.queueDrainedUser);
                takenSinceWait = false;
                break;
            }
            CThumbnail* item = m_queue.front();
            m_queue.erase(m_queue.begin());
            takenSinceWait = true;
            const bool placeholders = (m_flags & kImageListPlaceholders) != 0;
            if (item == nullptr)
            {
                LogFmtA("ImageList pImage was NULL!!  m_imageDeque count=%d", static_cast<int>(m_queue.size()));
                UnlockList();
                break;
            }
            if (item->m_replaceList)
                ClearItems();
            const std::string path = item->GetPath();
            if (!IsQuiet())
                LogFmtA("ProcessImageQueue: <%s> retrieved image <%s>, pImage ptr %p, %d remaining",
                        m_cache ? m_cache->DirectoryTablePath().c_str() : "", path.c_str(), static_cast<void*>(item),
                        static_cast<int>(m_queue.size()));
            bool duplicate = false;
            if ((m_flags & kImageListNoDuplicates) != 0)
                for (const CThumbnail* other : m_items)
                    if (other != item && SamePath(other->GetPath(), path) && other->m_tag == item->m_tag &&
                        std::memcmp(other->m_layout, item->m_layout, sizeof(item->m_layout)) == 0)
                        duplicate = true;
            if (path.empty() || duplicate)
            {
                LogFmtA("ProcessImageQueue: deleting image <%s> bec. no add mode/no name/no dupes", path.c_str());
                if (placeholders)
                {
                    const auto at = std::find(m_items.begin(), m_items.end(), item);
                    if (at != m_items.end())
                        RemoveItem(static_cast<int>(at - m_items.begin()));
                }
                else
                    delete item;
                LogFmtA("ProcessImageQueue: deleted image <%s> bec. no add mode/no name/no dupes", path.c_str());
                UnlockList();
                continue;
            }
            UnlockList();

            bool dropped = false;
            if (m_cache && m_cache->IsCached(path.c_str()))
            {
                CThumbnailCache::TThumbHeader header{};
                if (m_cache->GetEntryInfo(path.c_str(), header))
                {
                    item->m_sourceWidth = header.sourceWidth;
                    item->m_sourceHeight = header.sourceHeight;
                }
            }
            else
            {
                if (!IsQuiet())
                    LogFmtA("image not yet in cache <%s>", path.c_str());
                if (++m_missCount % 10 == 0)
                    std::feclearexcept(FE_ALL_EXCEPT);
                // Vector pictures are made under the message thread's lock, which destruction can abort.
                const bool vector = CThumbnail::DetectFileType(path.c_str()) == CThumbnail::kFileSvg;
                const bool locked = vector && m_guiLock.tryEnter();
                if (vector && !locked)
                    dropped = true;
                else if (item->m_renderCallback != nullptr)
                {
                    item->LoadFromFile(path.c_str());
                    item->m_sourceWidth = item->GetWidth();
                    item->m_sourceHeight = item->GetHeight();
                    item->SetPath(path);
                    dropped = !item->m_renderCallback(item, item->m_renderUserValue);
                }
                else
                {
                    scratch.m_backgroundColour = 0x00FFFFFF;
                    scratch.m_fillBackground = 1;
                    if (!scratch.LoadFromFile(path.c_str()))
                    {
                        LogFmtA("ProcessImageQueue: <%s> image open failed", path.c_str());
                        scratch.ReleaseImage();
                        dropped = true;
                    }
                    else
                    {
                        item->m_sourceWidth = scratch.GetWidth();
                        item->m_sourceHeight = scratch.GetHeight();
                        item->SetPath(path);
                        MakeThumbnail(*item, &scratch);
                    }
                }
                if (locked)
                    m_guiLock.exit();
                if (dropped)
                {
                    if (!placeholders)
                        delete item;
                    LogFmtA("ProcessImageQueue: deleted image <%s> we couldn't open", path.c_str());
                    continue;
                }
                if (m_cache)
                    m_cache->AddThumbnail(item, item->m_sourceWidth, item->m_sourceHeight);
                item->ReleaseImage();
            }
            if (!IsQuiet())
                LogFmtA("ProcessImageQueue: <%s> processed image <%s>", m_cache ? m_cache->DirectoryTablePath().c_str() : "",
                        path.c_str());
            if (placeholders)
            {
                item->m_ready = 1;
                Invalidate();
            }
            else
                InsertItem(item);
            if (m_setup.itemAdded != nullptr)
                m_setup.itemAdded(m_setup.itemAddedUser);
            if (!IsQuiet() && !juce::String(m_listName).equalsIgnoreCase("vyo"))
                LogFmtA("ProcessImageQueue: <%s> finished add-image loop, image <%s>",
                        m_cache ? m_cache->DirectoryTablePath().c_str() : "", path.c_str());
        }
    }
    if (!IsQuiet())
        LogFmtA("CImageListControl::ProcessNewImageQueue: this=%p exited both loops", static_cast<void*>(this));
    if (takenSinceWait && m_setup.queueDrained != nullptr)
        m_setup.queueDrained(m_setup.queueDrainedUser);
    if (!IsQuiet())
        LogFmtA("CImageListControl::ProcessNewImageQueue: this=%p on exit, called callback", static_cast<void*>(this));
    scratch.ReleaseImage();
    if (!IsQuiet())
        LogFmtA("CImageListControl::ProcessNewImageQueue: this=%p on exit, deleted imageBuffer", static_cast<void*>(this));
    m_loaderEnded = true;
}

void CImageListControl::PauseLoader(bool pause, bool wait)
{
    if (pause == m_paused.load())
        return;
    if (!pause)
    {
        m_paused = false;
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_resume = true;
        m_eventChanged.notify_all();
        return;
    }
    m_paused = true;
    int released = 0;
    if (m_lockOwner.load() == std::this_thread::get_id())
        while (m_lockLevels > 0)
        {
            UnlockList();
            ++released;
        }
    {
        std::lock_guard<std::mutex> lock(m_eventMutex);
        m_wake = true;
        m_resume = false;
        m_eventChanged.notify_all();
    }
    if (wait)
        while (!m_pauseAcknowledged.load() && !m_loaderEnded.load() && !m_terminate.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (int i = 0; i < released; ++i)
        LockList();
}

// --- Order --------------------------------------------------------------------------------------

std::string CImageListControl::NameOf(const CThumbnail& item) const
{
    const char* caption = item.GetDisplayName();
    return caption != nullptr ? std::string(caption) : FileNameOf(item.GetPath());
}

int CImageListControl::Compare(const CThumbnail& a, const CThumbnail& b) const
{
    const auto byName = [&] {
        const int c = juce::String(NameOf(a)).compareIgnoreCase(juce::String(NameOf(b)));
        return c != 0 ? c : juce::String(a.GetPath()).compareIgnoreCase(juce::String(b.GetPath()));
    };
    struct stat sa {}, sb {};
    switch (m_sortType)
    {
    case kImageSortByLocation:
    {
        const std::string fa = a.m_folder.empty() ? ImagePathFolder(a.GetPath()) : a.m_folder;
        const std::string fb = b.m_folder.empty() ? ImagePathFolder(b.GetPath()) : b.m_folder;
        const int c = juce::String(fa).compareIgnoreCase(juce::String(fb));
        return c != 0 ? c : byName();
    }
    case kImageSortByDate:
        ::stat(a.GetPath().c_str(), &sa);
        ::stat(b.GetPath().c_str(), &sb);
        if (sa.st_mtime != sb.st_mtime)
            return sa.st_mtime > sb.st_mtime ? -1 : 1; // newest first
        return byName();
    case kImageSortBySize:
        ::stat(a.GetPath().c_str(), &sa);
        ::stat(b.GetPath().c_str(), &sb);
        if (sa.st_size != sb.st_size)
            return sa.st_size < sb.st_size ? -1 : 1;
        return byName();
    default:
        return byName();
    }
}

int CImageListControl::FindInsertPosition(const CThumbnail& item, size_t count, std::uint32_t started)
{
    size_t low = 0;
    size_t high = count;
    while (low < high)
    {
        if (Ticks() - started > 9999)
            return static_cast<int>(count);
        const size_t mid = (low + high) / 2;
        const int c = Compare(item, *m_items[mid]);
        if (c == 0)
            return static_cast<int>(mid);
        if (c < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return static_cast<int>(low);
}

void CImageListControl::InsertItem(CThumbnail* item)
{
    LockList();
    int position = static_cast<int>(m_items.size());
    if (m_sortType >= kImageSortByName && m_sortType <= kImageSortBySize && !m_items.empty())
        position = FindInsertPosition(*item, m_items.size(), Ticks());
    m_items.insert(m_items.begin() + position, item);
    if (m_focusIndex >= 0 && position <= m_focusIndex)
    {
        ++m_focusIndex;
        ++m_topIndex;
    }
    const int columns = GetColumns();
    if (position >= m_topIndex && position < m_topIndex + (GetRows(false) + 1) * columns)
    {
        m_needsRepaint = true;
        Invalidate();
    }
    UnlockList();
    StartTimerSafe(kImageListLayoutTimer, 1);
}

void CImageListControl::SetSortType(int type)
{
    if (type < kImageSortByName || type > kImageSortBySize)
        return;
    m_sortType = type;
    LockList();
    std::vector<CThumbnail*> all;
    all.swap(m_items);
    juce::ProgressBar* progress = nullptr;
    double fraction = 0.0;
    std::unique_ptr<juce::ProgressBar> bar;
    if (!all.empty())
    {
        bar = std::make_unique<juce::ProgressBar>(fraction);
        progress = bar.get();
        const juce::String caption(GetText(type + 4));
        progress->setTextToDisplay(caption);
        const int width = std::max(m_font.getStringWidth(caption) + 16, GetCellWidth());
        progress->setBounds((GetWidth() - width) / 2, (GetHeight() - 24) / 2, width, 24);
        addAndMakeVisible(*progress);
    }
    if (type == kImageSortByLocation)
        for (CThumbnail* item : all)
            item->m_folder = ImagePathFolder(item->GetPath());
    const size_t count = all.size();
    const size_t step = std::max<size_t>(1, count / 100);
    const std::uint32_t started = Ticks();
    for (size_t i = 0; i < count; ++i)
    {
        const int position = i == 0 ? 0 : FindInsertPosition(*all[i], m_items.size(), started);
        m_items.insert(m_items.begin() + position, all[i]);
        if (i % step == 0 && count > 1)
            fraction = static_cast<double>(i) / static_cast<double>(count - 1);
    }
    if (type == kImageSortByLocation)
        for (CThumbnail* item : m_items)
            item->m_folder.clear();
    UnlockList();
    if (bar)
        removeChildComponent(bar.get());
    Invalidate();
}

void CImageListControl::OnSortSelectorChoice(const char* text)
{
    if (text == nullptr)
        return;
    for (int type = kImageSortByName; type <= kImageSortBySize; ++type)
        if (juce::String(text).equalsIgnoreCase(juce::String(GetText(type))))
        {
            SetSortType(type);
            SaveSortType();
            return;
        }
}

// --- Removing -----------------------------------------------------------------------------------

void CImageListControl::DropQueuedPath(const std::string& path)
{
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
        if (*it != nullptr && SamePath((*it)->GetPath(), path))
        {
            m_queue.erase(it);
            return;
        }
}

bool CImageListControl::RemoveItem(int index)
{
    const bool placeholders = (m_flags & kImageListPlaceholders) != 0;
    const bool pause = placeholders && std::this_thread::get_id() != m_loaderId && !m_paused.load();
    if (pause)
        PauseLoader(true, true);
    LockList();
    CThumbnail* item = GetItem(index);
    const int top = m_topIndex;
    if (item != nullptr)
    {
        m_items.erase(m_items.begin() + index);
        if (m_focusIndex == index)
            m_focusIndex = -1;
        else if (m_focusIndex > index)
            --m_focusIndex;
        UpdateLayout(m_topIndex);
        if (placeholders)
        {
            const auto queued = std::find(m_queue.begin(), m_queue.end(), item);
            if (queued != m_queue.end())
                m_queue.erase(queued);
            else
                DropQueuedPath(item->GetPath());
        }
        delete item;
    }
    UnlockList();
    if (pause)
        PauseLoader(false, false);
    if (item == nullptr)
        return false;
    const int columns = GetColumns();
    if (index < top && index >= top - columns)
        ScrollLines(-1);
    Invalidate();
    return true;
}

bool CImageListControl::RemoveImage(const char* path)
{
    if (path == nullptr || *path == 0)
        return false;
    const int index = FindItem(path);
    if (index >= 0)
        return RemoveItem(index);
    LockList();
    bool found = false;
    for (auto it = m_queue.begin(); it != m_queue.end(); ++it)
        if (*it != nullptr && SamePath((*it)->GetPath(), path))
        {
            delete *it;
            m_queue.erase(it);
            found = true;
            break;
        }
    UnlockList();
    return found;
}

void CImageListControl::ClearQueue()
{
    LockList();
    // In placeholder mode the queued items are grid items too.
    if ((m_flags & kImageListPlaceholders) == 0)
        for (CThumbnail* item : m_queue)
            delete item;
    m_queue.clear();
    UnlockList();
}

void CImageListControl::ClearItems()
{
    LockList();
    if ((m_flags & kImageListPlaceholders) != 0)
        m_queue.clear();
    for (CThumbnail* item : m_items)
        delete item;
    m_items.clear();
    m_topIndex = 0;
    m_focusIndex = -1;
    UnlockList();
    Invalidate();
}

void CImageListControl::Clear()
{
    const bool pause = (m_flags & kImageListPlaceholders) != 0 && std::this_thread::get_id() != m_loaderId &&
                       !m_paused.load();
    if (pause)
        PauseLoader(true, true);
    ClearQueue();
    ClearItems();
    if (pause)
        PauseLoader(false, false);
}

// --- Tooltip and count --------------------------------------------------------------------------

int CImageListControl::CreateTooltipText(CThumbnail* item, char* buffer, int size)
{
    if (item == nullptr || !m_cache || buffer == nullptr || size <= 0)
        return 0;
    if (!IsQuiet())
        LogFmtA("Entered CImageListControl::CreateTooltipText");
    buffer[0] = 0;
    std::vector<std::string> lines;
    const char separator = m_texts[0].empty() ? ',' : m_texts[0][0];
    const std::string& path = item->GetPath();
    if ((m_tooltipFlags & kImageTipName) != 0 && item->GetDisplayName() != nullptr)
        lines.emplace_back(item->GetDisplayName());
    CThumbnailCache::TThumbHeader header{};
    if ((m_tooltipFlags & (kImageTipSize | kImageTipSizeAndColour)) != 0 && m_cache->GetEntryInfo(path.c_str(), header))
    {
        const std::string w = Grouped(header.sourceWidth, separator);
        const std::string h = Grouped(header.sourceHeight, separator);
        if ((m_tooltipFlags & kImageTipSizeAndColour) != 0)
        {
            char line[512] = {};
            std::snprintf(line, sizeof(line), m_texts[3].c_str(), w.c_str(), h.c_str(), static_cast<int>(header.colourDepth));
            lines.emplace_back(line);
        }
        else
            lines.push_back(Formatted(m_texts[2], w, h));
    }
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if ((m_tooltipFlags & kImageTipFileSize) != 0 && exists)
        lines.push_back(Formatted(m_texts[1], Grouped(static_cast<std::uint64_t>(info.st_size), separator)));
    if ((m_tooltipFlags & kImageTipFolder) != 0)
        lines.push_back(ImagePathFolder(path));
    if ((m_tooltipFlags & kImageTipModified) != 0 && exists)
    {
        char date[64] = {};
        char time[64] = {};
        std::tm local {};
        localtime_r(&info.st_mtime, &local);
        std::strftime(date, sizeof(date), "%x", &local);
        std::strftime(time, sizeof(time), "%X", &local);
        lines.push_back(Formatted(m_texts[24], date, time));
    }
    if (!item->m_extraTooltip.empty())
        lines.push_back(item->m_extraTooltip);
    std::string text;
    int widest = 0;
    for (const std::string& line : lines)
    {
        const size_t needed = text.size() + (text.empty() ? 0 : 1) + line.size();
        if (needed >= static_cast<size_t>(size))
            continue;
        if (!text.empty())
            text += "\n";
        text += line;
        widest = std::max(widest, m_font.getStringWidth(juce::String::fromUTF8(line.c_str())));
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    if (!IsQuiet())
        LogFmtA("Leaving CImageListControl::CreateTooltipText");
    return widest;
}

bool CImageListControl::GetTooltipText(POINT point, char* buffer)
{
    const int index = HitTest(point.x, point.y);
    LockList();
    CThumbnail* item = GetItem(index);
    const bool made = item != nullptr && CreateTooltipText(item, buffer, 1024) >= 0 && buffer[0] != 0;
    UnlockList();
    return made;
}

juce::String CImageListControl::GetItemCountText() const
{
    char format[256] = {};
    LoadCheckedFormat("guitools: num images", "s", "%s", format, sizeof(format));
    const char separator = m_texts[0].empty() ? ',' : m_texts[0][0];
    return juce::String(Formatted(format, Grouped(m_items.size(), separator)));
}
