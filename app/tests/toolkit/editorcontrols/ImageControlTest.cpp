#include "editorcontrols/KYRGuiImage.h"

#include "controls/GuiButton.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace
{
struct ImageNotices : Observer
{
    int changes = 0;
    void Notify(int message, void*, Observable*) override { changes += message == KYRGuiImage::kChangeImage; }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, KYRGuiImage::kChangeImage, -1); }
};

juce::String Identify(const std::string& path)
{
    juce::ChildProcess p;
    if (!p.start(juce::StringArray{"/usr/bin/identify", "-format", "%wx%h", juce::String(path)}))
        return {};
    return p.readAllProcessOutput().trim();
}

struct ImageFolders
{
    pvtest::TempDir dir;
    std::string cache = dir.file("cache"), shipped = dir.file("shipped");
    ImageFolders()
    {
        juce::File(cache).createDirectory();
        juce::File(shipped).createDirectory();
        KYRGuiImage::SetImageFolders(cache, shipped);
    }
    ~ImageFolders() { KYRGuiImage::SetImageFolders({}, {}); }
};
} // namespace

TEST(ImageControl, CachedCopiesAreSmallAndNeverShareANameBetweenSources)
{
    if (!pvtest::haveTool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    ImageFolders folders;
    juce::File(folders.dir.file("a")).createDirectory();
    juce::File(folders.dir.file("b")).createDirectory();
    const std::string wideJpeg = folders.dir.file("a/dog.jpg"), otherDog = folders.dir.file("b/dog.jpg");
    const std::string widePng = folders.dir.file("a/wide.png"), small = folders.dir.file("a/small.png");
    ASSERT_EQ(pvtest::run("/usr/bin/convert -size 1000x500 gradient:red-blue " + wideJpeg), 0);
    ASSERT_EQ(pvtest::run("/usr/bin/convert -size 300x300 xc:green " + otherDog), 0);
    ASSERT_EQ(pvtest::run("/usr/bin/convert -size 1000x500 gradient:red-blue -alpha set PNG32:" + widePng), 0);
    ASSERT_EQ(pvtest::run("/usr/bin/convert -size 200x100 xc:yellow " + small), 0);

    struct Case
    {
        std::string source;
        const char* size;
    } cases[] = {{wideJpeg, "240x240"}, {otherDog, "240x240"}, {widePng, "240x120"}, {small, "200x100"}};
    juce::StringArray names;
    for (const Case& c : cases)
    {
        char name[260];
        ASSERT_TRUE(KYRGuiImage::CacheImage(c.source.c_str(), name, sizeof name)) << c.source;
        const juce::File copy = juce::File(folders.cache).getChildFile(name);
        ASSERT_TRUE(copy.existsAsFile()) << name;
        EXPECT_TRUE(copy.hasFileExtension(".png"));
        EXPECT_EQ(Identify(copy.getFullPathName().toStdString()), c.size) << c.source;
        names.add(name);
    }
    EXPECT_NE(names[0], names[1]);   // two dog.jpg of two folders
    EXPECT_EQ(juce::File(folders.cache).getNumberOfChildFiles(juce::File::findFiles, "*"), 4);

    // A second call finds the copy; a picture of the shipped folder is used as it is.
    char again[260];
    EXPECT_TRUE(KYRGuiImage::CacheImage(wideJpeg.c_str(), again, sizeof again));
    EXPECT_EQ(names[0], juce::String(again));
    const std::string shippedFile = folders.shipped + "/stock.png";
    ASSERT_EQ(pvtest::run("/usr/bin/convert -size 500x500 xc:white " + shippedFile), 0);
    EXPECT_TRUE(KYRGuiImage::CacheImage(shippedFile.c_str(), again, sizeof again));
    EXPECT_STREQ(again, "stock.png");
    EXPECT_FALSE(KYRGuiImage::CacheImage(folders.dir.file("missing.jpg").c_str(), again, sizeof again));
    EXPECT_STREQ(again, "");
    pvtest::writeFile(folders.dir.file("broken.png"), "not a picture");
    EXPECT_FALSE(KYRGuiImage::CacheImage(folders.dir.file("broken.png").c_str(), again, sizeof again));
}

TEST(ImageControl, LoadingSteppingAndPainting)
{
    if (!pvtest::haveTool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    ImageFolders folders;
    for (const char* name : {"a.png", "b.png", "c.png"})
        ASSERT_EQ(pvtest::run("/usr/bin/convert -size 400x300 xc:blue " + folders.shipped + "/" + name), 0);
    ASSERT_EQ(pvtest::run("/usr/bin/convert -size 10x10 xc:red " + folders.cache + "/dog.jpg"), 0);

    KYRGuiImage image(300, 300);
    EXPECT_FALSE(image.SetImageFile(nullptr));
    EXPECT_FALSE(image.SetImageFile(""));
    // A drive path tries its file name in both folders first.
    ASSERT_TRUE(image.SetImageFile("C:\\Pictures\\dog.jpg"));
    EXPECT_EQ(image.GetPicturePath(), juce::File(folders.cache).getChildFile("dog.jpg").getFullPathName());

    ASSERT_TRUE(image.SetImageFile("c.png"));
    const juce::Drawable* shown = image.GetPicture();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(image.SetImageFile("c.png"));
    EXPECT_EQ(image.GetPicture(), shown);   // the same picture is kept as it is

    image.SetImageList({"a.png", "b.png", "c.png"});
    image.StepImage(1);
    EXPECT_TRUE(image.GetPicturePath().endsWith("/a.png"));
    image.SetImageFile("c.png");
    image.StepImage(-1);
    EXPECT_TRUE(image.GetPicturePath().endsWith("/b.png"));

    EXPECT_FALSE(image.SetImageFile("nowhere.png"));
    EXPECT_TRUE(image.GetPicturePath().isEmpty());
    ASSERT_NE(image.GetPicture(), nullptr);   // the old picture stays on screen

    juce::Image canvas(juce::Image::ARGB, 300, 300, true);
    {
        juce::Graphics g(canvas);
        image.paint(g);
    }
    EXPECT_GT(canvas.getPixelAt(100, 100).getAlpha(), 0);
    EXPECT_EQ(canvas.getPixelAt(250, 100).getAlpha(), 0);   // never beyond 240 x 240
    EXPECT_EQ(canvas.getPixelAt(100, 260).getAlpha(), 0);
}

TEST(ImageControl, ChangeNotifications)
{
    KYRGuiImage image(100, 100);
    ImageNotices notices;
    image.AddObserver(&notices);
    image.GetChangeButton()->Show();
    image.GetChangeButton()->SendClick();
    EXPECT_EQ(notices.changes, 1);
    EXPECT_FALSE(image.GetChangeButton()->IsShown());

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent none(source, {5.0f, 5.0f}, juce::ModifierKeys(), 0, 0, 0, 0, 0, &image, &image,
                                juce::Time(), {5.0f, 5.0f}, juce::Time(), 1, false);
    image.OnMouse(kGuiMouseLeftUp, {5, 5}, 0, none);
    EXPECT_EQ(notices.changes, 1);   // clicks only when asked for
    image.notifyOnClick = true;
    image.OnMouse(kGuiMouseLeftUp, {5, 5}, 0, none);
    image.OnMouse(kGuiMouseLeftDoubleClick, {5, 5}, 0, none);
    EXPECT_EQ(notices.changes, 3);
    image.OnMouse(kGuiMouseEnter, {5, 5}, 0, none);
    EXPECT_TRUE(image.GetChangeButton()->IsShown());
    image.OnMouse(kGuiMouseExit, {5, 5}, 0, none);
    EXPECT_FALSE(image.GetChangeButton()->IsShown());
    image.RemoveObserver(&notices);
}
