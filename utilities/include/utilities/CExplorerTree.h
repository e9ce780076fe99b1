// A folder browser: a tree view in a container window of its own showing the
// Desktop, Documents and Pictures folders and the drives (here "/" and the
// mounted media and network file systems) as roots. Sub-folders are read when
// a node is expanded; folder shortcuts (symbolic links) are followed through
// the shortcut reader's worker. The tree opens at a start folder and reports
// selection changes and key presses to its owner's callbacks.
#pragma once

#include "utilities/CLock.h"
#include "utilities/CShortcutReader.h"

#include "platform/win32/commctrl.h"

#include <cstdint>

// Indices into the icon table and the tree's image list.
enum TIconIDs : int
{
    kIconFixedDrive = 0,
    kIconCDDrive = 1,
    kIconRemovableDrive = 3,
    kIconFolder = 4,
    kIconOpenFolder = 5,
    kIconNetworkDrive = 6,
    kIconMyDocuments = 7,
    kIconMyPictures = 8,
    kIconDesktop = 9,
    kIconFolderShortcut = 10,
    kIconOpenFolderShortcut = 11,
    kIconFixedDriveShortcut = 12,
    kIconCDDriveShortcut = 13,
    kIconRemovableDriveShortcut = 15,
    kIconNetworkDriveShortcut = 16,
    kIconMyDocumentsShortcut = 17,
    kIconMyPicturesShortcut = 18,
    kIconDesktopShortcut = 19,
    kIconCount = 25, // past the table: no icon
};

// One per tree item the control inserts; owned by the control.
struct TTreeNodeInfo
{
    bool hasSubFolders = false;
    bool isRoot = false;
    char* path = nullptr; // owned copy
    char* text = nullptr; // owned copy; null: the path is shown
    HTREEITEM item = nullptr;
    int image = kIconCount;
};

using TExplorerSelectionCallback = void (*)(const char* path, std::uint64_t userData, TTreeNodeInfo* node,
                                            NMTREEVIEWA* notification);
using TExplorerKeyCallback = void (*)(WORD virtualKey, std::uint64_t userData, WPARAM wParam,
                                      NMTVKEYDOWN* notification);

// Option bits.
constexpr std::uint32_t kExplorerShowNetworkDrives = 0x01;
constexpr std::uint32_t kExplorerShowRemovableDrives = 0x02;
constexpr std::uint32_t kExplorerShowCDDrives = 0x04;
constexpr std::uint32_t kExplorerUseOpenFolderIcon = 0x08;
constexpr std::uint32_t kExplorerShowMyDocuments = 0x20;
constexpr std::uint32_t kExplorerShowMyPictures = 0x40;
constexpr std::uint32_t kExplorerShowDesktop = 0x80;

struct TExplorerTreeProperties
{
    TExplorerTreeProperties();

    HWND parent;
    std::uint32_t controlId;
    HINSTANCE instance;      // owner of the container's class and of the icons
    std::uint32_t options;
    std::uint32_t treeStyle; // extended window style of the tree view
    std::int32_t left, top, right, bottom; // inclusive, parent client coordinates
    TExplorerSelectionCallback selectionCallback;
    std::uint64_t selectionUserData;
    char startFolder[260];
    std::uint32_t iconIds[25]; // resource numbers by TIconIDs (low 16 bits)
    char myDocumentsLabel[260];
    char myPicturesLabel[260];
    char desktopLabel[260];
    TExplorerKeyCallback keyCallback;
    std::uint64_t keyUserData;
};

class CExplorerTree
{
public:
    CExplorerTree();
    virtual ~CExplorerTree();
    CExplorerTree(const CExplorerTree&) = delete;
    CExplorerTree& operator=(const CExplorerTree&) = delete;

    // False when the tree view cannot be made.
    bool Create(const TExplorerTreeProperties& properties);
    bool Loaded() const { return m_loaded; }
    // The path last reported by a selection change after loading.
    char* CurrentSelection() { return m_selection; }
    HWND hWnd() const { return m_hWnd; }
    HWND TreehWnd() const { return m_hTree; }
    bool ShowNetworkDrives() const { return (m_props.options & kExplorerShowNetworkDrives) != 0; }
    bool ShowRemovableDrives() const { return (m_props.options & kExplorerShowRemovableDrives) != 0; }
    bool ShowCDDrives() const { return (m_props.options & kExplorerShowCDDrives) != 0; }
    bool UseOpenFolderIcon() const { return (m_props.options & kExplorerUseOpenFolderIcon) != 0; }
    bool ShowMyDocumentsAtRoot() const { return (m_props.options & kExplorerShowMyDocuments) != 0; }
    bool ShowMyPicturesAtRoot() const { return (m_props.options & kExplorerShowMyPictures) != 0; }
    bool ShowDesktopAtRoot() const { return (m_props.options & kExplorerShowDesktop) != 0; }
    // Whether path is the root folder or lies below it (whole components,
    // without regard to case; '/' and '\' both separate).
    static bool PathContainsRoot(const char* path, const char* root);
    LRESULT ParentWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    virtual LRESULT OnNotify(HWND window, WPARAM wParam, LPARAM lParam);
    // Re-reads the node's folder; returns the child named nameToFind (and its
    // record in found) when there is one.
    virtual HTREEITEM ExpandNode(const TVITEMA& node, const char* nameToFind, TVITEMA* found);
    virtual bool HasSubDirectories(const char* folder);

protected:
    TTreeNodeInfo* AddNode(char* path, char* text, HTREEITEM parent, HTREEITEM insertAfter, TIconIDs image,
                           TIconIDs selectedImage, bool hasSubFolders);
    HTREEITEM InsertBlankChild(HTREEITEM item);
    void Load();
    void ExpandToStartPosition(HTREEITEM anchor, const char* anchorPath);
    void Lock() { m_lock.Lock(); }
    void Unlock() { m_lock.Unlock(); }

private:
    static LRESULT ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    TTreeNodeInfo* NodeOfItem(HTREEITEM item);
    void SelectAndReport(HTREEITEM item);

    HWND m_hTree = nullptr;
    HWND m_hWnd = nullptr;
    TExplorerTreeProperties m_props;
    HIMAGELIST m_images = nullptr;
    TTreeNodeInfo** m_nodes = nullptr;
    int m_nodeCount = 0;
    int m_nodeCapacity = 0;
    char m_selection[260];
    bool m_loaded = false;
    CLock m_lock;
    CShortcutReader m_shortcuts;
};
