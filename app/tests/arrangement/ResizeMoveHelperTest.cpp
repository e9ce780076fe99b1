// Presses on a track header: the bottom 5 pixels resize, the rest moves, a
// press that moves one pixel or less is a click, and a plain click on a
// selected header asks for renaming.
#include "ResizeMoveHelper.h"

#include "../tracks/TrackTestSupport.h"

#include "object/KYRGuiObject.h"
#include "utilities/Observer.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Seen
{
    int code;
    TrackClickNotice click;
    TrackResizeNotice resize;
    TrackMoveNotice move;
    POINT point{0, 0};
    std::intptr_t value = 0;
};

class Recorder : public Observer
{
public:
    void Notify(int message, void* data, Observable*) override
    {
        Seen s{message, {}, {}, {}};
        if (message == 1013 && data != nullptr)
            s.click = *static_cast<TrackClickNotice*>(data);
        else if (message == 1014 && data != nullptr)
            s.resize = *static_cast<TrackResizeNotice*>(data);
        else if (message == 1019 && data != nullptr)
            s.move = *static_cast<TrackMoveNotice*>(data);
        else if (message == 1020 && data != nullptr)
            s.point = *static_cast<POINT*>(data);
        else
            s.value = reinterpret_cast<std::intptr_t>(data);
        seen.push_back(s);
    }
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, 1013, 1014, 1019, 1020, 1023, -1);
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Seen& s : seen)
            codes.push_back(s.code);
        return codes;
    }
    std::vector<Seen> seen;
};

class MasterTrack : public trackstest::PlainTrack
{
public:
    MasterTrack() : PlainTrack(kTrackMaster) {}
    bool IsMasterTrack() const override { return true; }
};

struct Header
{
    explicit Header(CTrack& track, int height = 40) : widget(300, height)
    {
        widget.setSize(300, height);
        helper.SetTrack(&track);
        helper.AddObserver(&recorder);
    }
    bool Press(int x, int y, int keys = 0) { return helper.HandleMouse(widget, 3, {x, y}, keys, true); }
    bool Drag(int x, int y, int keys = 0) { return helper.HandleMouse(widget, 0, {x, y}, keys, true); }
    bool Hover(int x, int y) { return helper.HandleMouse(widget, 0, {x, y}, 0, false); }
    bool Release(int x, int y, int keys = 0) { return helper.HandleMouse(widget, 4, {x, y}, keys, false); }

    KYRGuiObject widget;
    ResizeMoveHelper helper;
    Recorder recorder;
};
}

TEST(ResizeMoveHelper, TheBottomFivePixelsOfA40HighHeaderResize)
{
    struct Case
    {
        int y;
        int zone;
    };
    const Case cases[] = {{0, ResizeMoveHelper::kZoneMove},   {34, ResizeMoveHelper::kZoneMove},
                          {35, ResizeMoveHelper::kZoneResize}, {37, ResizeMoveHelper::kZoneResize},
                          {39, ResizeMoveHelper::kZoneResize}};
    for (const Case& c : cases)
    {
        trackstest::PlainTrack track(kTrackAudio);
        Header header(track);
        header.Hover(10, c.y);
        EXPECT_EQ(c.zone, header.helper.GetZone()) << "hover y " << c.y;
        EXPECT_EQ(c.zone == ResizeMoveHelper::kZoneResize ? ResizeMoveHelper::kCursorResize : 0,
                  header.helper.GetCursorId());
        EXPECT_TRUE(header.Press(10, c.y));
        // Only a press in the move zone announces a possible move.
        const bool announced = !header.recorder.seen.empty() && header.recorder.seen[0].code == 1023 &&
                               header.recorder.seen[0].value == ResizeMoveHelper::kMoveBegins;
        EXPECT_EQ(c.zone == ResizeMoveHelper::kZoneMove, announced) << "press y " << c.y;
    }
}

TEST(ResizeMoveHelper, APressWithoutHoverStillResizesInTheStrip)
{
    trackstest::PlainTrack track(kTrackAudio);
    Header header(track);
    header.Press(10, 37);
    header.Drag(10, 47);
    header.Drag(10, 57);
    header.Release(10, 57);
    std::vector<Seen> resizes;
    for (const Seen& s : header.recorder.seen)
        if (s.code == 1014)
            resizes.push_back(s);
    ASSERT_EQ(3u, resizes.size());
    EXPECT_EQ(10, resizes[0].resize.distance);
    EXPECT_TRUE(resizes[0].resize.firstMove);
    EXPECT_FALSE(resizes[0].resize.final);
    EXPECT_EQ(20, resizes[1].resize.distance);
    EXPECT_FALSE(resizes[1].resize.firstMove);
    EXPECT_EQ(20, resizes[2].resize.distance);
    EXPECT_TRUE(resizes[2].resize.final);
    EXPECT_EQ(40, resizes[2].resize.heightAtPress);
}

TEST(ResizeMoveHelper, ClicksAndMovesByHowFarThePointerWent)
{
    struct Case
    {
        const char* name;
        bool selected;
        int keys;
        int dx;
        int dy;
        std::vector<int> codes;
    };
    const Case cases[] = {
        // One pixel is still a click; an unselected track is selected.
        {"1 px, unselected", false, 0, 1, 1, {1023, 1013, 1023}},
        // A plain click on a selected header asks for renaming.
        {"1 px, selected", true, 0, 0, 1, {1023, 1020, 1023}},
        // With Ctrl it selects instead.
        {"ctrl click, selected", true, 8, 0, 0, {1023, 1013, 1023}},
        // Two pixels start a move: the unselected track is selected first.
        {"move, unselected", false, 0, 0, 12, {1023, 1013, 1019, 1019, 1019, 1023}},
        {"move, selected", true, 0, 0, 12, {1023, 1019, 1019, 1019, 1023}},
    };
    for (const Case& c : cases)
    {
        trackstest::PlainTrack track(kTrackAudio);
        track.selected = c.selected;
        track.trackNumber = 4;
        Header header(track);
        header.Hover(20, 10);
        header.Press(20, 10, c.keys);
        header.Drag(20 + c.dx, 10 + c.dy, c.keys);
        if (c.dy > 1)
            header.Drag(20 + c.dx, 10 + c.dy + 1, c.keys);
        header.Release(20 + c.dx, 10 + c.dy + (c.dy > 1 ? 1 : 0), c.keys);
        EXPECT_EQ(c.codes, header.recorder.Codes()) << c.name;
        for (const Seen& s : header.recorder.seen)
        {
            if (s.code == 1013 && s.click.final)
            {
                EXPECT_EQ(4, s.click.trackNumber) << c.name;
                EXPECT_EQ(c.keys, s.click.keyFlags) << c.name;
                EXPECT_EQ(-1, s.click.lane) << c.name;
            }
            if (s.code == 1013 && !s.click.final)
                EXPECT_EQ(0, s.click.trackNumber) << c.name;
        }
        std::vector<int> phases;
        for (const Seen& s : header.recorder.seen)
            if (s.code == 1019)
                phases.push_back(s.move.phase);
        if (!phases.empty())
        {
            EXPECT_EQ((std::vector<int>{1, 2, 3}), phases) << c.name;
            EXPECT_EQ(13, header.recorder.seen[header.recorder.seen.size() - 2].move.dy) << c.name;
        }
        EXPECT_EQ(0, header.helper.GetMoveState());
        EXPECT_FALSE(header.helper.IsPressed());
    }
}

TEST(ResizeMoveHelper, TheMasterTrackHeaderNeverStartsAMove)
{
    MasterTrack master;
    master.selected = true;
    Header header(master);
    header.Hover(20, 10);
    header.Press(20, 10);
    header.Drag(20, 30);
    header.Drag(20, 50);
    header.Release(20, 50);
    for (const Seen& s : header.recorder.seen)
        EXPECT_NE(1019, s.code);
    // The pointer moved, so the release is a click.
    EXPECT_EQ((std::vector<int>{1023, 1013, 1023}), header.recorder.Codes());
}

TEST(ResizeMoveHelper, ADisabledHelperTakesNothingAndExitForgetsTheZone)
{
    trackstest::PlainTrack track(kTrackAudio);
    Header header(track);
    header.helper.SetEnabled(false);
    EXPECT_FALSE(header.Press(10, 10));
    EXPECT_TRUE(header.recorder.seen.empty());
    header.helper.SetEnabled(true);
    header.Hover(10, 38);
    EXPECT_EQ(ResizeMoveHelper::kZoneResize, header.helper.GetZone());
    header.helper.HandleMouse(header.widget, 2, {10, 38}, 0, false);
    EXPECT_EQ(ResizeMoveHelper::kZoneNone, header.helper.GetZone());
}
