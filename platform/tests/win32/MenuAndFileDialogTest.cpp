// Popup menus chosen from the keyboard, menu state, and how file dialogs
// read their filters and hand their results back.
#include "Win32TestSupport.h"

#include "platform/win32/commdlg.h"
#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace w32test;

namespace
{
void KeysToMenu(std::vector<juce::KeyPress> keys)
{
    juce::MessageManager::callAsync([keys] {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent(0);
        ASSERT_NE(modal, nullptr);
        for (const auto& k : keys)
            modal->keyPressed(k);
    });
}

HMENU SampleMenu()
{
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 201, "Inner");
    HMENU m = CreatePopupMenu();
    AppendMenuA(m, MF_STRING, 101, "&First");
    AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(m, MF_STRING | MF_GRAYED, 102, "Second");
    AppendMenuA(m, MF_STRING | MF_CHECKED, 103, "Third\tCtrl+T");
    AppendMenuA(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "More");
    return m;
}
}

TEST(Menus, TrackPopupMenuReturnsTheChosenCommand)
{
    HMENU m = SampleMenu();
    KeysToMenu({juce::KeyPress(juce::KeyPress::downKey), juce::KeyPress(juce::KeyPress::returnKey)});
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, nullptr, nullptr), 101);
    // The disabled item is passed over.
    KeysToMenu({juce::KeyPress(juce::KeyPress::downKey), juce::KeyPress(juce::KeyPress::downKey),
                juce::KeyPress(juce::KeyPress::returnKey)});
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, nullptr, nullptr), 103);
    KeysToMenu({juce::KeyPress(juce::KeyPress::escapeKey)});
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, nullptr, nullptr), 0);
    DestroyMenu(m);
    EXPECT_FALSE(IsMenu(m));
}

TEST(Menus, WithoutReturnCmdTheOwnerGetsWmCommand)
{
    Log().clear();
    HWND owner = CreateWindowExA(0, RecordingClass(), "owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    HMENU m = SampleMenu();
    KeysToMenu({juce::KeyPress(juce::KeyPress::downKey), juce::KeyPress(juce::KeyPress::returnKey)});
    EXPECT_TRUE(TrackPopupMenu(m, 0, 10, 10, 0, owner, nullptr));
    pv::win32::PumpMessages();
    const auto msgs = Messages(owner);
    EXPECT_NE(IndexOf(msgs, WM_INITMENUPOPUP), -1);
    bool command = false;
    for (const auto& r : Log())
        command |= r.window == owner && r.message == WM_COMMAND && LOWORD(r.wParam) == 101;
    EXPECT_TRUE(command);
    DestroyMenu(m);
    DestroyWindow(owner);
}

TEST(Menus, ItemStateAndLookups)
{
    HMENU m = SampleMenu();
    EXPECT_EQ(GetMenuItemCount(m), 5);
    EXPECT_EQ(GetMenuItemID(m, 0), 101u);
    EXPECT_EQ(GetMenuItemID(m, 4), static_cast<UINT>(-1));
    ASSERT_NE(GetSubMenu(m, 4), nullptr);
    EXPECT_EQ(GetMenuState(m, 103, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(m, 103, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    EXPECT_EQ(GetMenuState(m, 103, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EnableMenuItem(m, 201, MF_BYCOMMAND | MF_GRAYED);
    EXPECT_EQ(GetMenuState(m, 201, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED) << "found in the sub-menu";
    char text[32];
    GetMenuStringA(m, 103, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "Third\tCtrl+T");
    EXPECT_TRUE(DeleteMenu(m, 0, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(m), 4);
    DestroyMenu(m);
}

TEST(FileDialogs, FilterPairsBecomeWildcardPatterns)
{
    const char filter[] = "Audio\0*.wav;*.flac\0Projects\0*.plv10\0All\0*.*\0";
    EXPECT_EQ(pv::win32::FilterPattern(filter, 1), "*.wav;*.flac");
    EXPECT_EQ(pv::win32::FilterPattern(filter, 2), "*.plv10");
    EXPECT_EQ(pv::win32::FilterPattern(filter, 0), "*.wav;*.flac") << "0 means the first";
    EXPECT_EQ(pv::win32::FilterPattern(filter, 9), "*.wav;*.flac") << "out of range: the first";
    EXPECT_EQ(pv::win32::FilterPattern(nullptr, 1), "*");
    const char broken[] = "Lonely description\0"; // no pattern
    EXPECT_EQ(pv::win32::FilterPattern(broken, 1), "*");
}

TEST(FileDialogs, ResultsAreStoredLikeThePlatformDoes)
{
    char buffer[64];
    char title[16];
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = buffer;
    ofn.nMaxFile = sizeof buffer;
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = sizeof title;
    ASSERT_TRUE(pv::win32::StoreChosenFiles(ofn, {"/home/u/song.take2.wav"}));
    EXPECT_STREQ(buffer, "/home/u/song.take2.wav");
    EXPECT_EQ(ofn.nFileOffset, 8);
    EXPECT_STREQ(buffer + ofn.nFileExtension, "wav");
    EXPECT_STREQ(title, "song.take2.wav");
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER;
    ASSERT_TRUE(pv::win32::StoreChosenFiles(ofn, {"/d/a.wav", "/d/b.wav"}));
    EXPECT_STREQ(buffer, "/d");
    EXPECT_STREQ(buffer + 3, "a.wav");
    EXPECT_STREQ(buffer + 9, "b.wav");
    EXPECT_EQ(buffer[15], 0);
    EXPECT_EQ(ofn.nFileOffset, 3);
    // Too small: the needed size in the first two bytes and an error code.
    char small[8];
    ofn.lpstrFile = small;
    ofn.nMaxFile = sizeof small;
    EXPECT_FALSE(pv::win32::StoreChosenFiles(ofn, {"/a/long/path/name.wav"}));
    WORD needed = 0;
    std::memcpy(&needed, small, 2);
    EXPECT_EQ(needed, 23);
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}
