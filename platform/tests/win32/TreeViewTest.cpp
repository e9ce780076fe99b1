// The tree view control and image lists: insertion order, navigation,
// expansion notifications and their veto, deletion of the selection, mouse
// and keyboard, hit tests.
#include "Win32TestSupport.h"

#include "platform/win32/commctrl.h"
#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace w32test;

namespace
{
struct Seen
{
    UINT code;
    UINT action;
    HTREEITEM oldItem;
    HTREEITEM newItem;
};
std::vector<Seen> gSeen;
HTREEITEM gVetoExpand = nullptr;

LRESULT TreeParent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY)
    {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (hdr->code == TVN_KEYDOWN)
        {
            gSeen.push_back({hdr->code, reinterpret_cast<const NMTVKEYDOWN*>(lParam)->wVKey, nullptr, nullptr});
            return 0;
        }
        const auto* nm = reinterpret_cast<const NMTREEVIEWA*>(lParam);
        gSeen.push_back({hdr->code, nm->action, nm->itemOld.hItem, nm->itemNew.hItem});
        if (hdr->code == TVN_ITEMEXPANDINGA && nm->itemNew.hItem == gVetoExpand)
            return TRUE;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* ParentClass()
{
    static const char* name = [] {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = TreeParent;
        wc.lpszClassName = "TreeTestParent";
        RegisterClassExA(&wc);
        return "TreeTestParent";
    }();
    return name;
}

HTREEITEM Insert(HWND tree, HTREEITEM parent, HTREEITEM after, const char* text, LPARAM param = 0)
{
    TVINSERTSTRUCTA in{};
    in.hParent = parent;
    in.hInsertAfter = after;
    in.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    in.item.pszText = const_cast<char*>(text);
    in.item.lParam = param;
    in.item.iImage = 0;
    in.item.iSelectedImage = 1;
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
}

HTREEITEM Next(HWND tree, WPARAM how, HTREEITEM item)
{
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

std::string Text(HWND tree, HTREEITEM item)
{
    char text[64] = {};
    TVITEMA tv{};
    tv.mask = TVIF_HANDLE | TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

std::vector<std::string> Children(HWND tree, HTREEITEM parent)
{
    std::vector<std::string> out;
    for (HTREEITEM c = Next(tree, TVGN_CHILD, parent); c; c = Next(tree, TVGN_NEXT, c))
        out.push_back(Text(tree, c));
    return out;
}

struct Fixture
{
    HWND parent;
    HWND tree;
    Fixture()
    {
        gSeen.clear();
        gVetoExpand = nullptr;
        parent = CreateWindowExA(0, ParentClass(), "tree", WS_POPUP | WS_VISIBLE, 40, 40, 260, 300, nullptr, nullptr,
                                 nullptr, nullptr);
        tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES |
                                                      TVS_LINESATROOT,
                               0, 0, 250, 290, parent, reinterpret_cast<HMENU>(55), nullptr, nullptr);
    }
    ~Fixture() { DestroyWindow(parent); }
};
}

TEST(TreeView, InsertsInOrderSortedFirstAndAfterAnItem)
{
    Fixture f;
    ASSERT_NE(f.tree, nullptr);
    HTREEITEM b = Insert(f.tree, TVI_ROOT, TVI_LAST, "b");
    Insert(f.tree, TVI_ROOT, TVI_FIRST, "a");
    Insert(f.tree, TVI_ROOT, b, "b2");
    Insert(f.tree, TVI_ROOT, TVI_LAST, "z");
    EXPECT_EQ(Children(f.tree, nullptr), (std::vector<std::string>{"a", "b", "b2", "z"}));
    HTREEITEM parent = Insert(f.tree, TVI_ROOT, TVI_LAST, "sorted");
    for (const char* t : {"Mixes", "drums", "Bass", "vocals"})
        Insert(f.tree, parent, TVI_SORT, t);
    EXPECT_EQ(Children(f.tree, parent), (std::vector<std::string>{"Bass", "drums", "Mixes", "vocals"}));
    EXPECT_EQ(SendMessageA(f.tree, TVM_GETCOUNT, 0, 0), 9);
    EXPECT_EQ(Next(f.tree, TVGN_PARENT, Next(f.tree, TVGN_CHILD, parent)), parent);
    EXPECT_EQ(Next(f.tree, TVGN_PARENT, parent), nullptr);
    EXPECT_EQ(Next(f.tree, TVGN_PREVIOUS, b), Next(f.tree, TVGN_ROOT, nullptr));
}

TEST(TreeView, ExpandingNotifiesAndCanBeRefused)
{
    Fixture f;
    HTREEITEM parent = Insert(f.tree, TVI_ROOT, TVI_LAST, "parent");
    HTREEITEM leaf = Insert(f.tree, TVI_ROOT, TVI_LAST, "leaf");
    Insert(f.tree, parent, TVI_LAST, "child");
    EXPECT_TRUE(SendMessageA(f.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent)));
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_EQ(gSeen[0].code, TVN_ITEMEXPANDINGA);
    EXPECT_EQ(gSeen[0].action, static_cast<UINT>(TVE_EXPAND));
    EXPECT_EQ(gSeen[0].newItem, parent);
    EXPECT_EQ(gSeen[1].code, TVN_ITEMEXPANDEDA);
    gSeen.clear();
    SendMessageA(f.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
    EXPECT_TRUE(gSeen.empty()) << "an open item is not opened again";
    EXPECT_FALSE(SendMessageA(f.tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(leaf))) << "no children";

    gVetoExpand = parent;
    EXPECT_FALSE(SendMessageA(f.tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(parent)));
    TVITEMA tv{};
    tv.mask = TVIF_HANDLE | TVIF_STATE;
    tv.hItem = parent;
    tv.stateMask = TVIS_EXPANDED;
    SendMessageA(f.tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    EXPECT_NE(tv.state & TVIS_EXPANDED, 0u) << "the parent refused the collapse";
}

TEST(TreeView, DeletingTheSelectionSelectsItsParent)
{
    Fixture f;
    HTREEITEM parent = Insert(f.tree, TVI_ROOT, TVI_LAST, "parent");
    HTREEITEM child = Insert(f.tree, parent, TVI_LAST, "child");
    HTREEITEM grandChild = Insert(f.tree, child, TVI_LAST, "grand");
    ASSERT_TRUE(SendMessageA(f.tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(grandChild)));
    EXPECT_EQ(Next(f.tree, TVGN_CARET, nullptr), grandChild);
    gSeen.clear();
    SendMessageA(f.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(child));
    EXPECT_EQ(Next(f.tree, TVGN_CARET, nullptr), parent);
    EXPECT_EQ(Next(f.tree, TVGN_CHILD, parent), nullptr);
    bool selectionChanged = false;
    int deleted = 0;
    for (const auto& s : gSeen)
    {
        deleted += s.code == TVN_DELETEITEMA ? 1 : 0;
        selectionChanged = selectionChanged || (s.code == TVN_SELCHANGEDA && s.newItem == parent);
    }
    EXPECT_EQ(deleted, 2);
    EXPECT_TRUE(selectionChanged);
    SendMessageA(f.tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    EXPECT_EQ(SendMessageA(f.tree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Next(f.tree, TVGN_CARET, nullptr), nullptr);
}

TEST(TreeView, MouseAndKeyboardSelectAndExpand)
{
    Fixture f;
    HTREEITEM first = Insert(f.tree, TVI_ROOT, TVI_LAST, "first");
    HTREEITEM second = Insert(f.tree, TVI_ROOT, TVI_LAST, "second");
    HTREEITEM inner = Insert(f.tree, second, TVI_LAST, "inner");
    pv::win32::PumpMessages();

    RECT r{};
    *reinterpret_cast<HTREEITEM*>(&r) = first;
    ASSERT_TRUE(SendMessageA(f.tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
    Click(f.tree, r.left + 3, (r.top + r.bottom) / 2);
    pv::win32::PumpMessages();
    EXPECT_EQ(Next(f.tree, TVGN_CARET, nullptr), first);
    bool byMouse = false;
    for (const auto& s : gSeen)
        byMouse = byMouse || (s.code == TVN_SELCHANGEDA && s.action == TVC_BYMOUSE && s.newItem == first);
    EXPECT_TRUE(byMouse);

    TVHITTESTINFO hit{};
    hit.pt = {r.left + 3, (r.top + r.bottom) / 2};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageA(f.tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))),
              first);
    EXPECT_EQ(hit.flags, TVHT_ONITEMLABEL);

    TypeKey(f.tree, juce::KeyPress(juce::KeyPress::downKey));
    pv::win32::PumpMessages();
    EXPECT_EQ(Next(f.tree, TVGN_CARET, nullptr), second);
    TypeKey(f.tree, juce::KeyPress(juce::KeyPress::rightKey));
    pv::win32::PumpMessages();
    EXPECT_EQ(Next(f.tree, TVGN_NEXTVISIBLE, second), inner) << "right opens the item";
    TypeKey(f.tree, juce::KeyPress(juce::KeyPress::rightKey));
    pv::win32::PumpMessages();
    EXPECT_EQ(Next(f.tree, TVGN_CARET, nullptr), inner) << "right again moves to the first child";
    TypeKey(f.tree, juce::KeyPress(juce::KeyPress::leftKey));
    pv::win32::PumpMessages();
    EXPECT_EQ(Next(f.tree, TVGN_CARET, nullptr), second);
    bool keySeen = false;
    for (const auto& s : gSeen)
        keySeen = keySeen || s.code == TVN_KEYDOWN;
    EXPECT_TRUE(keySeen) << "keys are offered to the parent first";
}

TEST(TreeView, ImageListsKeepCopiesOfTheirIcons)
{
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR8, 1, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_AddIcon(list, LoadIconA(nullptr, IDI_QUESTION)), 0);
    EXPECT_EQ(ImageList_AddIcon(list, nullptr), 1) << "an empty picture keeps the indices";
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 16, 16};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ASSERT_TRUE(ImageList_Draw(list, 0, dc, 0, 0, ILD_TRANSPARENT));
    int changed = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            changed += GetPixel(dc, x, y) != RGB(255, 255, 255) ? 1 : 0;
    EXPECT_GT(changed, 20);
    EXPECT_FALSE(ImageList_Draw(list, 5, dc, 0, 0, ILD_NORMAL));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
}
