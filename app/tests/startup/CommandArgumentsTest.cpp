// The arguments the view, track, snap, performance and help commands pass on.
#include "CommandArguments.h"

#include <gtest/gtest.h>

using namespace pvcmd;

TEST(CommandArguments, DetailsPagesOfTheShowCommands)
{
    EXPECT_EQ(DetailsPageOfShowCommand(17034), 3); // library
    EXPECT_EQ(DetailsPageOfShowCommand(17035), 1); // sound
    EXPECT_EQ(DetailsPageOfShowCommand(17036), 2); // mixer
    EXPECT_EQ(DetailsPageOfShowCommand(17037), 0); // project
    EXPECT_EQ(DetailsPageOfShowCommand(17038), -1);
}

TEST(CommandArguments, TrackHeightsAndTheirCycle)
{
    EXPECT_EQ(TrackHeightOfCommand(14048), 30);
    EXPECT_EQ(TrackHeightOfCommand(14051), 256);
    EXPECT_EQ(TrackHeightOfCommand(14052), 0);
    const struct
    {
        int height;
        int next;
    } cases[] = {{30, 14049}, {49, 14049}, {50, 14050}, {134, 14050}, {135, 14051}, {255, 14051}, {256, 14048}, {400, 14048}};
    for (const auto& c : cases)
        EXPECT_EQ(CycleTrackHeightCommand(c.height), c.next) << c.height;
}

TEST(CommandArguments, SnapLevelsSkipLevelThree)
{
    EXPECT_EQ(SnapLevelOfCommand(17008), 0);
    EXPECT_EQ(SnapLevelOfCommand(17010), 2);
    EXPECT_EQ(SnapLevelOfCommand(17011), 4);
    EXPECT_EQ(SnapLevelOfCommand(17025), 18);
    EXPECT_EQ(SnapLevelOfCommand(17007), -1);
    EXPECT_EQ(SnapLevelOfCommand(17026), -1);
}

TEST(CommandArguments, PerformanceCuesAreSevenWithoutEditorClip)
{
    EXPECT_EQ(PerformanceCueOfCommand(19001, true), 0);
    EXPECT_EQ(PerformanceCueOfCommand(19002, true), 4);
    EXPECT_EQ(PerformanceCueOfCommand(19014, true), 16);
    EXPECT_EQ(PerformanceCueOfCommand(19010, false), 7);
    EXPECT_EQ(PerformanceCueOfCommand(19000, true), -1);
}

TEST(CommandArguments, EnvelopeBoostsAndReductions)
{
    EXPECT_EQ(EnvelopeAmountOfCommand(15037), 5);
    EXPECT_EQ(EnvelopeAmountOfCommand(15040), 50);
    EXPECT_EQ(EnvelopeAmountOfCommand(15043), -25);
    EXPECT_EQ(EnvelopeAmountOfCommand(15044), -50);
    EXPECT_EQ(EnvelopeAmountOfCommand(15045), 0);
}

TEST(CommandArguments, HelpPagesOpenOnlyWebAddresses)
{
    HelpPages pages;
    pages.loops = "https://example.org/loops";
    pages.sounds = "file:///etc/passwd";
    pages.effects = "http://example.org/fx; rm -rf ~";
    pages.support = "";
    EXPECT_EQ(WebPageOfHelpCommand(18006, pages), "https://example.org/loops");
    EXPECT_EQ(WebPageOfHelpCommand(18007, pages), "");
    EXPECT_EQ(WebPageOfHelpCommand(18008, pages), "");
    EXPECT_EQ(WebPageOfHelpCommand(18011, pages), "");
    EXPECT_EQ(WebPageOfHelpCommand(18010, pages), "");
}
