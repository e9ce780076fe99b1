// The GUI resource library: its handle, every dialog template (kinds, sizes,
// fonts, controls in order) loading through the dialog functions, the
// bitmaps and cursors, what windres reads back from the built .res, and
// damaged resources failing cleanly.
#include "uiassets/UiAssetsIds.h"
#include "uiassets/uiassets.h"

#include "TestEnv.h"
#include "platform/lasterror.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "platform/win32/dlgtemplate.h"
#include "platform/win32/juce_bridge.h"
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <map>
#include <sstream>

namespace
{
enum class Kind
{
    Modal,
    ModalVisible,
    Page,
    Popup
};

struct Template
{
    int id;
    const char* caption; // nullptr: none
    int cx, cy;
    bool shellFont;
    Kind kind;
    bool extended;
    DWORD exStyle;
    // Controls in template order: id and kind letter. O owner-drawn button,
    // D default push button, P push button, L label, S separator line,
    // R progress bar, E edit, M multi-line edit, C combo box, K check box,
    // U spin, T slider, G group box, B list box, A radio button, F frame,
    // H hidden frame, I icon.
    const char* controls;
};

const Template kTemplates[] = {
    {400, "* Album Look Up Wizard", 400, 206, false, Kind::Modal, true, WS_EX_CONTROLPARENT, "1359O 1018O 2O 1101S 1049R"},
    {402, nullptr, 397, 169, false, Kind::Page, false, 0, "1046E 1048E 1025D 1370L 1101S 1375L 1045L 1047L 1050L"},
    {403, nullptr, 400, 169, false, Kind::Page, false, 0, "1370L 1052H 1169P 1170P 1171L"},
    {1376, nullptr, 201, 139, false, Kind::Page, false, 0, "1173C 1174O 1177O 1178S 1091K"},
    {1377, nullptr, 201, 139, false, Kind::Page, false, 0, "1086L 1087L 1165E 1166U 1167T 1168G"},
    {1378, nullptr, 201, 139, false, Kind::Page, false, 0, "1086L 1087L 1091K"},
    {15118, "Dialog", 290, 201, false, Kind::Modal, true, WS_EX_CONTROLPARENT,
     "1O 2O 9O 1002S 1082B 1089L 1090O 1094K 1179K"},
    {15119, nullptr, 201, 124, false, Kind::Page, false, 0,
     "1007K 1008K 1009K 1010K 1012C 1013C 1014L 1015L 1073G 1074L 1151P"},
    {15120, nullptr, 201, 124, false, Kind::Page, false, 0,
     "1023G 1018A 1019A 1026G 1027A 1028A 1029A 1030A 1025G 1020A 1021A 1022A"},
    {15122, nullptr, 201, 124, false, Kind::Page, false, 0, "1031A 1032A 1033G 1103K 1104L 1105E 1106U"},
    {15123, nullptr, 201, 124, false, Kind::Page, false, 0, "1036A 1037A 1038A 1039A"},
    {15124, nullptr, 201, 124, false, Kind::Page, false, 0,
     "1039L 1040E 1041L 1042E 1043L 1045E 1044L 1046E 1047C 1048C 1049C 1050C 1135U 1136U 1137U 1138U 1162K"},
    {15125, nullptr, 201, 124, false, Kind::Page, false, 0, "1048G 1049G 1052A 1030A 1031A 1051A 1028A 1032A"},
    {15126, nullptr, 201, 124, false, Kind::Page, false, 0,
     "1055L 1056L 1057L 1058L 1059E 1060E 1061E 1062E 1048C 1049C 1047C 1050C 1124U 1125U 1126U 1127U"},
    {15127, nullptr, 201, 124, false, Kind::Page, false, 0,
     "1064G 1065A 1066A 1067A 1068A 1107A 1069A 1070G 1071K 1072A 1073A"},
    {15128, nullptr, 201, 124, false, Kind::Page, false, 0, "1075L 1076E 1077L 1078E 1049C 1050C 1080K 1081G 1125U 1126U"},
    {15129, nullptr, 201, 139, false, Kind::Page, true, 0, "1165E 1166U 1167T 1168G 1173C 1174O 1177O 1178S 1193O"},
    {15131, "Center That?", 203, 101, false, Kind::ModalVisible, false, 0, "6D 7P 1095L 1096A 1097A 1098A 1101L 2P"},
    {15132, "* Title", 232, 121, false, Kind::ModalVisible, false, 0, "6O 7O 1O 2O 15134K 15135L 1102I"},
    {15136, nullptr, 201, 124, false, Kind::Page, false, 0,
     "1108L 1109E 1110U 1111L 1112E 1113U 1114L 1115C 1116G 1117L 1119C 1120L 1121C 1122L 1123C"},
    {15137, nullptr, 201, 124, false, Kind::Page, false, 0, "1126L 1127E 1128U 1129G 1130L 1131L 1133E 1134U 1137E 1138U"},
    {15144, nullptr, 197, 124, false, Kind::Page, false, 0,
     "1136G 1137A 1138A 1139A 1140G 1141A 1142A 1144G 1145A 1146A 1147E 1148K 1149U 1150F"},
    {15150, "* Set Size/Position", 200, 142, false, Kind::Modal, false, 0,
     "1O 2O 9O 1039L 1041L 1043L 1044L 15151K 1040E 1042E 1045E 1046E 1135U 1136U 1137U 1138U 1162K"},
    {15158, nullptr, 197, 124, false, Kind::Page, false, 0,
     "1147E 1149U 1150F 1152K 1153L 1154E 1155U 1156L 1157K 1158L 1159E 1160U 1161G"},
    {15159, "* Shape Margins", 243, 122, false, Kind::Modal, false, 0,
     "1O 2O 1039L 1041L 1181L 1180L 1040E 1042E 1187E 1188E 1135U 1136U 1184U 1185U 1182K 1183G 9O"},
    {15160, "* Shape Outline Thickness", 201, 78, false, Kind::Modal, false, 0, "1O 2O 1189L 9O 1191E 1192U"},
    {15161, nullptr, 187, 132, false, Kind::Page, true, WS_EX_NOPARENTNOTIFY, "1194M"},
    {15175, "Dialog", 261, 199, true, Kind::Modal, true, 0,
     "1O 2O 1195O 9O 1238L 1239T 1240L 1241E 1242T 1243U 1244F 1245L 1199C 1247O 1248O 1249G 1250L 1251E 1252U "
     "1167T 1253L 1246E 1257U 1165E 1166U"},
    {15176, "* Color Scheme Generator", 259, 187, true, Kind::Modal, true, 0,
     "1O 2O 9O 1197G 1198O 1199C 1200O 4O 1201G 1202O 1203O 1204O 1205O 1206L 1207E 1208U 1209O 1210O 1211O "
     "1212O 1213O 1214O 1215O 1216O 1217G 1218K 1219O 1225O 1226K"},
    {15184, "* Adjust All Colors", 193, 154, true, Kind::Modal, true, 0, "1O 2O 9O 1219T 1220L 1221T 1223L 1222T 1224L"},
    {15186, "* Dialog Title", 186, 90, true, Kind::Modal, true, 0, "1O 2O 1227E 1228L"},
    {15187, "* Choose Color", 284, 210, true, Kind::Modal, true, 0, "1O 2O 9O 1177O 1193O 1174O 1231G"},
    {15188, nullptr, 280, 124, true, Kind::Popup, true, 0, "1232B"},
    {15189, nullptr, 284, 152, true, Kind::Popup, true, 0,
     "1233L 1234T 1235E 1236U 1237L 1238T 1239E 1240U 1241L 1242T 1243E 1244U"},
    {15190, nullptr, 207, 139, false, Kind::Page, true, 0,
     "1242T 1240L 1241E 1243U 1195O 1238L 1239T 1167T 1253L 1244F 1245L 1251E 1252U 1199C 1247O 1248O 1250L 1196K "
     "1255G 1246E 1257U 1165E 1166U"},
};

std::vector<std::pair<int, char>> ControlsOf(const char* list)
{
    std::vector<std::pair<int, char>> out;
    std::istringstream in(list);
    std::string token;
    while (in >> token)
        out.push_back({std::stoi(token.substr(0, token.size() - 1)), token.back()});
    return out;
}

// The kind letter of a parsed template item.
char KindOf(const pv::win32::DialogItemTemplate& item)
{
    const juce::String cls(item.ClassName());
    const DWORD s = item.style;
    if (cls.equalsIgnoreCase("Button"))
    {
        switch (s & BS_TYPEMASK)
        {
        case BS_OWNERDRAW: return 'O';
        case BS_DEFPUSHBUTTON: return 'D';
        case BS_PUSHBUTTON: return 'P';
        case BS_AUTOCHECKBOX:
        case BS_CHECKBOX: return 'K';
        case BS_AUTORADIOBUTTON:
        case BS_RADIOBUTTON: return 'A';
        case BS_GROUPBOX: return 'G';
        default: return '?';
        }
    }
    if (cls.equalsIgnoreCase("Static"))
    {
        switch (s & SS_TYPEMASK)
        {
        case SS_ETCHEDHORZ: return 'S';
        case SS_ICON: return 'I';
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME: return (s & WS_VISIBLE) ? 'F' : 'H';
        default: return 'L';
        }
    }
    if (cls.equalsIgnoreCase("Edit"))
        return (s & ES_MULTILINE) ? 'M' : 'E';
    if (cls.equalsIgnoreCase("ComboBox"))
        return 'C';
    if (cls.equalsIgnoreCase("ListBox"))
        return 'B';
    if (cls.equalsIgnoreCase("msctls_progress32"))
        return 'R';
    if (cls.equalsIgnoreCase("msctls_updown32"))
        return 'U';
    if (cls.equalsIgnoreCase("msctls_trackbar32"))
        return 'T';
    return '?';
}

const int k8Bit[] = {15108, 15109, 15110, 15111, 15112, 15113, 15114, 15117, 15130, 15138, 15139, 15140,
                     15141, 15142, 15143, 15145, 15146, 15147, 15148, 15149, 15152, 15153, 15154, 15155,
                     15156, 15157, 15174, 15177, 15179, 15180, 15181, 15182, 15183, 15185};
const int k4Bit[] = {15162, 15163, 15164, 15165, 15166, 15167, 15168, 15169, 15170, 15171, 15172, 15178};

INT_PTR QuietDialog(HWND, UINT message, WPARAM, LPARAM)
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

WORD Rd16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
}

TEST(UiAssets, ResourceInstanceIsTheLibraryAndStaysTheSame)
{
    const HINSTANCE first = GUIResourceInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GUIResourceInstance(), first);
    EXPECT_EQ(pv::ModuleFromAddress(reinterpret_cast<const void*>(&GUIResourceInstance)), first);
    EXPECT_EQ(GetModuleHandleA("uiassets.dll"), first);
    EXPECT_NE(first, GetModuleHandleA(nullptr));
}

TEST(UiAssets, EveryTemplateHasTheListedKindSizeFontAndControls)
{
    for (const auto& t : kTemplates)
    {
        SCOPED_TRACE(t.id);
        const auto res = pv::LoadResourceBytes(GUIResourceInstance(), MAKEINTRESOURCEA(static_cast<WORD>(t.id)), RT_DIALOG);
        ASSERT_NE(res.data, nullptr);
        pv::win32::DialogTemplate d;
        ASSERT_TRUE(pv::win32::ParseDialogTemplate(res.data, res.size, d));
        EXPECT_EQ(d.extended, t.extended);
        EXPECT_EQ(d.cx, t.cx);
        EXPECT_EQ(d.cy, t.cy);
        EXPECT_EQ(d.pointSize, 8);
        EXPECT_EQ(d.typeface, t.shellFont ? u"MS Shell Dlg" : u"MS Sans Serif");
        EXPECT_EQ(pv::Utf16ToUtf8(d.title), t.caption ? t.caption : "");
        EXPECT_EQ(d.exStyle, t.exStyle);
        DWORD required = DS_SETFONT;
        DWORD forbidden = 0;
        switch (t.kind)
        {
        case Kind::Modal:
        case Kind::ModalVisible:
            required |= WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | (t.shellFont ? DS_FIXEDSYS : 0);
            if (t.kind == Kind::ModalVisible)
                required |= WS_VISIBLE;
            else
                forbidden |= WS_VISIBLE;
            break;
        case Kind::Page:
            required |= WS_CHILD | DS_CONTROL;
            forbidden |= WS_CAPTION | WS_POPUP;
            break;
        case Kind::Popup:
            required |= WS_POPUP | WS_SYSMENU | DS_FIXEDSYS;
            forbidden |= WS_CAPTION;
            break;
        }
        EXPECT_EQ(d.style & required, required) << std::hex << d.style;
        EXPECT_EQ(d.style & forbidden, 0u) << std::hex << d.style;
        const auto expected = ControlsOf(t.controls);
        ASSERT_EQ(d.items.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ(static_cast<int>(d.items[i].id), expected[i].first) << "item " << i;
            EXPECT_EQ(KindOf(d.items[i]), expected[i].second) << "item " << i << " id " << expected[i].first;
            // Every control lies inside its dialog.
            EXPECT_GE(d.items[i].x, 0);
            EXPECT_LE(d.items[i].x + d.items[i].cx, t.cx) << expected[i].first;
            EXPECT_LE(d.items[i].y + std::min<int>(d.items[i].cy, 20), t.cy) << expected[i].first;
        }
    }
    EXPECT_EQ(std::size(kTemplates), 35u);
}

TEST(UiAssets, EveryTemplateLoadsThroughTheDialogFunctions)
{
    HWND host = CreateWindowExA(0, "PvHostWindow", "host", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                                nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    for (const auto& t : kTemplates)
    {
        SCOPED_TRACE(t.id);
        HWND dlg = CreateDialogParamA(GUIResourceInstance(), MAKEINTRESOURCEA(static_cast<WORD>(t.id)), host,
                                      QuietDialog, 0);
        ASSERT_NE(dlg, nullptr);
        for (const auto& [id, kind] : ControlsOf(t.controls))
            EXPECT_NE(GetDlgItem(dlg, id), nullptr) << id;
        RECT client{};
        GetClientRect(dlg, &client);
        RECT size{0, 0, t.cx, t.cy};
        MapDialogRect(dlg, &size);
        EXPECT_EQ(client.right, size.right);
        EXPECT_EQ(client.bottom, size.bottom);
        DestroyWindow(dlg);
    }
    // The same template also runs as a modal dialog.
    const INT_PTR r = DialogBoxParamA(GUIResourceInstance(), MAKEINTRESOURCEA(IDD_CAPTION), nullptr,
                                      [](HWND dlg, UINT m, WPARAM, LPARAM) -> INT_PTR {
                                          if (m == WM_INITDIALOG)
                                          {
                                              EndDialog(dlg, 31);
                                              return TRUE;
                                          }
                                          return FALSE;
                                      },
                                      0);
    EXPECT_EQ(r, 31);
    DestroyWindow(host);
}

TEST(UiAssets, BitmapsAre16By16DibsOfTheListedDepth)
{
    auto check = [](int id, int bits, DWORD size) {
        SCOPED_TRACE(id);
        const auto res = pv::LoadResourceBytes(GUIResourceInstance(), MAKEINTRESOURCEA(static_cast<WORD>(id)), RT_BITMAP);
        ASSERT_NE(res.data, nullptr);
        EXPECT_EQ(res.size, size);
        BITMAPINFOHEADER h{};
        std::memcpy(&h, res.data, sizeof h);
        EXPECT_EQ(h.biWidth, 16);
        EXPECT_EQ(h.biHeight, 16) << "bottom-up";
        EXPECT_EQ(h.biBitCount, bits);
        EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
        HBITMAP bmp = static_cast<HBITMAP>(LoadImageA(GUIResourceInstance(), MAKEINTRESOURCEA(static_cast<WORD>(id)),
                                                      IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        ASSERT_NE(bmp, nullptr);
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectA(bmp, sizeof ds, &ds), static_cast<int>(sizeof ds));
        EXPECT_EQ(ds.dsBm.bmWidth, 16);
        EXPECT_EQ(ds.dsBm.bmBitsPixel, bits);
        DeleteObject(bmp);
    };
    for (int id : k8Bit)
        check(id, 8, 1320);
    for (int id : k4Bit)
        check(id, 4, 232);
    EXPECT_EQ(std::size(k8Bit) + std::size(k4Bit), 46u);
}

TEST(UiAssets, ButtonPicturesShowTheirRoleOnATransparentKey)
{
    auto pixels = [](int id) {
        HBITMAP bmp = LoadBitmapA(GUIResourceInstance(), MAKEINTRESOURCEA(static_cast<WORD>(id)));
        juce::Image img = pv::win32::ImageOfBitmap(bmp).createCopy();
        DeleteObject(bmp);
        return img;
    };
    auto count = [](const juce::Image& img, auto pred) {
        int n = 0;
        for (int y = 0; y < img.getHeight(); ++y)
            for (int x = 0; x < img.getWidth(); ++x)
                n += pred(img.getPixelAt(x, y)) ? 1 : 0;
        return n;
    };
    const juce::Image ok = pixels(IDB_OK), cancel = pixels(IDB_CANCEL), help = pixels(IDB_HELP);
    for (const auto* img : {&ok, &cancel, &help})
    {
        ASSERT_TRUE(img->isValid());
        // The first pixel of the bottom-up data (bottom-left) is the transparent key.
        EXPECT_EQ(img->getPixelAt(0, 15).getARGB() & 0xFFFFFF, 0xFF00FFu);
    }
    EXPECT_GT(count(ok, [](juce::Colour c) { return c.getGreen() > 80 && c.getRed() < 60 && c.getBlue() < 60; }), 10);
    EXPECT_GT(count(cancel, [](juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 80 && c.getBlue() < 80; }), 10);
    EXPECT_GT(count(help, [](juce::Colour c) { return c.getBlue() > 150 && c.getRed() < 80; }), 30);
}

TEST(UiAssets, CursorsHaveTheirHotSpotsAndDepths)
{
    struct Case
    {
        int id;
        int hotX, hotY;
        int bits;
    } cases[] = {{IDC_PLACE_OBJECT, 0, 1, 1}, {IDC_EDIT_FRAME, 7, 7, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const auto group = pv::LoadResourceBytes(GUIResourceInstance(), MAKEINTRESOURCEA(static_cast<WORD>(c.id)),
                                                 RT_GROUP_CURSOR);
        ASSERT_NE(group.data, nullptr);
        ASSERT_GE(group.size, 6u + 14u);
        EXPECT_EQ(Rd16(group.data + 2), 2) << "a cursor group";
        EXPECT_EQ(Rd16(group.data + 4), 1) << "one image";
        EXPECT_EQ(Rd16(group.data + 6), 32);
        const WORD entry = Rd16(group.data + 6 + 12);
        const auto image = pv::LoadResourceBytes(GUIResourceInstance(), MAKEINTRESOURCEA(entry), RT_CURSOR);
        ASSERT_NE(image.data, nullptr);
        EXPECT_EQ(Rd16(image.data), c.hotX);
        EXPECT_EQ(Rd16(image.data + 2), c.hotY);
        BITMAPINFOHEADER h{};
        std::memcpy(&h, image.data + 4, sizeof h);
        EXPECT_EQ(h.biWidth, 32);
        EXPECT_EQ(h.biHeight, 64) << "colour and mask parts";
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_NE(LoadImageA(GUIResourceInstance(), MAKEINTRESOURCEA(static_cast<WORD>(c.id)), IMAGE_CURSOR, 0, 0,
                             LR_SHARED),
                  nullptr);
    }
}

TEST(UiAssets, ManifestAsksToRunAsInvoker)
{
    const auto res = pv::LoadResourceBytes(GUIResourceInstance(), MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(24));
    ASSERT_NE(res.data, nullptr);
    const std::string xml(reinterpret_cast<const char*>(res.data), res.size);
    EXPECT_NE(xml.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(xml.find("uiAccess=\"false\""), std::string::npos);
}

TEST(UiAssets, WindresReadsBackTheIdsSizesAndStyles)
{
    if (!pvtest::haveTool("x86_64-w64-mingw32-windres"))
        GTEST_SKIP() << "windres is not installed";
    const std::string rc = pvtest::capture("x86_64-w64-mingw32-windres -i '" UIASSETS_RES_FILE "' -O rc");
    ASSERT_FALSE(rc.empty());
    for (const auto& t : kTemplates)
    {
        // "<id> DIALOG[EX] MOVEABLE PURE DISCARDABLE 0, 0, <cx>, <cy>" then "STYLE 0x...".
        const std::string head = std::to_string(t.id) + (t.extended ? " DIALOGEX " : " DIALOG ");
        const size_t at = rc.find("\n" + head);
        ASSERT_NE(at, std::string::npos) << t.id;
        const size_t eol = rc.find('\n', at + 1);
        const std::string line = rc.substr(at + 1, eol - at - 1);
        EXPECT_NE(line.find(", " + std::to_string(t.cx) + ", " + std::to_string(t.cy)), std::string::npos) << line;
        const size_t styleAt = rc.find("STYLE 0x", eol);
        ASSERT_NE(styleAt, std::string::npos);
        const DWORD style = static_cast<DWORD>(std::stoul(rc.substr(styleAt + 6, 10), nullptr, 16));
        EXPECT_TRUE(style & DS_SETFONT) << t.id;
        EXPECT_EQ((style & WS_CHILD) != 0, t.kind == Kind::Page) << t.id;
        // Each control's number appears in this template's block.
        const size_t end = rc.find("\nEND", eol);
        const std::string block = rc.substr(eol, end - eol);
        for (const auto& [id, kind] : ControlsOf(t.controls))
            EXPECT_NE(block.find(", " + std::to_string(id) + ", \""), std::string::npos) << t.id << " " << id;
    }
    for (int id : k8Bit)
        EXPECT_NE(rc.find("\n" + std::to_string(id) + " 2 /* RT_BITMAP */"), std::string::npos) << id;
    for (int id : k4Bit)
        EXPECT_NE(rc.find("\n" + std::to_string(id) + " 2 /* RT_BITMAP */"), std::string::npos) << id;
    EXPECT_NE(rc.find("\n15115 12 /* RT_GROUP_CURSOR */"), std::string::npos);
    EXPECT_NE(rc.find("\n15116 12 /* RT_GROUP_CURSOR */"), std::string::npos);
    EXPECT_NE(rc.find("\n2 24 /* RT_MANIFEST */"), std::string::npos);
    EXPECT_NE(rc.find("LANGUAGE 9, 1"), std::string::npos) << "English (United States)";
}

TEST(UiAssets, DamagedResourceDataFailsCleanly)
{
    // Every template cut short fails to parse and reads nothing beyond the cut.
    for (int id : {IDD_MESSAGE_BOX, IDD_SHADOW, IDD_TEXT_PAGE})
    {
        const auto res = pv::LoadResourceBytes(GUIResourceInstance(), MAKEINTRESOURCEA(static_cast<WORD>(id)), RT_DIALOG);
        ASSERT_NE(res.data, nullptr);
        pv::win32::DialogTemplate d;
        for (size_t n = 0; n + 4 < res.size; n += 3)
        {
            std::vector<BYTE> cut(res.data, res.data + n);
            EXPECT_FALSE(pv::win32::ParseDialogTemplate(cut.data(), cut.size(), d)) << id << " " << n;
        }
    }
    // The whole resource image cut short is refused.
    const std::string image = pvtest::readFile(UIASSETS_RES_FILE);
    ASSERT_GT(image.size(), 1000u);
    std::vector<pv::ResourceEntry> entries;
    EXPECT_TRUE(pv::ParseResFile(image.data(), image.size(), entries));
    EXPECT_FALSE(pv::ParseResFile(image.data(), image.size() - 7, entries));
    // Bitmap and cursor files that are cut short or lie about their size.
    pvtest::TempDir dir;
    const auto bmp = pv::LoadResourceBytes(GUIResourceInstance(), MAKEINTRESOURCEA(IDB_OK), RT_BITMAP);
    std::string file = "BM";
    const DWORD total = 14 + bmp.size, offset = 14 + 40 + 1024;
    file.append(reinterpret_cast<const char*>(&total), 4);
    file.append(4, '\0');
    file.append(reinterpret_cast<const char*>(&offset), 4);
    file.append(reinterpret_cast<const char*>(bmp.data), bmp.size);
    pvtest::writeFile(dir.file("whole.bmp"), file);
    HANDLE whole = LoadImageA(nullptr, dir.file("whole.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    EXPECT_NE(whole, nullptr);
    DeleteObject(whole);
    pvtest::writeFile(dir.file("cut.bmp"), file.substr(0, file.size() - 20));
    SetLastError(0);
    EXPECT_EQ(LoadImageA(nullptr, dir.file("cut.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
    std::string liar = file;
    const LONG huge = 0x7FFF;
    std::memcpy(&liar[14 + 8], &huge, 4); // biHeight
    pvtest::writeFile(dir.file("liar.bmp"), liar);
    EXPECT_EQ(LoadImageA(nullptr, dir.file("liar.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
    pvtest::writeFile(dir.file("cut.cur"), std::string("\0\0\2\0\1\0 \x40\2\0\0\0\1\0\xff\xff\0\0\x16\0\0\0", 22));
    EXPECT_EQ(LoadImageA(nullptr, dir.file("cut.cur").c_str(), IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(UiAssets, ScreenshotOfTheShadowTemplate)
{
    HWND dlg = CreateDialogParamA(GUIResourceInstance(), MAKEINTRESOURCEA(IDD_SHADOW), nullptr, QuietDialog, 0);
    ASSERT_NE(dlg, nullptr);
    ShowWindow(dlg, SW_SHOW);
    const juce::Image shot = pv::win32::SnapshotWindow(dlg);
    ASSERT_TRUE(shot.isValid());
    juce::File dir(PV_UIASSETS_TEST_OUTPUT);
    dir.createDirectory();
    const juce::File file = dir.getChildFile("uiassets_15175.png");
    file.deleteFile();
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(out.openedOk());
        juce::PNGImageFormat().writeImageToStream(shot, out);
    }
    EXPECT_GT(file.getSize(), 500);
    std::cout << "screenshot: " << file.getFullPathName() << std::endl;
    DestroyWindow(dlg);
}
