// The image list control: the loader thread and the cache, duplicates, the
// replace flag, destruction with a long queue, paging, keys, type-ahead,
// rename, delete, sorting with its saved setting, and a screenshot of the
// browser over pictures made by ImageMagick.
#include "imagebrowser/CImageListControl.h"

#include "../controls/ControlsTestSupport.h"
#include "skin/GuiScrollbar.h"
#include "windows/KYRGuiWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace
{
struct Counts
{
    std::atomic<int> added{0};
    std::atomic<int> drained{0};
    std::atomic<int> rendered{0};
    int removing = 0;
    int selections = 0;
    static void Added(std::uintptr_t user) { ++reinterpret_cast<Counts*>(user)->added; }
    static void Drained(std::uintptr_t user) { ++reinterpret_cast<Counts*>(user)->drained; }
    static void Removing(CThumbnail*, std::uintptr_t user) { ++reinterpret_cast<Counts*>(user)->removing; }
    static void Selected(CThumbnail*, int, std::uintptr_t user) { ++reinterpret_cast<Counts*>(user)->selections; }
};

// Counts renders and makes a plain thumbnail.
bool CountingRender(CThumbnail* item, std::uintptr_t user)
{
    ++reinterpret_cast<Counts*>(user)->rendered;
    juce::Image image(juce::Image::RGB, 8, 8, true);
    item->SetImage(image);
    return true;
}

// Folder of pictures made by ImageMagick; empty when it is missing.
juce::File MakePictures(const juce::String& name, int count)
{
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile(name);
    folder.deleteRecursively();
    folder.createDirectory();
    const char* colours[] = {"red", "green", "blue", "orange", "purple", "teal", "gold", "pink"};
    for (int i = 0; i < count; ++i)
    {
        const juce::String file = folder.getChildFile("picture" + juce::String(i) + (i % 2 == 0 ? ".png" : ".jpg"))
                                      .getFullPathName();
        const juce::String command = "convert -size " + juce::String(60 + 20 * (i % 3)) + "x" +
                                     juce::String(50 + 10 * (i % 4)) + " gradient:" + colours[i % 8] + "-white '" +
                                     file + "'";
        if (std::system(command.toRawUTF8()) != 0)
            return {};
    }
    return folder;
}

struct ImageListTest : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(ctltest::UseDefaultSkin());
        cache = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pv-image-list-cache");
        cache.deleteRecursively();
        cache.createDirectory();
    }
    void TearDown() override { cache.deleteRecursively(); }
    ImageListSetup Setup(std::uint32_t flags)
    {
        ImageListSetup s;
        s.cacheFolder = cachePath.toRawUTF8();
        s.listName = "test";
        languagePath = ctltest::DataFolder().getChildFile("lang/english.ini").getFullPathName();
        s.languageFile = languagePath.toRawUTF8();
        s.flags = flags | kImageListQuiet;
        s.itemAdded = &Counts::Added;
        s.itemAddedUser = reinterpret_cast<std::uintptr_t>(&counts);
        s.queueDrained = &Counts::Drained;
        s.queueDrainedUser = reinterpret_cast<std::uintptr_t>(&counts);
        s.removing = &Counts::Removing;
        s.removingUser = reinterpret_cast<std::uintptr_t>(&counts);
        s.selectionChanged = &Counts::Selected;
        s.selectionUser = reinterpret_cast<std::uintptr_t>(&counts);
        s.thumbnailWidth = 64;
        s.thumbnailHeight = 64;
        return s;
    }
    void Start(CImageListControl& list, std::uint32_t flags, int width = 500, int height = 300)
    {
        cachePath = cache.getFullPathName();
        list.SetSize(width, height);
        list.Create(Setup(flags));
    }
    bool WaitForAdded(int n)
    {
        ctltest::RunMessageLoop(10000, [&] { return counts.added.load() >= n; });
        return counts.added.load() >= n;
    }
    juce::File cache;
    juce::String cachePath;
    juce::String languagePath;
    Counts counts;
};

TEST_F(ImageListTest, LoaderFillsTheGridAndTheCacheInNameOrder)
{
    const juce::File pictures = MakePictures("pv-image-list-order", 6);
    ASSERT_TRUE(pictures.isDirectory()) << "ImageMagick's convert is needed";
    CImageListControl list;
    EXPECT_TRUE(list.HasLoaderEnded() == false);
    Start(list, kImageListSingleSelection);
    EXPECT_EQ(list.GetSortType(), kImageSortByName);
    for (int i = 5; i >= 0; --i)
        ASSERT_NE(list.AddImage(pictures.getChildFile("picture" + juce::String(i) + (i % 2 == 0 ? ".png" : ".jpg"))
                                    .getFullPathName().toRawUTF8()),
                  nullptr);
    EXPECT_EQ(list.AddImage(""), nullptr);
    ASSERT_TRUE(WaitForAdded(6));
    ctltest::RunMessageLoop(2000, [&] { return counts.drained.load() > 0; });
    EXPECT_GE(counts.drained.load(), 1);
    ASSERT_EQ(list.GetItemCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(juce::String(list.GetItem(i)->GetPath()).contains("picture" + juce::String(i))) << i;
    EXPECT_TRUE(list.GetCache()->IsCached(list.GetItem(0)->GetPath().c_str()));
    EXPECT_EQ(list.GetItem(0)->GetImage(), nullptr) << "the loader gives the picture back to the cache";
    EXPECT_EQ(list.GetItem(1)->m_sourceWidth, 80);
    EXPECT_TRUE(list.LoadThumbnail(0));
    ASSERT_NE(list.GetItem(0)->GetImage(), nullptr);
    EXPECT_LE(list.GetItem(0)->GetWidth(), 64);
    EXPECT_EQ(list.FindItem(list.GetItem(2)->GetPath().c_str()), 2);
    EXPECT_EQ(list.FindItem(""), -1);
    pictures.deleteRecursively();
}

TEST_F(ImageListTest, DuplicatesReplaceListAndUnreadableFiles)
{
    const juce::File pictures = MakePictures("pv-image-list-dupes", 2);
    ASSERT_TRUE(pictures.isDirectory());
    const std::string a = pictures.getChildFile("picture0.png").getFullPathName().toStdString();
    const std::string b = pictures.getChildFile("picture1.jpg").getFullPathName().toStdString();
    const juce::File broken = pictures.getChildFile("broken.png");
    broken.replaceWithText("not a picture");
    {
        CImageListControl list;
        Start(list, kImageListNoDuplicates);
        list.AddImage(a.c_str());
        ASSERT_TRUE(WaitForAdded(1));
        list.AddImage(a.c_str());
        list.AddImage(broken.getFullPathName().toRawUTF8());
        list.AddImage(b.c_str());
        ASSERT_TRUE(WaitForAdded(2));
        ctltest::RunMessageLoop(2000, [&] { return list.GetQueueLength() == 0; });
        EXPECT_EQ(list.GetItemCount(), 2) << "the second copy and the broken file are dropped";
        list.AddImage(a.c_str(), 1, nullptr, nullptr, 0, nullptr, true);
        ASSERT_TRUE(WaitForAdded(3));
        EXPECT_EQ(list.GetItemCount(), 1) << "the replace flag empties the grid first";
    }
    counts.added = 0;
    {
        CImageListControl list;
        Start(list, 0);
        list.AddImage(a.c_str());
        list.AddImage(a.c_str());
        ASSERT_TRUE(WaitForAdded(2));
        EXPECT_EQ(list.GetItemCount(), 2) << "without the flag both stay";
    }
    pictures.deleteRecursively();
}

TEST_F(ImageListTest, DestroyingWithFiveHundredQueuedPicturesReturnsPromptly)
{
    const juce::File pictures = MakePictures("pv-image-list-many", 4);
    ASSERT_TRUE(pictures.isDirectory());
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
        paths.push_back(pictures.getChildFile("picture" + juce::String(i) + (i % 2 == 0 ? ".png" : ".jpg"))
                            .getFullPathName().toStdString());
    {
        // Paused: none is taken, all are deleted unprocessed.
        auto list = std::make_unique<CImageListControl>();
        Start(*list, 0);
        list->PauseLoader(true, true);
        for (int i = 0; i < 500; ++i)
            list->AddImage(paths[static_cast<size_t>(i % 4)].c_str(), 1, nullptr, &CountingRender,
                           reinterpret_cast<std::uintptr_t>(&counts));
        EXPECT_EQ(list->GetQueueLength(), 500);
        list.reset();
        EXPECT_EQ(counts.rendered.load(), 0);
        EXPECT_EQ(counts.added.load(), 0);
    }
    {
        // Running: destruction does not finish the queue.
        auto list = std::make_unique<CImageListControl>();
        Start(*list, 0);
        for (int i = 0; i < 500; ++i)
            list->AddImage(paths[static_cast<size_t>(i % 4)].c_str(), 1, nullptr, &CountingRender,
                           reinterpret_cast<std::uintptr_t>(&counts));
        list.reset();
        EXPECT_LT(counts.rendered.load(), 500);
    }
    {
        // In the middle of a rename (which holds the control's lock).
        auto list = std::make_unique<CImageListControl>();
        Start(*list, kImageListNoCache | kImageListSingleSelection);
        list->AddImage(paths[0].c_str());
        list->StartRename(0);
        ASSERT_TRUE(list->IsRenaming());
        list.reset();
    }
    pictures.deleteRecursively();
}

TEST_F(ImageListTest, PagingLayoutAndArrowKeysWrap)
{
    CImageListControl list;
    // Cells of 64 + 16 + 8 = 88 pixels: four columns and two whole rows.
    Start(list, kImageListNoCache | kImageListSingleSelection, 4 * 88 + 20, 2 * 88 + 30);
    ASSERT_NE(list.GetScrollBar(), nullptr);
    list.SetSize(4 * 88 + list.GetScrollBar()->GetWidth(), 2 * 88 + 30);
    for (int i = 0; i < 10; ++i)
        list.AddImage(("/no/such/folder/p" + std::to_string(i) + ".png").c_str());
    ASSERT_EQ(list.GetItemCount(), 10);
    EXPECT_EQ(list.GetColumns(), 4);
    EXPECT_EQ(list.GetRows(false), 2);
    EXPECT_EQ(list.GetLargestTopIndex(), 4);
    list.OnVScroll(SB_PAGEDOWN, 0, nullptr);
    EXPECT_EQ(list.GetTopIndex(), 4);
    list.OnVScroll(SB_BOTTOM, 0, nullptr);
    EXPECT_EQ(list.GetTopIndex(), 4);
    list.OnVScroll(SB_TOP, 0, nullptr);
    EXPECT_EQ(list.GetTopIndex(), 0);
    EXPECT_EQ(list.HitTest(88 * 4 + 1, 5), -1);
    EXPECT_EQ(list.HitTest(88 + 5, 88 + 5), 5);

    list.SelectItem(4, 0, false, 0);
    list.OnKeyDown(VK_LEFT, 0);
    EXPECT_EQ(list.GetFocusIndex(), 7) << "left on the first item of a row selects the row's last item";
    list.OnKeyDown(VK_RIGHT, 0);
    EXPECT_EQ(list.GetFocusIndex(), 4);
    list.OnKeyDown(VK_UP, 0);
    EXPECT_EQ(list.GetFocusIndex(), 0);
    list.OnKeyDown(VK_UP, 0);
    EXPECT_EQ(list.GetFocusIndex(), 8) << "from the first row to the same column of the last row";

    CImageListControl narrow;
    Start(narrow, kImageListNoCache, 30, 100);
    EXPECT_EQ(narrow.GetColumns(), 1) << "a client narrower than a cell still has one column";
}

TEST_F(ImageListTest, TypeAheadAndPaintDropsUnreadableItems)
{
    CImageListControl list;
    Start(list, kImageListNoCache | kImageListSingleSelection | kImageListUnsorted);
    for (const char* name : {"a1", "c1", "c2"})
        list.AddImage((std::string("/no/such/") + name + ".png").c_str(), 1, nullptr, nullptr, 0, name);
    list.OnChar('b', 0);
    EXPECT_EQ(list.GetFocusIndex(), 0) << "the largest smaller first letter";
    list.OnChar('c', 0);
    EXPECT_EQ(list.GetFocusIndex(), 1);
    list.OnChar('C', 0);
    EXPECT_EQ(list.GetFocusIndex(), 2);

    KYRGuiWindow window("image list paint");
    window.AddChild(&list, 0, 0);
    juce::Image shot(juce::Image::RGB, list.GetWidth(), list.GetHeight(), true);
    juce::Graphics g(shot);
    list.paint(g);
    EXPECT_EQ(list.GetItemCount(), 0) << "items whose files are gone leave the grid";
    window.RemoveChild(&list);
}

TEST_F(ImageListTest, PlaceholderSelectionMovesTheItemToTheFrontOfTheQueue)
{
    CImageListControl list;
    Start(list, kImageListPlaceholders | kImageListSingleSelection | kImageListUnsorted);
    list.PauseLoader(true, true);
    for (int i = 0; i < 3; ++i)
        list.AddImage(("/no/such/q" + std::to_string(i) + ".png").c_str());
    ASSERT_EQ(list.GetItemCount(), 3) << "placeholders are in the grid at once";
    list.SelectItem(2, 0, false, 1);
    EXPECT_EQ(counts.selections, 1);
    EXPECT_TRUE(list.RemoveImage("/no/such/q0.png"));
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetQueueLength(), 2);
    list.Clear();
    EXPECT_EQ(list.GetQueueLength(), 0);
}

class RenameProbe : public CImageListControl
{
public:
    int issues = 0;

protected:
    void ShowRenameIssue() override { ++issues; }
};

TEST_F(ImageListTest, RenameKeepsTheExtensionAndNeverReplacesAFile)
{
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pv-image-rename");
    folder.deleteRecursively();
    folder.createDirectory();
    folder.getChildFile("photo.jpg").replaceWithText("x");
    folder.getChildFile("taken.jpg").replaceWithText("keep me");
    RenameProbe list;
    Start(list, kImageListNoCache | kImageListSingleSelection);
    list.AddImage(folder.getChildFile("photo.jpg").getFullPathName().toRawUTF8());
    list.StartRename(0);
    ASSERT_NE(list.GetRenameEditor(), nullptr);
    list.GetRenameEditor()->setText("holiday.png");
    list.FinishRename(true);
    EXPECT_TRUE(folder.getChildFile("holiday.jpg").existsAsFile());
    EXPECT_FALSE(folder.getChildFile("photo.jpg").exists());
    EXPECT_TRUE(juce::String(list.GetItem(0)->GetPath()).endsWith("holiday.jpg"));

    for (const char* name : {"taken", "../escape", "sub/name"})
    {
        list.StartRename(0);
        list.GetRenameEditor()->setText(name);
        list.FinishRename(true);
    }
    EXPECT_EQ(list.issues, 3);
    EXPECT_EQ(folder.getChildFile("taken.jpg").loadFileAsString(), "keep me");
    EXPECT_TRUE(folder.getChildFile("holiday.jpg").existsAsFile());
    folder.deleteRecursively();
}

TEST_F(ImageListTest, DeleteKeyFollowsTheFlags)
{
    const juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("pv-image-delete");
    folder.createDirectory();
    folder.getChildFile("a.png").replaceWithText("x");
    CImageListControl list;
    Start(list, kImageListNoCache | kImageListSingleSelection | kImageListDeleteActsOnFiles);
    list.AddImage(folder.getChildFile("a.png").getFullPathName().toRawUTF8());
    list.SelectItem(0, 0, false, 0);
    list.OnKeyDown(VK_DELETE, 0);
    EXPECT_EQ(counts.removing, 1);
    EXPECT_EQ(list.GetItemCount(), 1) << "files may not be deleted: nothing but the callback";
    EXPECT_TRUE(folder.getChildFile("a.png").existsAsFile());

    CImageListControl removing;
    Start(removing, kImageListNoCache | kImageListSingleSelection | kImageListDeleteRemovesItem);
    removing.AddImage(folder.getChildFile("a.png").getFullPathName().toRawUTF8());
    removing.AddImage("/no/such/b.png");
    removing.SelectItem(0, 0, false, 0);
    removing.OnKeyDown(VK_DELETE, 0);
    EXPECT_EQ(removing.GetItemCount(), 1);
    EXPECT_TRUE(folder.getChildFile("a.png").existsAsFile());
    folder.deleteRecursively();
}

TEST_F(ImageListTest, SortTypeIsSavedAndReadBack)
{
    const juce::File settings = cache.getChildFile("settings.ini");
    const std::string location = settings.getFullPathName().toStdString();
    const juce::File folder = cache.getChildFile("sizes");
    folder.createDirectory();
    folder.getChildFile("big.png").replaceWithText(juce::String::repeatedString("x", 500));
    folder.getChildFile("small.png").replaceWithText("x");
    {
        CImageListControl list;
        cachePath = cache.getFullPathName();
        list.SetSize(400, 300);
        ImageListSetup s = Setup(kImageListNoCache);
        s.settingsLocation = location.c_str();
        list.Create(s);
        list.AddImage(folder.getChildFile("big.png").getFullPathName().toRawUTF8());
        list.AddImage(folder.getChildFile("small.png").getFullPathName().toRawUTF8());
        EXPECT_TRUE(juce::String(list.GetItem(0)->GetPath()).endsWith("big.png")) << "by name";
        list.OnSortSelectorChoice("sort by file size");
        EXPECT_EQ(list.GetSortType(), kImageSortBySize);
        EXPECT_TRUE(juce::String(list.GetItem(0)->GetPath()).endsWith("small.png"));
    }
    CImageListControl again;
    ImageListSetup s = Setup(kImageListNoCache);
    s.settingsLocation = location.c_str();
    again.Create(s);
    EXPECT_EQ(again.GetSortType(), kImageSortBySize);
    CImageListControl unsorted;
    s.flags |= kImageListUnsorted;
    unsorted.Create(s);
    EXPECT_EQ(unsorted.GetSortType(), 0);
}

TEST_F(ImageListTest, TooltipLinesAndScreenshotOfTheBrowser)
{
    const juce::File pictures = MakePictures("pv-image-list-shot", 8);
    ASSERT_TRUE(pictures.isDirectory());
    KYRGuiWindow window("image browser");
    window.setSize(520, 260);
    CImageListControl list;
    window.AddChild(&list, 0, 0);
    cachePath = cache.getFullPathName();
    list.SetSize(520, 260);
    ImageListSetup s = Setup(kImageListSingleSelection);
    s.tooltipFlags = kImageTipSize | kImageTipFolder | kImageTipFileSize;
    list.Create(s);
    for (const auto& file : pictures.findChildFiles(juce::File::findFiles, false))
        list.AddImage(file.getFullPathName().toRawUTF8());
    ASSERT_TRUE(WaitForAdded(8));
    list.SelectItem(1, 0, false, 0);
    char tip[1024] = {};
    ASSERT_TRUE(list.GetTooltipText(POINT{10, 10}, tip));
    const juce::String text(tip);
    EXPECT_TRUE(text.contains("Image size: 60 x 50")) << text;
    EXPECT_TRUE(text.contains(pictures.getFullPathName())) << text;
    EXPECT_TRUE(text.contains("File size: ")) << text;

    juce::Image shot(juce::Image::RGB, 520, 260, true);
    {
        juce::Graphics g(shot);
        list.paintEntireComponent(g, false);
    }
    // The first thumbnail is a red gradient centred in its cell.
    const juce::Colour centre = shot.getPixelAt(8 + 4 + 32, 8 + 4 + 7 + 3);
    EXPECT_GT(centre.getRed(), 200);
    EXPECT_LT(centre.getGreen(), 120);
    const juce::File out = ctltest::OutputFolder().getChildFile("image-browser-imagemagick.png");
    out.getParentDirectory().createDirectory();
    out.deleteFile();
    juce::FileOutputStream stream(out);
    ASSERT_TRUE(stream.openedOk());
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, stream));
    window.RemoveChild(&list);
    pictures.deleteRecursively();
}
}
