#include "utilities/CExplorerTree.h"

#include "utilities/FileSystemHelpers.h"

#include "FileAccess.h"

#include "fileutil/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace
{
constexpr const char* kContainerClass = "VyoTreeHolder";
constexpr size_t kTreePathSize = 260;

bool IsPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Case-insensitive comparison of n characters in which '/' and '\' are equal.
bool SamePathText(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const char x = a[i], y = b[i];
        if (IsPathSeparator(x) && IsPathSeparator(y))
            continue;
        if (std::tolower(static_cast<unsigned char>(x)) != std::tolower(static_cast<unsigned char>(y)))
            return false;
        if (x == 0)
            return true;
    }
    return true;
}

// Equal paths, ignoring case and trailing separators.
bool SamePath(const char* a, const char* b)
{
    std::string x = a ? a : "", y = b ? b : "";
    while (x.size() > 1 && IsPathSeparator(x.back()))
        x.pop_back();
    while (y.size() > 1 && IsPathSeparator(y.back()))
        y.pop_back();
    return x.size() == y.size() && SamePathText(x.c_str(), y.c_str(), x.size());
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || IsPathSeparator(folder.back()))
        return folder + name;
    return folder + "/" + name;
}

std::string LastComponent(const std::string& path)
{
    std::string p = path;
    while (p.size() > 1 && IsPathSeparator(p.back()))
        p.pop_back();
    const size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

char* CopyString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

void FreeNode(TTreeNodeInfo* node)
{
    if (node == nullptr)
        return;
    std::free(node->path);
    std::free(node->text);
    delete node;
}

// The drive root holding a folder (the longest matching root), or null.
const ut::detail::DriveRoot* RootOf(const std::vector<ut::detail::DriveRoot>& roots, const char* path)
{
    const ut::detail::DriveRoot* best = nullptr;
    for (const auto& r : roots)
        if (CExplorerTree::PathContainsRoot(path, r.root.c_str()) && (!best || r.root.size() > best->root.size()))
            best = &r;
    return best;
}

const ut::detail::DriveRoot* RootNamed(const std::vector<ut::detail::DriveRoot>& roots, const std::string& path)
{
    for (const auto& r : roots)
        if (SamePath(r.root.c_str(), path.c_str()))
            return &r;
    return nullptr;
}

bool IsFolder(const std::string& narrowPath)
{
    return ut::detail::IsExistingFolder(narrowPath.c_str());
}

struct Entry
{
    std::string name;
    bool folder = false;
    bool link = false;
};

// The entries of a folder; false when it cannot be read.
bool ReadFolder(const std::string& folder, std::vector<Entry>& entries)
{
    const std::string native = ut::detail::NativePath(folder.c_str());
    DIR* dir = ::opendir(native.c_str());
    if (dir == nullptr)
        return false;
    while (const dirent* e = ::readdir(dir))
    {
        Entry entry;
        entry.name = ut::detail::NarrowFromNative(e->d_name);
        const std::string full = JoinPath(native, e->d_name);
        struct stat st{};
        if (::lstat(full.c_str(), &st) != 0)
            continue;
        entry.link = S_ISLNK(st.st_mode);
        entry.folder = S_ISDIR(st.st_mode);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return true;
}
}

TExplorerTreeProperties::TExplorerTreeProperties()
{
    std::memset(this, 0, sizeof *this);
}

CExplorerTree::CExplorerTree()
{
    m_selection[0] = 0;
}

CExplorerTree::~CExplorerTree()
{
    if (m_hTree != nullptr && IsWindow(m_hTree))
        SendMessageA(m_hTree, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    if (m_images)
        ImageList_Destroy(m_images);
    // The windows go with their parent; this object is gone before them.
    if (m_hWnd != nullptr && IsWindow(m_hWnd))
        SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
    for (int i = 0; i < m_nodeCount; ++i)
        FreeNode(m_nodes[i]);
    std::free(m_nodes);
}

bool CExplorerTree::PathContainsRoot(const char* path, const char* root)
{
    if (path == nullptr || root == nullptr || *path == 0 || *root == 0)
        return false;
    if (std::strlen(path) >= kTreePathSize || std::strlen(root) >= kTreePathSize)
        return false;
    std::string p = path, r = root;
    if (!IsPathSeparator(p.back()))
        p += '/';
    if (!IsPathSeparator(r.back()))
        r += '/';
    if (p.size() < r.size())
        return false;
    return SamePathText(p.c_str(), r.c_str(), r.size());
}

LRESULT CExplorerTree::ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE || message == WM_CREATE)
    {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs != nullptr && cs->lpCreateParams != nullptr)
            SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<CExplorerTree*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    return self->ParentWndProc(window, message, wParam, lParam);
}

LRESULT CExplorerTree::ParentWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_MOVE:
    case WM_SIZE:
        if (m_hTree != nullptr)
        {
            RECT client{};
            GetClientRect(window, &client);
            MoveWindow(m_hTree, 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
        }
        return 1;
    case WM_NOTIFY:
        return OnNotify(window, wParam, lParam);
    case WM_NOTIFYFORMAT:
        return 1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

bool CExplorerTree::Create(const TExplorerTreeProperties& properties)
{
    m_props = properties;
    m_props.startFolder[sizeof m_props.startFolder - 1] = 0;
    LogFmtA("CExplorerTree::Create: entered");

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &CExplorerTree::ContainerProc;
    wc.hInstance = m_props.instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = kContainerClass;
    RegisterClassExA(&wc); // may exist already

    const int width = m_props.right - m_props.left + 1, height = m_props.bottom - m_props.top + 1;
    const auto id = reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(m_props.controlId));
    m_hWnd = CreateWindowExA(0, kContainerClass, "", WS_CHILD | WS_VISIBLE, m_props.left, m_props.top, width, height,
                             m_props.parent, id, m_props.instance, this);
    if (m_hWnd != nullptr)
        m_hTree = CreateWindowExA(m_props.treeStyle, WC_TREEVIEWA, "",
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | TVS_HASBUTTONS |
                                      TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                                  0, 0, width, height, m_hWnd, id, m_props.instance, nullptr);
    if (m_hTree == nullptr)
    {
        LogFmtA("CExplorerTree::Create: exiting, m_hWnd NULL");
        return false;
    }

    m_images = ImageList_Create(16, 16, ILC_COLOR8, 1, 1);
    for (int i = 0; i < kIconCount; ++i)
    {
        HANDLE icon = LoadImageA(m_props.instance, MAKEINTRESOURCEA(static_cast<WORD>(m_props.iconIds[i] & 0xFFFF)),
                                 IMAGE_ICON, 16, 16, LR_LOADTRANSPARENT);
        ImageList_AddIcon(m_images, static_cast<HICON>(icon));
        if (icon != nullptr)
            DestroyIcon(static_cast<HICON>(icon));
    }
    SendMessageA(m_hTree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_images));

    Load();
    LogFmtA("CExplorerTree::Create: exited");
    return true;
}

TTreeNodeInfo* CExplorerTree::NodeOfItem(HTREEITEM item)
{
    if (item == nullptr)
        return nullptr;
    TVITEMA tv{};
    tv.mask = TVIF_HANDLE | TVIF_PARAM;
    tv.hItem = item;
    if (!SendMessageA(m_hTree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv)))
        return nullptr;
    return reinterpret_cast<TTreeNodeInfo*>(tv.lParam);
}

TTreeNodeInfo* CExplorerTree::AddNode(char* path, char* text, HTREEITEM parent, HTREEITEM insertAfter,
                                      TIconIDs image, TIconIDs selectedImage, bool hasSubFolders)
{
    if (path == nullptr || *path == 0)
        return nullptr;
    // Room in the array first, so that no tree item ever points at a freed record.
    if (m_nodeCount == m_nodeCapacity)
    {
        const int capacity = m_nodeCapacity == 0 ? 8 : m_nodeCapacity * 2;
        auto* grown = static_cast<TTreeNodeInfo**>(std::realloc(m_nodes, sizeof(TTreeNodeInfo*) * capacity));
        if (grown == nullptr)
            return nullptr;
        m_nodes = grown;
        m_nodeCapacity = capacity;
    }
    auto* node = new TTreeNodeInfo;
    node->hasSubFolders = hasSubFolders;
    node->isRoot = parent == nullptr || parent == TVI_ROOT;
    node->path = CopyString(path);
    node->text = text && *text ? CopyString(text) : nullptr;
    node->image = image;
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = insertAfter;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = node->text ? node->text : node->path;
    insert.item.iImage = image;
    insert.item.iSelectedImage = selectedImage;
    insert.item.lParam = reinterpret_cast<LPARAM>(node);
    HTREEITEM item = node->path ? reinterpret_cast<HTREEITEM>(
                                      SendMessageA(m_hTree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)))
                                : nullptr;
    if (item == nullptr)
    {
        FreeNode(node);
        return nullptr;
    }
    if (node->isRoot)
        InsertBlankChild(item);
    node->item = item;
    m_nodes[m_nodeCount++] = node;
    return node;
}

HTREEITEM CExplorerTree::InsertBlankChild(HTREEITEM item)
{
    if (item == nullptr)
        return nullptr;
    char empty[] = "";
    TVINSERTSTRUCTA insert{};
    insert.hParent = item;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = empty;
    insert.item.iImage = kIconCount;
    insert.item.iSelectedImage = kIconCount;
    insert.item.lParam = 0;
    return reinterpret_cast<HTREEITEM>(SendMessageA(m_hTree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

void CExplorerTree::Load()
{
    LogFmtA("CExplorerTree::Load: entering");
    const auto roots = ut::detail::ListDriveRoots();

    std::string anchorPath;
    if (const auto* root = RootOf(roots, m_props.startFolder))
        anchorPath = root->root;
    HTREEITEM anchor = nullptr;

    struct Special
    {
        std::uint32_t option;
        bool (*get)(char*, int, int);
        const char* label;
        TIconIDs image;
    } specials[] = {
        {kExplorerShowDesktop, GetDesktopPath, m_props.desktopLabel, kIconDesktop},
        {kExplorerShowMyDocuments, GetMyDocumentsPath, m_props.myDocumentsLabel, kIconMyDocuments},
        {kExplorerShowMyPictures, GetMyPicturesPath, m_props.myPicturesLabel, kIconMyPictures},
    };
    for (const auto& s : specials)
    {
        if (!(m_props.options & s.option))
            continue;
        char path[kTreePathSize] = {};
        s.get(path, sizeof path, 1);
        if (path[0] == 0 || SamePath(path, "/") || strcasecmp(path, "C:\\") == 0)
            continue;
        const size_t n = std::strlen(path);
        if (n > 1 && IsPathSeparator(path[n - 1]))
            path[n - 1] = 0;
        char label[kTreePathSize];
        std::snprintf(label, sizeof label, "%s", s.label);
        TTreeNodeInfo* node = AddNode(path, label, TVI_ROOT, TVI_LAST, s.image, s.image, true);
        if (node != nullptr && PathContainsRoot(m_props.startFolder, path))
        {
            anchor = node->item;
            anchorPath = path;
        }
    }

    const bool anchoredAtSpecial = anchor != nullptr;
    for (const auto& drive : roots)
    {
        TIconIDs image = kIconFixedDrive;
        switch (drive.type)
        {
        case DRIVE_NO_ROOT_DIR:
        case DRIVE_RAMDISK: continue;
        case DRIVE_CDROM:
            if (!ShowCDDrives())
                continue;
            image = kIconCDDrive;
            break;
        case DRIVE_REMOTE:
            if (!ShowNetworkDrives())
                continue;
            image = kIconNetworkDrive;
            break;
        case DRIVE_REMOVABLE:
            if (!ShowRemovableDrives())
                continue;
            image = kIconRemovableDrive;
            break;
        default: break;
        }
        char path[kTreePathSize];
        std::snprintf(path, sizeof path, "%s", drive.root.c_str());
        TTreeNodeInfo* node = AddNode(path, nullptr, TVI_ROOT, TVI_LAST, image, image, true);
        if (node != nullptr && !anchoredAtSpecial && anchor == nullptr && SamePath(path, anchorPath.c_str()))
            anchor = node->item;
    }

    if (anchor != nullptr)
        ExpandToStartPosition(anchor, anchorPath.c_str());
    m_loaded = true;
    LogFmtA("CExplorerTree::Load: exiting");
}

void CExplorerTree::SelectAndReport(HTREEITEM item)
{
    TTreeNodeInfo* node = NodeOfItem(item);
    SetFocus(m_hTree);
    SendMessageA(m_hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    if (node != nullptr && node->path != nullptr && m_props.selectionCallback != nullptr)
        m_props.selectionCallback(node->path, m_props.selectionUserData, node, nullptr);
}

void CExplorerTree::ExpandToStartPosition(HTREEITEM anchor, const char* anchorPath)
{
    if (anchor == nullptr || anchorPath == nullptr || *anchorPath == 0)
        return;
    if (SamePath(anchorPath, m_props.startFolder))
    {
        SelectAndReport(anchor);
        return;
    }
    LogFmtA("CExplorerTree::ExpandToStartPosition: entered");
    TTreeNodeInfo* anchorNode = NodeOfItem(anchor);
    if (anchorNode == nullptr)
    {
        LogFmtA("CExplorerTree::ExpandToStartPosition: exiting, can't get root item");
        return;
    }
    const size_t anchorLength = std::strlen(anchorPath);
    const char* rest = std::strlen(m_props.startFolder) > anchorLength ? m_props.startFolder + anchorLength : "";
    while (*rest && IsPathSeparator(*rest))
        ++rest;
    if (*rest == 0)
    {
        LogFmtA("CExplorerTree::ExpandToStartPosition: exiting, no string to find");
        return;
    }
    HTREEITEM current = anchor;
    while (*rest)
    {
        const char* end = rest;
        while (*end && !IsPathSeparator(*end))
            ++end;
        char name[kTreePathSize];
        std::snprintf(name, sizeof name, "%.*s", static_cast<int>(std::min<size_t>(end - rest, kTreePathSize - 1)), rest);
        TVITEMA node{};
        node.hItem = current;
        node.mask = TVIF_HANDLE | TVIF_PARAM;
        SendMessageA(m_hTree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&node));
        TVITEMA found{};
        HTREEITEM child = ExpandNode(node, name, &found);
        if (child == nullptr)
            break;
        SendMessageA(m_hTree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(current));
        current = child;
        rest = end;
        while (*rest && IsPathSeparator(*rest))
            ++rest;
    }
    SelectAndReport(current);
    LogFmtA("CExplorerTree::ExpandToStartPosition: exiting");
}

bool CExplorerTree::HasSubDirectories(const char* folder)
{
    if (folder == nullptr || *folder == 0)
        return false;
    std::vector<Entry> entries;
    if (!ReadFolder(folder, entries))
        return false;
    for (const Entry& e : entries)
    {
        if (e.name == "." || e.name == "..")
            continue;
        if (e.folder)
            return true;
        if (e.link)
        {
            char target[kTreePathSize];
            if (m_shortcuts.GetShortcutTarget(JoinPath(folder, e.name).c_str(), target, sizeof target, 50) &&
                IsFolder(target))
                return true;
        }
    }
    return false;
}

HTREEITEM CExplorerTree::ExpandNode(const TVITEMA& nodeItem, const char* nameToFind, TVITEMA* found)
{
    LogFmtA("CExplorerTree::ExpandNode: entering");
    if (found != nullptr)
        std::memset(found, 0, sizeof *found);
    const HTREEITEM item = nodeItem.hItem;
    TTreeNodeInfo* node = NodeOfItem(item);
    if (node == nullptr || node->path == nullptr)
        return nullptr;

    while (HTREEITEM child =
               reinterpret_cast<HTREEITEM>(SendMessageA(m_hTree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))))
        SendMessageA(m_hTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
    LogFmtA("CExplorerTree::ExpandNode: deleted children");

    const std::string folder = node->path;
    const bool isRoot = node->isRoot;
    const auto roots = ut::detail::ListDriveRoots();
    char documents[kTreePathSize] = {}, pictures[kTreePathSize] = {}, desktop[kTreePathSize] = {};
    GetMyDocumentsPath(documents, sizeof documents, 0);
    GetMyPicturesPath(pictures, sizeof pictures, 0);
    GetDesktopPath(desktop, sizeof desktop, 0);

    HTREEITEM result = nullptr;
    int added = 0;
    std::vector<Entry> entries;
    ReadFolder(folder, entries);
    for (const Entry& e : entries)
    {
        if (e.name.empty() || e.name == "." || e.name == "..")
            continue;
        std::string path, text = e.name;
        TIconIDs image = kIconFolder, selectedImage = UseOpenFolderIcon() ? kIconOpenFolder : kIconFolder;
        if (e.link)
        {
            char target[kTreePathSize];
            if (!m_shortcuts.GetShortcutTarget(JoinPath(folder, e.name).c_str(), target, sizeof target, 0))
                continue;
            const auto* drive = RootNamed(roots, target);
            if (drive == nullptr && !IsFolder(target))
                continue;
            path = target;
            if (drive != nullptr)
            {
                text = drive->root;
                switch (drive->type)
                {
                case DRIVE_NO_ROOT_DIR:
                case DRIVE_RAMDISK: continue;
                case DRIVE_REMOVABLE:
                    if (!ShowRemovableDrives())
                        continue;
                    image = kIconRemovableDriveShortcut;
                    break;
                case DRIVE_REMOTE:
                    if (!ShowNetworkDrives())
                        continue;
                    image = kIconNetworkDriveShortcut;
                    break;
                case DRIVE_CDROM:
                    if (!ShowCDDrives())
                        continue;
                    image = kIconCDDriveShortcut;
                    break;
                default: image = kIconFixedDriveShortcut; break;
                }
                selectedImage = image;
            }
            else
            {
                text = LastComponent(target);
                image = kIconFolderShortcut;
                selectedImage = UseOpenFolderIcon() ? kIconOpenFolderShortcut : kIconFolderShortcut;
                if (documents[0] && SamePath(target, documents))
                    image = selectedImage = kIconMyDocumentsShortcut;
                else if (pictures[0] && SamePath(target, pictures))
                    image = selectedImage = kIconMyPicturesShortcut;
                else if (desktop[0] && SamePath(target, desktop))
                    image = selectedImage = kIconDesktopShortcut;
            }
        }
        else if (e.folder)
            path = JoinPath(folder, e.name);
        else
            continue;

        const bool subFolders = HasSubDirectories(path.c_str());
        LogFmtA("CExplorerTree::ExpandNode: looping, findStr = <%s>", path.c_str());
        std::vector<char> pathCopy(path.begin(), path.end()), textCopy(text.begin(), text.end());
        pathCopy.push_back(0);
        textCopy.push_back(0);
        TTreeNodeInfo* child = AddNode(pathCopy.data(), textCopy.data(), item, TVI_SORT, image, selectedImage, subFolders);
        if (child == nullptr)
            continue;
        ++added;
        if (nameToFind != nullptr && *nameToFind && result == nullptr && strcasecmp(nameToFind, text.c_str()) == 0)
        {
            result = child->item;
            if (found != nullptr)
            {
                found->hItem = child->item;
                found->lParam = reinterpret_cast<LPARAM>(child);
            }
        }
        if (subFolders)
            InsertBlankChild(child->item);
    }
    LogFmtA("CExplorerTree::ExpandNode: added subdirectories");
    if (added == 0 && isRoot)
        InsertBlankChild(item);
    LogFmtA("CExplorerTree::ExpandNode: exiting");
    return result;
}

LRESULT CExplorerTree::OnNotify(HWND, WPARAM wParam, LPARAM lParam)
{
    if (!m_loaded || lParam == 0)
        return 0;
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->hwndFrom != m_hTree)
        return 0;
    switch (header->code)
    {
    case TVN_SELCHANGEDA:
    {
        auto* nm = reinterpret_cast<NMTREEVIEWA*>(lParam);
        auto* node = reinterpret_cast<TTreeNodeInfo*>(nm->itemNew.lParam);
        std::snprintf(m_selection, sizeof m_selection, "%s", node && node->path ? node->path : "");
        if (m_props.selectionCallback != nullptr)
            m_props.selectionCallback(m_selection, m_props.selectionUserData, node, nm);
        break;
    }
    case TVN_ITEMEXPANDINGA:
    {
        auto* nm = reinterpret_cast<NMTREEVIEWA*>(lParam);
        if (NodeOfItem(nm->itemNew.hItem) != nullptr)
            ExpandNode(nm->itemNew, nullptr, nullptr);
        break;
    }
    case TVN_KEYDOWN:
    {
        auto* nm = reinterpret_cast<NMTVKEYDOWN*>(lParam);
        if (m_props.keyCallback != nullptr)
            m_props.keyCallback(nm->wVKey, m_props.keyUserData, wParam, nm);
        break;
    }
    default: break;
    }
    return 0;
}
