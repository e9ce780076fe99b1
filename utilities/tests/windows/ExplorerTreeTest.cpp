// The folder tree on a temporary folder tree: special roots, opening at the
// start folder, listing on expansion, shortcuts (symbolic links), expand
// buttons, rebuilding on collapse, callbacks and the shortcut reader.
#include "Win32TestSupport.h"
#include "WindowShots.h"
#include "TestEnv.h"

#include "utilities/CExplorerTree.h"
#include "utilities/CShortcutReader.h"

#include "platform/win32/juce_bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(ExplorerTree, PathContainsRootMatchesWholeComponents)
{
    struct Case
    {
        const char* path;
        const char* root;
        bool expected;
    } cases[] = {
        {"C:\\Music", "c:\\music\\", true},
        {"C:\\Musical", "C:\\Music", false},
        {"C:\\", "C:\\Music", false},
        {"C:\\Music\\Rock", "C:\\Music", true},
        {"/home/me/Music/Rock", "/home/me/music", true},
        {"/home/me/Musical", "/home/me/Music", false},
        {"/home/me", "/", true},
        {"/", "/", true},
        {"", "/", false},
        {"/a", "", false},
        {nullptr, "/", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CExplorerTree::PathContainsRoot(c.path, c.root), c.expected)
            << (c.path ? c.path : "(null)") << " in " << c.root;
    const std::string tooLong(260, 'a');
    EXPECT_FALSE(CExplorerTree::PathContainsRoot(("/" + tooLong).c_str(), "/"));
}

TEST(ExplorerTree, ShortcutReaderResolvesLinksAndRefusesOthers)
{
    pvtest::TempDir dir;
    fs::create_directories(dir.file("target/inner"));
    fs::create_directory_symlink(dir.file("target"), dir.file("link"));
    fs::create_directory_symlink(dir.file("missing"), dir.file("dangling"));
    pvtest::writeFile(dir.file("plain.txt"), "x");
    CShortcutReader reader;
    char out[260];
    ASSERT_TRUE(reader.GetShortcutTarget(dir.file("link").c_str(), out, sizeof out, 0));
    EXPECT_EQ(std::string(out), fs::canonical(dir.file("target")).string());
    EXPECT_FALSE(reader.GetShortcutTarget(dir.file("dangling").c_str(), out, sizeof out, 0));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(reader.GetShortcutTarget(dir.file("plain.txt").c_str(), out, sizeof out, 50));
    EXPECT_FALSE(reader.GetShortcutTarget(nullptr, out, sizeof out, 0));
    EXPECT_FALSE(reader.GetShortcutTarget(dir.file("link").c_str(), out, 0, 0));
    // A small buffer gets a cut, terminated path.
    char small[8];
    ASSERT_TRUE(reader.GetShortcutTarget(dir.file("link").c_str(), small, sizeof small, 0));
    EXPECT_EQ(std::string(small), fs::canonical(dir.file("target")).string().substr(0, 7));
}

namespace
{
struct Reported
{
    std::vector<std::string> selections;
    std::vector<WORD> keys;
};

void OnSelect(const char* path, std::uint64_t user, TTreeNodeInfo*, NMTREEVIEWA*)
{
    reinterpret_cast<Reported*>(user)->selections.push_back(path ? path : "");
}

void OnKey(WORD key, std::uint64_t user, WPARAM, NMTVKEYDOWN*)
{
    reinterpret_cast<Reported*>(user)->keys.push_back(key);
}

HTREEITEM Next(HWND tree, WPARAM how, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

std::string Text(HWND tree, HTREEITEM item)
{
    char text[260] = {};
    TVITEMA tv{};
    tv.mask = TVIF_HANDLE | TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

TTreeNodeInfo* Info(HWND tree, HTREEITEM item)
{
    TVITEMA tv{};
    tv.mask = TVIF_HANDLE | TVIF_PARAM;
    tv.hItem = item;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return reinterpret_cast<TTreeNodeInfo*>(tv.lParam);
}

std::vector<std::string> ChildTexts(HWND tree, HTREEITEM parent)
{
    std::vector<std::string> out;
    for (HTREEITEM c = Next(tree, TVGN_CHILD, parent); c != nullptr; c = Next(tree, TVGN_NEXT, c))
        out.push_back(Text(tree, c));
    return out;
}

HTREEITEM ChildNamed(HWND tree, HTREEITEM parent, const std::string& name)
{
    for (HTREEITEM c = Next(tree, TVGN_CHILD, parent); c != nullptr; c = Next(tree, TVGN_NEXT, c))
        if (Text(tree, c) == name)
            return c;
    return nullptr;
}

// A home with Desktop, Documents (holding the Pictures folder) and a project tree.
struct Home
{
    pvtest::IsolatedHome home;
    std::string documents, pictures, desktop, song;
    Home()
    {
        documents = home.path() + "/Documents";
        pictures = documents + "/Pictures";
        desktop = home.path() + "/Desktop";
        song = documents + "/Projects/Song";
        const char* config = std::getenv("XDG_CONFIG_HOME");
        const std::string configDir = config ? config : home.path() + "/.config";
        fs::create_directories(configDir);
        pvtest::writeFile(configDir + "/user-dirs.dirs",
                          "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\nXDG_PICTURES_DIR=\"$HOME/Documents/Pictures\"\n"
                          "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
        fs::create_directories(song + "/Takes/Old");
        fs::create_directories(song + "/Mixes");
        fs::create_directories(song + "/empty");
        fs::create_directories(pictures + "/Covers/Front");
        fs::create_directories(desktop);
        pvtest::writeFile(song + "/notes.txt", "a file is not listed");
        fs::create_directory_symlink(pictures + "/Covers", song + "/covers link");
        fs::create_directory_symlink(pictures, song + "/pictures link");
        fs::create_directory_symlink(song + "/gone", song + "/broken link");
    }
};

struct TreeWindow
{
    HWND parent;
    CExplorerTree tree;
    Reported reported;
    TreeWindow(const std::string& start, std::uint32_t options)
    {
        parent = CreateWindowExA(0, w32test::RecordingClass(), "Folders", WS_POPUP | WS_VISIBLE, 60, 60, 320, 420,
                                 nullptr, nullptr, nullptr, nullptr);
        TExplorerTreeProperties p;
        p.parent = parent;
        p.controlId = 900;
        p.options = options;
        p.left = 5;
        p.top = 5;
        p.right = 304;
        p.bottom = 404;
        p.selectionCallback = OnSelect;
        p.selectionUserData = reinterpret_cast<std::uint64_t>(&reported);
        p.keyCallback = OnKey;
        p.keyUserData = reinterpret_cast<std::uint64_t>(&reported);
        std::snprintf(p.startFolder, sizeof p.startFolder, "%s", start.c_str());
        std::snprintf(p.myDocumentsLabel, sizeof p.myDocumentsLabel, "Documents");
        std::snprintf(p.myPicturesLabel, sizeof p.myPicturesLabel, "Pictures");
        std::snprintf(p.desktopLabel, sizeof p.desktopLabel, "Desktop");
        for (int i = 0; i < 25; ++i)
            p.iconIds[i] = (i == kIconFolder || i == kIconOpenFolder) ? 32516 : 32512;
        created = tree.Create(p);
    }
    ~TreeWindow() { DestroyWindow(parent); }
    bool created = false;
};

const std::uint32_t kSpecialRoots = kExplorerShowDesktop | kExplorerShowMyDocuments | kExplorerShowMyPictures;
}

TEST(ExplorerTree, OpensAtTheStartFolderBelowTheDocumentsRoot)
{
    Home h;
    TreeWindow w(h.song, kSpecialRoots | kExplorerUseOpenFolderIcon);
    ASSERT_TRUE(w.created);
    EXPECT_TRUE(w.tree.Loaded());
    HWND tree = w.tree.TreehWnd();
    std::vector<std::string> roots = ChildTexts(tree, nullptr);
    ASSERT_GE(roots.size(), 4u);
    EXPECT_EQ(roots[0], "Desktop");
    EXPECT_EQ(roots[1], "Documents");
    EXPECT_EQ(roots[2], "Pictures");
    EXPECT_EQ(roots[3], "/");

    ASSERT_EQ(w.reported.selections.size(), 1u) << "the start selection is reported once";
    EXPECT_EQ(w.reported.selections[0], h.song);
    EXPECT_STREQ(w.tree.CurrentSelection(), "") << "no selection change since loading";
    HTREEITEM selected = Next(tree, TVGN_CARET, nullptr);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(std::string(Info(tree, selected)->path), h.song);

    // The song folder's children were read to find it: sorted folders and
    // followed links, no files, no broken link.
    HTREEITEM projects = Next(tree, TVGN_PARENT, selected);
    EXPECT_EQ(Text(tree, projects), "Projects");
    EXPECT_EQ(Next(tree, TVGN_PARENT, projects), Next(tree, TVGN_NEXT, Next(tree, TVGN_ROOT, nullptr)));
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(selected));
    const std::vector<std::string> expectedChildren = {"Covers", "empty", "Mixes", "Pictures", "Takes"};
    EXPECT_EQ(ChildTexts(tree, selected), expectedChildren);

    struct Child
    {
        const char* name;
        int image;
        int selectedImage;
        bool button;
        std::string path;
    } children[] = {
        {"Covers", kIconFolderShortcut, kIconOpenFolderShortcut, true, h.pictures + "/Covers"},
        {"empty", kIconFolder, kIconOpenFolder, false, h.song + "/empty"},
        {"Pictures", kIconMyPicturesShortcut, kIconMyPicturesShortcut, true, h.pictures},
        {"Takes", kIconFolder, kIconOpenFolder, true, h.song + "/Takes"},
    };
    for (const auto& c : children)
    {
        HTREEITEM item = ChildNamed(tree, selected, c.name);
        ASSERT_NE(item, nullptr) << c.name;
        TVITEMA tv{};
        tv.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
        tv.hItem = item;
        SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
        EXPECT_EQ(tv.iImage, c.image) << c.name;
        EXPECT_EQ(tv.iSelectedImage, c.selectedImage) << c.name;
        EXPECT_EQ(tv.cChildren != 0, c.button) << c.name << ": an expand button only with sub-folders";
        auto* info = reinterpret_cast<TTreeNodeInfo*>(tv.lParam);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(std::string(info->path), fs::canonical(c.path).string()) << c.name;
        EXPECT_EQ(info->hasSubFolders, c.button) << c.name;
    }
    InvalidateRect(w.parent, nullptr, TRUE);
    utiltest::SaveShot(w.parent, "folder_tree.png");
}

TEST(ExplorerTree, ALaterSpecialFolderWinsTheAnchor)
{
    Home h;
    const std::string start = h.pictures + "/Covers/Front";
    TreeWindow w(start, kSpecialRoots);
    ASSERT_TRUE(w.created);
    HWND tree = w.tree.TreehWnd();
    HTREEITEM selected = Next(tree, TVGN_CARET, nullptr);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(std::string(Info(tree, selected)->path), start);
    HTREEITEM up = Next(tree, TVGN_PARENT, Next(tree, TVGN_PARENT, selected));
    EXPECT_EQ(Text(tree, up), "Pictures") << "anchored at the Pictures root, not below Documents";
    EXPECT_TRUE(Info(tree, up)->isRoot);
}

TEST(ExplorerTree, SelectionChangesExpansionsAndKeysAfterLoading)
{
    Home h;
    TreeWindow w(h.song, kSpecialRoots);
    ASSERT_TRUE(w.created);
    HWND tree = w.tree.TreehWnd();
    HTREEITEM song = Next(tree, TVGN_CARET, nullptr);
    HTREEITEM projects = Next(tree, TVGN_PARENT, song);

    // Selecting by hand reports the path and keeps it.
    HTREEITEM mixes = nullptr;
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(song));
    mixes = ChildNamed(tree, song, "Mixes");
    ASSERT_NE(mixes, nullptr);
    SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(mixes));
    EXPECT_EQ(std::string(w.tree.CurrentSelection()), h.song + "/Mixes");
    EXPECT_EQ(w.reported.selections.back(), h.song + "/Mixes");

    // Collapsing rebuilds the children: their expansion is lost.
    HTREEITEM takes = ChildNamed(tree, song, "Takes");
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(takes));
    EXPECT_EQ(ChildTexts(tree, takes), std::vector<std::string>{"Old"});
    SendMessageA(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(projects));
    EXPECT_EQ(ChildTexts(tree, projects), std::vector<std::string>{"Song"});
    HTREEITEM newSong = ChildNamed(tree, projects, "Song");
    ASSERT_NE(newSong, nullptr);
    TVITEMA tv{};
    tv.mask = TVIF_HANDLE | TVIF_STATE;
    tv.hItem = newSong;
    tv.stateMask = TVIS_EXPANDED;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    EXPECT_EQ(tv.state & TVIS_EXPANDED, 0u);
    EXPECT_EQ(std::string(w.tree.CurrentSelection()), h.song.substr(0, h.song.rfind('/')))
        << "the selection moved to the collapsed folder";

    // A key in the tree reaches the key callback.
    SetFocus(tree);
    w32test::TypeKey(tree, juce::KeyPress(juce::KeyPress::F5Key));
    pv::win32::PumpMessages();
    ASSERT_FALSE(w.reported.keys.empty());
    EXPECT_EQ(w.reported.keys.back(), 0x74) << "VK_F5";
}

TEST(ExplorerTree, EmptyRootsKeepAnExpandButton)
{
    Home h;
    TreeWindow w(h.desktop, kExplorerShowDesktop);
    ASSERT_TRUE(w.created);
    HWND tree = w.tree.TreehWnd();
    HTREEITEM desktop = Next(tree, TVGN_ROOT, nullptr);
    EXPECT_EQ(Text(tree, desktop), "Desktop");
    EXPECT_EQ(Next(tree, TVGN_CARET, nullptr), desktop) << "the start folder is the root itself";
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(desktop));
    SendMessageA(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(desktop));
    HTREEITEM blank = Next(tree, TVGN_CHILD, desktop);
    ASSERT_NE(blank, nullptr) << "an empty root gets its blank child again";
    EXPECT_EQ(Text(tree, blank), "");
    EXPECT_EQ(Info(tree, blank), nullptr);
}

TEST(ExplorerTree, AStartFolderOnNoShownRootLeavesNoSelection)
{
    Home h;
    TreeWindow w("Z:\\Music", kSpecialRoots);
    ASSERT_TRUE(w.created);
    EXPECT_EQ(Next(w.tree.TreehWnd(), TVGN_CARET, nullptr), nullptr);
    EXPECT_TRUE(w.reported.selections.empty());
}

TEST(ExplorerTree, ADesktopAtTheDriveRootIsNotShownAsARoot)
{
    Home h;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string configDir = config ? config : h.home.path() + "/.config";
    pvtest::writeFile(configDir + "/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/\"\n");
    TreeWindow w(h.song, kExplorerShowDesktop);
    ASSERT_TRUE(w.created);
    const std::vector<std::string> roots = ChildTexts(w.tree.TreehWnd(), nullptr);
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots[0], "/");
    EXPECT_EQ(std::count(roots.begin(), roots.end(), std::string("Desktop")), 0);
    // Anchored at the drive root "/" instead: the start folder is still found.
    HTREEITEM selected = Next(w.tree.TreehWnd(), TVGN_CARET, nullptr);
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(std::string(Info(w.tree.TreehWnd(), selected)->path), h.song);
}
