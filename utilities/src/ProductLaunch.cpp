#include "utilities/ProductLaunch.h"

#include "utilities/CLinkControl.h"
#include "utilities/FileSystemHelpers.h"
#include "utilities/LanguageStrings.h"
#include "utilities/WindowHelpers.h"

#include "FileAccess.h"
#include "UtilitiesModule.h"
#include "UtilitiesResources.h"

#include "platform/registry.h"

#include <atomic>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
struct ProductRow
{
    TProductCode code;
    HKEY root;
    const char* key;   // null: no installation key
    const char* value; // holds the program's path
    const char* word;  // in the link keys "USGB_Download<word>" and "USGB_Info<word>"
    int dialog;        // advertisement dialog, 0 for none
};

#define WORKSTATION(code, version)                                                                               \
    {code, HKEY_CURRENT_USER, "Software\\Orvendale\\Palaveen\\" version, "Install Location", "Palaveen",           \
     IDD_UT_AD_WORKSTATION}

const ProductRow kProducts[] = {
    {1, HKEY_CURRENT_USER, "Software\\Orvendale\\Video Maker", "Install Location", "VideoMaker", IDD_UT_AD_VIDEO},
    {2, HKEY_CURRENT_USER, "Software\\Orvendale\\Picture Studio", "Install Location", "PictureStudio",
     IDD_UT_AD_IMAGES},
    {4, HKEY_CURRENT_USER, "Software\\Orvendale\\Sound Recorder", "Install Location", "SoundRecorder", 0},
    {5, HKEY_CURRENT_USER, nullptr, nullptr, "Bundle", IDD_UT_AD_BUNDLE},
    {8, HKEY_CURRENT_USER, "Software\\Orvendale\\Disc Label Designer", "Install Location", "LabelDesigner",
     IDD_UT_AD_LABELDESIGNER},
    WORKSTATION(16, "1"),
    WORKSTATION(24, "2"),
    {64, HKEY_CURRENT_USER, "Software\\Orvendale\\Slide Show Maker", "Install Location", "SlideShow", 0},
    {65, HKEY_CURRENT_USER, "Software\\Orvendale\\Disc Copier", "Install Location", "DiscCopier", 0},
    {66, HKEY_CURRENT_USER, "Software\\Orvendale\\Sound Converter", "Install Location", "SoundConverter", 0},
    {67, HKEY_CURRENT_USER, "Software\\Orvendale\\Media Organizer", "Program Path", "MediaOrganizer", 0},
    WORKSTATION(69, "3"),
    {70, HKEY_LOCAL_MACHINE, "Software\\Orvendale\\Beat Maker", "Install Location", "BeatMaker", 0},
    WORKSTATION(72, "4"),
    WORKSTATION(75, "5"),
    WORKSTATION(88, "6"),
    WORKSTATION(100, "7"),
    WORKSTATION(105, "8"),
    WORKSTATION(171, "10"),
};
#undef WORKSTATION

std::atomic<TProductCode> gLastProduct{0};
// The "More information" link of the advertisement on show (one modal box at a time).
CLinkControl gAdvertisementLink;

const ProductRow* FindProduct(TProductCode code)
{
    for (const auto& row : kProducts)
        if (row.code == code)
            return &row;
    return nullptr;
}

// Blank-separated parameters; double quotes group blanks into one.
std::vector<std::string> SplitParameters(const char* text)
{
    std::vector<std::string> out;
    if (text == nullptr)
        return out;
    std::string current;
    bool quoted = false, any = false;
    for (const char* p = text; *p; ++p)
    {
        if (*p == '"')
        {
            quoted = !quoted;
            any = true;
        }
        else if ((*p == ' ' || *p == '\t') && !quoted)
        {
            if (any)
                out.push_back(current);
            current.clear();
            any = false;
        }
        else
        {
            current += *p;
            any = true;
        }
    }
    if (any)
        out.push_back(current);
    return out;
}

void LoadLink(const char* prefix, TProductCode code, char* out)
{
    if (out == nullptr)
        return;
    const ProductRow* row = FindProduct(code);
    char key[96];
    std::snprintf(key, sizeof key, "%s%s", prefix, row ? row->word : "Default");
    MyLoadString(key, out, 1024, GetUtilitiesStringFile());
}

INT_PTR AdvertisementProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message)
    {
    case WM_INITDIALOG:
    {
        SendDlgItemMessageA(dialog, IDC_UT_AD_PICTURE, STM_SETICON,
                            reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_APPLICATION)), 0);
        char text[256], link[1024];
        GetDlgItemTextA(dialog, IDC_UT_AD_MOREINFO, text, sizeof text);
        ProductInfoLink(gLastProduct, link);
        gAdvertisementLink.SubClass(GetDlgItem(dialog, IDC_UT_AD_MOREINFO), text, link, RGB(0, 0, 255));
        CenterWindow(dialog, nullptr, true, true, false, false);
        return TRUE;
    }
    case WM_DESTROY:
        gAdvertisementLink.Restore();
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_UT_AD_MOREINFO && HIWORD(wParam) == STN_CLICKED)
            gAdvertisementLink.OpenLink(dialog);
        else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}
}

int ProductInstalled(TProductCode code)
{
    const ProductRow* row = FindProduct(code);
    if (row == nullptr || row->key == nullptr)
        return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(row->root, row->key, 0, KEY_READ, &key) != static_cast<LONG>(ERROR_SUCCESS))
        return 0;
    RegCloseKey(key);
    return 1;
}

int ProductExecute(TProductCode code, char* parameters, HWND)
{
    gLastProduct = code;
    const ProductRow* row = FindProduct(code);
    if (row == nullptr || row->key == nullptr)
        return 0;
    char path[1024];
    // The row's own root: a product installed for all users runs too.
    if (!GetRegistryString(row->root, row->key, row->value, path, sizeof path) || path[0] == 0)
        return 0;
    // Only a program file is run; the registry value is not a command line.
    const std::string program = ut::detail::NativePath(path);
    struct stat st{};
    if (program.empty() || program[0] != '/' || ::stat(program.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        ::access(program.c_str(), X_OK) != 0)
        return 0;
    std::vector<std::string> arguments{program};
    for (auto& p : SplitParameters(parameters))
        arguments.push_back(std::move(p));
    return ut::detail::SpawnDetached(arguments) ? 1 : 0;
}

void ProductShowAdvertisement(HWND parent, TProductCode code)
{
    gLastProduct = code;
    const int dialog = ProductAdvertisementDialog(code);
    if (dialog == 0)
        return;
    DialogBoxParamA(ut::detail::UtilitiesModule(), MAKEINTRESOURCEA(static_cast<WORD>(dialog)), parent,
                    AdvertisementProc, 0);
}

void ProductDownload(TProductCode code, char* out)
{
    LoadLink("USGB_Download", code, out);
}

void ProductDirectDownload(TProductCode code, char* out)
{
    ProductDownload(code, out);
}

void ProductInfoLink(TProductCode code, char* out)
{
    LoadLink("USGB_Info", code, out);
}

TProductCode LastProductCode()
{
    return gLastProduct;
}

int ProductAdvertisementDialog(TProductCode code)
{
    const ProductRow* row = FindProduct(code);
    return row ? row->dialog : 0;
}
