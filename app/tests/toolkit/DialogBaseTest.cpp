#include "ToolkitTestSupport.h"

#include "resources/ToolkitTestIds.h"
#include "win32/CBaseDialog.h"
#include "win32/ToolkitServices.h"

#include "imagetools/CImage.h"

#include <gtest/gtest.h>

namespace
{
RECT ControlRect(HWND dialog, int id)
{
    return pvtk::GetWindowCoordsRelativeToParent(GetDlgItem(dialog, id));
}

void GrowDialog(HWND dialog, int dx, int dy)
{
    RECT r{};
    GetWindowRect(dialog, &r);
    SetWindowPos(dialog, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string WritePng(juce::TemporaryFile& file, int width, int height, juce::Colour colour)
{
    juce::Image image(juce::Image::RGB, width, height, true);
    image.clear(image.getBounds(), colour);
    juce::FileOutputStream out(file.getFile());
    juce::PNGImageFormat().writeImageToStream(image, out);
    return file.getFile().getFullPathName().toStdString();
}

COLORREF ClientPixel(HWND window, int x, int y)
{
    const juce::Image shot = pv::win32::SnapshotWindow(window);
    RECT outer{};
    GetWindowRect(window, &outer);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return tktest::PixelOf(shot, origin.x - outer.left + x, origin.y - outer.top + y);
}

// Ends itself with the code it is told once its modal loop runs.
class EndingDialog : public CBaseDialog
{
public:
    INT_PTR endCode = 0;
    RECT clientAtEnd{};
    INT_PTR DlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_INITDIALOG)
            PostMessageA(window, WM_APP, 0, 0);
        if (message == WM_APP)
        {
            GetClientRect(window, &clientAtEnd);
            EndDialog(window, endCode);
            return TRUE;
        }
        return CBaseDialog::DlgProc(window, message, wParam, lParam);
    }
};
}

TEST(DialogBase, AnchorsMoveAndStretchControlsWithTheDialog)
{
    CBaseDialog dialog;
    const int layout = dialog.AddLayout();
    TLayoutItem edit;
    edit.controlId = IDC_LAYOUT_EDIT;
    edit.anchors = kAnchorRight | kAnchorTop;
    dialog.AddLayoutItem(layout, edit);
    TLayoutItem list;
    list.controlId = IDC_LAYOUT_LIST;
    list.anchors = kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom;
    list.stretchWidth = list.stretchHeight = true;
    dialog.AddLayoutItem(layout, list);
    TLayoutItem close;
    close.controlId = IDCANCEL;
    close.anchors = kAnchorRight | kAnchorBottom;
    dialog.AddLayoutItem(layout, close);
    dialog.SetCurrentLayout(layout);

    HWND window = dialog.DoModeless(tktest::Module(), nullptr, IDD_LAYOUT, nullptr, 0);
    ASSERT_TRUE(IsWindow(window));
    const RECT edit0 = ControlRect(window, IDC_LAYOUT_EDIT);
    const RECT list0 = ControlRect(window, IDC_LAYOUT_LIST);
    const RECT close0 = ControlRect(window, IDCANCEL);
    GrowDialog(window, 60, 40);

    const RECT edit1 = ControlRect(window, IDC_LAYOUT_EDIT);
    EXPECT_EQ(edit1.right - edit1.left, edit0.right - edit0.left) << "keeps its width";
    EXPECT_EQ(edit1.right, edit0.right + 60) << "moves with the right edge";
    EXPECT_EQ(edit1.top, edit0.top);
    const RECT list1 = ControlRect(window, IDC_LAYOUT_LIST);
    EXPECT_EQ(list1.left, list0.left);
    EXPECT_EQ(list1.right, list0.right + 60) << "left and right anchored with stretching: it stretches";
    EXPECT_EQ(list1.bottom, list0.bottom + 40);
    const RECT close1 = ControlRect(window, IDCANCEL);
    EXPECT_EQ(close1.left, close0.left + 60);
    EXPECT_EQ(close1.top, close0.top + 40);
    EXPECT_EQ(close1.right - close1.left, close0.right - close0.left);
    DestroyWindow(window);
    EXPECT_EQ(dialog.GetWindow(), nullptr);
}

TEST(DialogBase, SizingBelowTheInitialClientSizeIsUndoneOnTheDraggedSide)
{
    CBaseDialog dialog;
    dialog.SetCurrentLayout(dialog.AddLayout());
    TLayoutItem item;
    item.controlId = IDC_LAYOUT_EDIT;
    item.anchors = kAnchorLeft | kAnchorTop;
    dialog.AddLayoutItem(0, item);
    HWND window = dialog.DoModeless(tktest::Module(), nullptr, IDD_LAYOUT, nullptr, 0);
    ASSERT_TRUE(IsWindow(window));
    RECT outer{};
    GetWindowRect(window, &outer);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;

    RECT fromLeft{outer.left + 50, outer.top, outer.right, outer.bottom};
    SendMessageA(window, WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&fromLeft));
    EXPECT_EQ(fromLeft.right, outer.right) << "the right side stays";
    EXPECT_EQ(fromLeft.right - fromLeft.left, width) << "the left side moves back";

    RECT fromBottomRight{outer.left, outer.top, outer.right - 30, outer.bottom - 20};
    SendMessageA(window, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&fromBottomRight));
    EXPECT_EQ(fromBottomRight.left, outer.left);
    EXPECT_EQ(fromBottomRight.right - fromBottomRight.left, width);
    EXPECT_EQ(fromBottomRight.bottom - fromBottomRight.top, height);

    RECT larger{outer.left - 10, outer.top, outer.right, outer.bottom + 10};
    const RECT copy = larger;
    SendMessageA(window, WM_SIZING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&larger));
    EXPECT_TRUE(EqualRect(&larger, &copy)) << "growing is left alone";
    DestroyWindow(window);
}

TEST(DialogBase, ClipRegionCutsOutOnlyTheChosenClasses)
{
    CBaseDialog plain;
    HWND window = plain.DoModeless(tktest::Module(), nullptr, IDD_LAYOUT, nullptr, 0);
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(plain.ClipRegion(), nullptr) << "no cut-outs: the buffer is copied over everything";
    DestroyWindow(window);

    CBaseDialog cut;
    cut.SetCutOuts(true, false, false);
    window = cut.DoModeless(tktest::Module(), nullptr, IDD_LAYOUT, nullptr, 0);
    ASSERT_NE(cut.ClipRegion(), nullptr);
    auto centre = [&](int id) {
        const RECT r = ControlRect(window, id);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    const POINT button = centre(IDCANCEL), combo = centre(IDC_LAYOUT_COMBO), list = centre(IDC_LAYOUT_LIST);
    EXPECT_FALSE(PtInRegion(cut.ClipRegion(), button.x, button.y));
    EXPECT_TRUE(PtInRegion(cut.ClipRegion(), combo.x, combo.y));
    EXPECT_TRUE(PtInRegion(cut.ClipRegion(), list.x, list.y));
    EXPECT_TRUE(PtInRegion(cut.ClipRegion(), 1, 1));
    DestroyWindow(window);

    CBaseDialog others;
    others.SetCutOuts(false, true, true);
    window = others.DoModeless(tktest::Module(), nullptr, IDD_LAYOUT, nullptr, 0);
    const POINT combo2 = centre(IDC_LAYOUT_COMBO), list2 = centre(IDC_LAYOUT_LIST), button2 = centre(IDCANCEL);
    EXPECT_FALSE(PtInRegion(others.ClipRegion(), combo2.x, combo2.y));
    EXPECT_FALSE(PtInRegion(others.ClipRegion(), list2.x, list2.y));
    EXPECT_TRUE(PtInRegion(others.ClipRegion(), button2.x, button2.y));
    DestroyWindow(window);
}

TEST(DialogBase, ColourBackgroundAndTextPaintedInPlaceOfItsLabel)
{
    CBaseDialog dialog;
    dialog.SetBackgroundColour(RGB(30, 60, 90));
    dialog.AddPaintedText(IDC_LAYOUT_PAINTED, DT_LEFT | DT_SINGLELINE, "Painted text");
    HWND window = dialog.DoModeless(tktest::Module(), nullptr, IDD_LAYOUT, nullptr, 0);
    ShowWindow(window, SW_SHOW);
    InvalidateRect(window, nullptr, TRUE);
    pv::win32::PumpMessages();
    EXPECT_EQ(ClientPixel(window, 2, 2), RGB(30, 60, 90));
    HWND label = GetDlgItem(window, IDC_LAYOUT_PAINTED);
    EXPECT_FALSE(IsWindowVisible(label)) << "the label gives way to the painted text";
    const RECT r = ControlRect(window, IDC_LAYOUT_PAINTED);
    int inked = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (ClientPixel(window, x, y) != RGB(30, 60, 90))
                ++inked;
    EXPECT_GT(inked, 20);
    tktest::SavePng(pv::win32::SnapshotWindow(window), "dialog_base_colour.png");
    DestroyWindow(window);
}

TEST(DialogBase, GradientBackgroundIsMadeAtTheClientSize)
{
    CBaseDialog dialog;
    TGradientLayer layer;
    layer.gradient.options.type = kGradientTopToBottom;
    layer.gradient.startColour = RGB(250, 250, 250);
    layer.gradient.endColour = RGB(20, 20, 120);
    ASSERT_TRUE(dialog.AddGradientLayer(layer));
    dialog.SetBackgroundKind(1);
    HWND window = dialog.DoModeless(tktest::Module(), nullptr, IDD_LAYOUT, nullptr, 0);
    ShowWindow(window, SW_SHOW);
    InvalidateRect(window, nullptr, TRUE);
    pv::win32::PumpMessages();
    RECT client{};
    GetClientRect(window, &client);
    ASSERT_NE(dialog.BackgroundPicture(), nullptr);
    EXPECT_EQ(dialog.BackgroundPicture()->Width(), client.right);
    EXPECT_EQ(dialog.BackgroundPicture()->Height(), client.bottom);
    const COLORREF top = ClientPixel(window, 2, 1), bottom = ClientPixel(window, 2, client.bottom - 2);
    EXPECT_NE(top, bottom);
    EXPECT_GT(GetBValue(bottom), GetRValue(bottom)) << "the end colour is bluish";
    DestroyWindow(window);
}

TEST(DialogBase, PictureBackgroundGivesStaticControlsPatternBrushes)
{
    juce::TemporaryFile file(".png");
    const std::string path = WritePng(file, 64, 48, juce::Colour(200, 100, 50));
    CBaseDialog dialog;
    HWND window = dialog.DoModeless(tktest::Module(), nullptr, IDD_LAYOUT, path.c_str(), 1);
    ASSERT_TRUE(IsWindow(window));
    ASSERT_NE(dialog.BackgroundPicture(), nullptr);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(dialog.BackgroundPicture()->Width(), client.right) << "scaled to the client size";
    HWND label = GetDlgItem(window, IDC_LAYOUT_LABEL);
    HDC dc = GetDC(label);
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(label)));
    EXPECT_NE(brush, nullptr);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(reinterpret_cast<HBRUSH>(SendMessageA(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(label))),
              brush)
        << "cached per control";
    HWND edit = GetDlgItem(window, IDC_LAYOUT_EDIT);
    EXPECT_NE(reinterpret_cast<HBRUSH>(SendMessageA(window, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(edit))),
              brush)
        << "an enabled edit control keeps the default background";
    ReleaseDC(label, dc);
    ShowWindow(window, SW_SHOW);
    pv::win32::PumpMessages();
    EXPECT_EQ(ClientPixel(window, 3, client.bottom - 3), RGB(200, 100, 50));
    DestroyWindow(window);

    CBaseDialog missing;
    window = missing.DoModeless(tktest::Module(), nullptr, IDD_LAYOUT, "/nonexistent.png", 1);
    EXPECT_EQ(missing.BackgroundPicture(), nullptr) << "a picture that cannot be opened is dropped";
    DestroyWindow(window);
}

TEST(DialogBase, SizeToPictureMakesTheClientAreaThePicturesSize)
{
    juce::TemporaryFile file(".png");
    const std::string path = WritePng(file, 320, 180, juce::Colours::darkgrey);
    EndingDialog dialog;
    dialog.endCode = 3;
    EXPECT_TRUE(dialog.DoModal(tktest::Module(), nullptr, IDD_LAYOUT, path.c_str(), 1, true));
    ASSERT_NE(dialog.BackgroundPicture(), nullptr);
    EXPECT_EQ(dialog.BackgroundPicture()->Width(), 320) << "not scaled";
    EXPECT_EQ(dialog.clientAtEnd.right, 320);
    EXPECT_EQ(dialog.clientAtEnd.bottom, 180);
    dialog.endCode = 0;
    EXPECT_FALSE(dialog.DoModal(tktest::Module(), nullptr, IDD_LAYOUT, nullptr, 0, false)) << "end code 0";
    EXPECT_FALSE(dialog.DoModal(tktest::Module(), nullptr, 4711, nullptr, 0, false)) << "no such template";
}
