// Companion products: installation by registry key, starting the program with
// an argument vector, link texts from the library's string file and the
// advertisement dialog.
#include "Win32TestSupport.h"
#include "TestEnv.h"

#include "utilities/FileSystemHelpers.h"
#include "utilities/LanguageStrings.h"
#include "utilities/ProductLaunch.h"

#include "UtilitiesResources.h"

#include "platform/win32/juce_bridge.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
const char* kDesignerKey = "Software\\Orvendale\\Disc Label Designer";

bool WaitForFile(const std::string& path)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    while (juce::Time::getMillisecondCounter() < deadline)
    {
        if (juce::File(path).existsAsFile() && juce::File(path).getSize() > 0)
            return true;
        juce::Thread::sleep(5);
    }
    return false;
}
}

TEST(ProductLaunch, UnknownCodesAndMissingKeys)
{
    pvtest::IsolatedHome home;
    EXPECT_EQ(ProductInstalled(3), 0);
    char params[] = "";
    EXPECT_EQ(ProductExecute(3, params, nullptr), 0);
    EXPECT_EQ(LastProductCode(), 3);
    EXPECT_EQ(ProductInstalled(kProductLabelDesigner), 0);
    EXPECT_EQ(ProductExecute(kProductLabelDesigner, params, nullptr), 0);
    EXPECT_EQ(ProductInstalled(5), 0) << "the bundle has no installation key";
}

TEST(ProductLaunch, ExecuteRunsTheProgramWithItsParametersAndNoShell)
{
    pvtest::IsolatedHome home;
    pvtest::TempDir dir;
    // A product program that writes its arguments, one a line.
    const std::string program = dir.file("designer.sh");
    const std::string output = dir.file("args.txt");
    pvtest::writeFile(program, "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + output + ".tmp\"\nmv \"" +
                                   output + ".tmp\" \"" + output + "\"\n");
    ::chmod(program.c_str(), 0755);
    ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, kDesignerKey, "Install Location", program.c_str()));
    EXPECT_EQ(ProductInstalled(kProductLabelDesigner), 1);

    char params[] = "\"/tmp/track list.txt\" --quiet $(touch /tmp/pv-should-not-exist);x";
    ASSERT_EQ(ProductExecute(kProductLabelDesigner, params, nullptr), 1);
    ASSERT_TRUE(WaitForFile(output));
    EXPECT_EQ(pvtest::readFile(output), "/tmp/track list.txt\n--quiet\n$(touch\n/tmp/pv-should-not-exist);x\n");
    EXPECT_FALSE(juce::File("/tmp/pv-should-not-exist").exists());
}

TEST(ProductLaunch, ExecuteRefusesWhatIsNotAProgram)
{
    pvtest::IsolatedHome home;
    pvtest::TempDir dir;
    const std::string document = dir.file("notes.txt");
    pvtest::writeFile(document, "not a program");
    struct Case
    {
        const char* name;
        std::string path;
    } cases[] = {
        {"a file that cannot be run", document},
        {"a folder", dir.path()},
        {"a missing file", dir.file("gone")},
        {"a command line", "/bin/sh -c true"},
        {"a relative name", "sh"},
    };
    char params[] = "x";
    for (const auto& c : cases)
    {
        ASSERT_TRUE(WriteRegistryString(HKEY_CURRENT_USER, kDesignerKey, "Install Location", c.path.c_str()));
        EXPECT_EQ(ProductExecute(kProductLabelDesigner, params, nullptr), 0) << c.name;
    }
}

TEST(ProductLaunch, LinksComeFromTheStringFile)
{
    pvtest::TempDir dir;
    const std::string strings = dir.file("utility-strings.ini");
    pvtest::writeFile(strings, "USGB_DownloadDefault = https://example.org/download\n"
                               "USGB_InfoDefault = https://example.org/info\n"
                               "USGB_DownloadLabelDesigner = https://example.org/labels/get\n"
                               "USGB_InfoPalaveen = https://example.org/palaveen\n");
    std::vector<char> path(strings.begin(), strings.end());
    path.push_back(0);
    OverrideUtilitiesStringFile(path.data());
    char out[1024];
    struct Case
    {
        const char* name;
        void (*fn)(TProductCode, char*);
        TProductCode code;
        const char* expected;
    } cases[] = {
        {"download of an unknown code", ProductDownload, 3, "https://example.org/download"},
        {"info of an unknown code", ProductInfoLink, 3, "https://example.org/info"},
        {"download of the label designer", ProductDownload, 8, "https://example.org/labels/get"},
        {"direct download is the same", ProductDirectDownload, 8, "https://example.org/labels/get"},
        {"workstation versions share their keys", ProductInfoLink, 171, "https://example.org/palaveen"},
        {"another workstation version", ProductInfoLink, 16, "https://example.org/palaveen"},
        {"a key the file lacks gives the key", ProductInfoLink, 8, "USGB_InfoLabelDesigner"},
    };
    for (const auto& c : cases)
    {
        c.fn(c.code, out);
        EXPECT_STREQ(out, c.expected) << c.name;
    }
    char none[] = "";
    OverrideUtilitiesStringFile(none);
}

TEST(ProductLaunch, AdvertisementDialogShowsAndCloses)
{
    EXPECT_EQ(ProductAdvertisementDialog(4), 0);
    ProductShowAdvertisement(nullptr, 4); // no dialog: returns at once
    EXPECT_EQ(LastProductCode(), 4);
    juce::MessageManager::callAsync([] {
        HWND box = FindWindowA(nullptr, "Orvendale Disc Label Designer");
        ASSERT_NE(box, nullptr);
        const juce::Image shot = pv::win32::SnapshotWindow(box);
        const juce::File file = juce::File(w32test::OutputFolder()).getChildFile("advertisement_label_designer.png");
        file.deleteFile();
        {
            juce::FileOutputStream out(file);
            juce::PNGImageFormat().writeImageToStream(shot, out);
        }
        HWND ok = GetDlgItem(box, IDOK);
        RECT r{};
        GetClientRect(ok, &r);
        w32test::Click(ok, r.right / 2, r.bottom / 2);
    });
    ProductShowAdvertisement(nullptr, kProductLabelDesigner);
    EXPECT_EQ(LastProductCode(), kProductLabelDesigner);
    EXPECT_EQ(FindWindowA(nullptr, "Orvendale Disc Label Designer"), nullptr);
}
