// Native-window helpers of the display folder over windows of the window
// layer: ancestry with and without owners, child windows, the component of
// a window and the frame size.
#include "DialogTestSupport.h"

#include "display/DisplayHelpers.h"

#include "platform/win32/rcstyles.h"
#include "platform/win32/winuser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
HWND Popup(HWND owner)
{
    return CreateWindowExA(0, "STATIC", "popup", WS_POPUP | WS_VISIBLE, 50, 50, 200, 150, owner, nullptr, nullptr,
                           nullptr);
}

// An owned window without WS_POPUP: GetParent does not answer its owner.
HWND Overlapped(HWND owner)
{
    return CreateWindowExA(0, "STATIC", "owned", WS_VISIBLE, 60, 60, 200, 150, owner, nullptr, nullptr, nullptr);
}

HWND Child(HWND parent)
{
    return CreateWindowExA(0, "STATIC", "child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, parent, nullptr, nullptr,
                           nullptr);
}
}

TEST(NativeWindowHelpers, AncestryChildrenAndComponents)
{
    dialogtest::SetUpToolkit();
    const HWND top = Popup(nullptr);
    ASSERT_NE(nullptr, top);
    const HWND owned = Overlapped(top);
    const HWND ownedTwice = Overlapped(owned);
    const HWND stranger = Popup(nullptr);
    const HWND child = Child(top);
    const HWND grandChild = Child(child);

    EXPECT_TRUE(IsDescendantWindow(top, grandChild, false));
    EXPECT_FALSE(IsDescendantWindow(top, ownedTwice, false));
    EXPECT_TRUE(IsDescendantWindow(top, ownedTwice, true));  // two owners up
    EXPECT_FALSE(IsDescendantWindow(top, stranger, true));
    EXPECT_FALSE(IsDescendantWindow(nullptr, child, true));
    EXPECT_FALSE(IsDescendantWindow(top, nullptr, true));

    const std::vector<HWND> children = GetChildWindows(top);
    EXPECT_NE(children.end(), std::find(children.begin(), children.end(), child));
    EXPECT_NE(children.end(), std::find(children.begin(), children.end(), grandChild));
    EXPECT_EQ(children.end(), std::find(children.begin(), children.end(), owned));

    juce::Component* component = FindComponentForWindow(top);
    ASSERT_NE(nullptr, component);
    EXPECT_EQ(nullptr, FindComponentForWindow(nullptr));

    int width = -1, height = -1;
    GetNonClientSize(top, width, height);
    EXPECT_EQ(0, width);  // a plain pop-up has no frame
    EXPECT_EQ(0, height);
    GetNonClientSize(reinterpret_cast<HWND>(0x7654321), width, height);
    EXPECT_EQ(0, width);

    for (HWND w : {grandChild, child, ownedTwice, owned, stranger, top})
        DestroyWindow(w);
}
