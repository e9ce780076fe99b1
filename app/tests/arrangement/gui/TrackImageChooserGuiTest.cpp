// The track image chooser on its template over two real folders of PNG
// pictures: the current picture selected from the stock folder, Remove
// refusing stock pictures and deleting only the user's own after a yes, the
// selection after a removal, OK applying the selection, and closing while the
// thumbnails load.
#include "ArrangementGuiSupport.h"

#include "TrackImageChooser.h"

#include "imagebrowser/CImageListControl.h"

namespace
{
struct Target : ITrackImageTarget
{
    std::string current = "shared.png";
    std::vector<std::string> applied, set;
    std::string GetImageFileName() override { return current; }
    bool HasImageControl() override { return true; }
    void SetImage(const std::string& path) override { set.push_back(path); }
    void ApplyToSelectedTracks(const std::string& path) override { applied.push_back(path); }
};

void WritePng(const juce::File& file, juce::Colour colour)
{
    juce::Image image(juce::Image::RGB, 40, 40, true);
    juce::Graphics(image).fillAll(colour);
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
}

struct Folders
{
    juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("pv-chooser-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
    juce::File stock = root.getChildFile("palrez/icons");
    juce::File user = root.getChildFile("icons");
    Folders()
    {
        stock.createDirectory();
        user.createDirectory();
        WritePng(stock.getChildFile("drums.png"), juce::Colours::red);
        WritePng(stock.getChildFile("shared.png"), juce::Colours::green);
        WritePng(user.getChildFile("mine.png"), juce::Colours::blue);
        WritePng(user.getChildFile("shared.png"), juce::Colours::yellow);
    }
    ~Folders() { root.deleteRecursively(); }
};
} // namespace

TEST(TrackImageChooserGui, RemoveDeletesOnlyTheUsersOwnPictures)
{
    if (!ctltest::HaveDisplay())
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    Folders f;
    Target target;
    auto dialog = std::make_unique<CTrackImageChooser>(target, f.stock, f.user, false);
    int asked = 0;
    bool answer = true;
    dialog->confirmRemove = [&](const std::string&) {
        ++asked;
        return answer;
    };
    ASSERT_TRUE(dialog->Run(nullptr));
    ctltest::RunMessageLoop(3000, [&] { return dialog->GetGrid() != nullptr && dialog->GetGrid()->GetItemCount() == 4; });
    ASSERT_NE(dialog->GetGrid(), nullptr);
    ASSERT_EQ(dialog->GetGrid()->GetItemCount(), 4);
    EXPECT_EQ(dialog->GetSelectedPath(), f.stock.getChildFile("shared.png").getFullPathName().toStdString())
        << "the stock copy of the current picture";
    arrgui::SavePng(dialog->createComponentSnapshot(dialog->getLocalBounds()), "arrangement-track-image-chooser.png");

    // A stock picture stays, and nobody is asked.
    dialog->OnRemove();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(f.stock.getChildFile("shared.png").existsAsFile());
    EXPECT_EQ(dialog->GetGrid()->GetItemCount(), 4);

    // The user's own: declined keeps it; yes deletes it and selects the next one.
    ASSERT_TRUE(dialog->SelectPath(f.user.getChildFile("mine.png").getFullPathName().toStdString()));
    answer = false;
    dialog->OnRemove();
    EXPECT_TRUE(f.user.getChildFile("mine.png").existsAsFile());
    answer = true;
    dialog->OnRemove();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(f.user.getChildFile("mine.png").existsAsFile());
    EXPECT_EQ(dialog->GetGrid()->GetItemCount(), 3);
    EXPECT_EQ(dialog->GetSelectedPath(), f.user.getChildFile("shared.png").getFullPathName().toStdString());

    // OK applies the selection (cached) to the selected tracks.
    dialog->cacheImage = [](const std::string& path) { return juce::File(path).getFileName().toStdString(); };
    dialog->OnOK();
    EXPECT_EQ(target.applied, (std::vector<std::string>{"shared.png"}));
    dialog.reset();
    EXPECT_TRUE(f.user.getChildFile("shared.png").existsAsFile());
}

TEST(TrackImageChooserGui, AFailedCacheAppliesNothingAndClosingWaitsForTheLoader)
{
    if (!ctltest::HaveDisplay())
        GTEST_SKIP() << "no display";
    ASSERT_TRUE(ctltest::UseDefaultSkin());
    Folders f;
    for (int i = 0; i < 30; ++i)
        WritePng(f.user.getChildFile("extra" + juce::String(i).paddedLeft('0', 2) + ".png"), juce::Colours::grey);
    Target target;
    target.current.clear();
    auto dialog = std::make_unique<CTrackImageChooser>(target, f.stock, f.user, false);
    dialog->chooseImageFile = [] { return std::string("/no/such/picture.png"); };
    dialog->cacheImage = [](const std::string&) { return std::string(); };
    ASSERT_TRUE(dialog->Run(nullptr));
    EXPECT_TRUE(dialog->GetSelectedPath().empty());
    dialog->OnAddOwnImage();
    EXPECT_TRUE(target.set.empty());
    EXPECT_FALSE(dialog->IsWindowGone());

    if (!dialog->LoaderIdle())
    {
        EXPECT_FALSE(dialog->OnClose());
        EXPECT_EQ(dialog->GetTerminationPolls(), 1);
    }
    ctltest::RunMessageLoop(5000, [&] { return dialog->LoaderIdle() && dialog->OnClose(); });
    EXPECT_TRUE(dialog->LoaderIdle());
    EXPECT_TRUE(dialog->OnClose());
    dialog.reset();
}
