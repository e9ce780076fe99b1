// The track image folders: listing (files only, no hidden names, by name),
// the stock copy of a name winning, what "Remove" may delete (only a regular
// file really inside the user's own folder), and the selection after it.
#include "TrackImageChooser.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
struct Folders
{
    juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("pv-track-images-" + juce::String(juce::Random::getSystemRandom().nextInt64()));
    juce::File stock = root.getChildFile("palrez/icons");
    juce::File user = root.getChildFile("user/icons");
    Folders()
    {
        stock.createDirectory();
        user.createDirectory();
        for (const char* name : {"b.png", "a.png", "shared.png", ".hidden.png"})
            stock.getChildFile(name).replaceWithText("x");
        for (const char* name : {"shared.png", "mine.png"})
            user.getChildFile(name).replaceWithText("x");
        user.getChildFile("sub").createDirectory();
        user.getChildFile("sub/deep.png").replaceWithText("x");
    }
    ~Folders() { root.deleteRecursively(); }
};

std::vector<std::string> Names(const std::vector<trackimages::ImageEntry>& images)
{
    std::vector<std::string> names;
    for (const auto& e : images)
        names.push_back((e.stock ? "stock/" : "user/") + juce::File(e.path).getFileName().toStdString());
    return names;
}
} // namespace

TEST(TrackImageFiles, StockFirstByNameAndTheStockCopyWins)
{
    Folders f;
    const auto images = trackimages::CollectImages(f.stock, f.user);
    EXPECT_EQ(Names(images), (std::vector<std::string>{"stock/a.png", "stock/b.png", "stock/shared.png",
                                                       "user/mine.png", "user/shared.png"}));
    EXPECT_EQ(trackimages::FindCurrentImage(images, "shared.png"), 2);
    EXPECT_EQ(trackimages::FindCurrentImage(images, "mine.png"), 3);
    EXPECT_EQ(trackimages::FindCurrentImage(images, "gone.png"), -1);
    EXPECT_EQ(trackimages::FindCurrentImage(images, ""), -1);
    EXPECT_TRUE(trackimages::CollectImages(f.root.getChildFile("none"), f.root.getChildFile("none2")).empty());
}

TEST(TrackImageFiles, OnlyTheUsersOwnPicturesMayBeRemoved)
{
    Folders f;
    std::error_code ec;
    std::filesystem::create_symlink(f.stock.getChildFile("a.png").getFullPathName().toStdString(),
                                    f.user.getChildFile("link.png").getFullPathName().toStdString(), ec);
    ASSERT_FALSE(ec);
    const std::pair<juce::File, bool> cases[] = {
        {f.user.getChildFile("mine.png"), true},
        {f.stock.getChildFile("a.png"), false},
        {f.stock.getChildFile("shared.png"), false},
        {f.user.getChildFile("sub/deep.png"), false},
        {f.user.getChildFile("sub"), false},
        {f.user.getChildFile("missing.png"), false},
        {f.user.getChildFile("link.png"), false},
        {juce::File(f.user.getFullPathName() + "/../../palrez/icons/b.png"), false},
    };
    for (const auto& [file, removable] : cases)
        EXPECT_EQ(trackimages::IsRemovable(file, f.user), removable) << file.getFullPathName();
}

TEST(TrackImageFiles, SelectionAfterRemoval)
{
    const std::tuple<int, int, int> table[] = {{1, 4, 1}, {4, 4, 3}, {0, 0, -1}, {0, 1, 0}};
    for (auto [removed, countAfter, next] : table)
        EXPECT_EQ(trackimages::SelectionAfterRemoval(removed, countAfter), next) << removed << " " << countAfter;
}
