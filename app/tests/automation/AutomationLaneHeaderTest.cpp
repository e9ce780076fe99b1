// The lane header: the triangle in the track's colour, the lane resize from
// the top six rows (1015 while dragging and at the release) and the lane
// selection with a right click (1013).
#include "AutomationLaneTestSupport.h"

#include "AutomationLaneHeader.h"

#include <gtest/gtest.h>

using namespace lanetest;

namespace
{
class HeaderObserver : public Observer
{
public:
    void Notify(int message, void* data, Observable*) override
    {
        if (message == 1015)
        {
            const auto* r = static_cast<const TLaneResizeRecord*>(data);
            resizes.push_back({r->dy, r->startHeight, r->finished != 0});
        }
        else if (message == 1013)
            selections.push_back(static_cast<const TLaneSelectRecord*>(data)->laneIndex);
    }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, 1013, 1015, -1); }
    struct Resize
    {
        int dy;
        int startHeight;
        bool finished;
        bool operator==(const Resize&) const = default;
    };
    std::vector<Resize> resizes;
    std::vector<int> selections;
};

class LaneHeader : public ::testing::Test, public LaneFixture
{
protected:
    LaneHeader() { Header().AddObserver(&observer); }
    ~LaneHeader() override { Header().RemoveObserver(&observer); }
    CAutomationHeader& Header() { return *lane->GetHeader(); }
    HeaderObserver observer;
};
} // namespace

TEST_F(LaneHeader, TheTopRowsResizeTheLane)
{
    CAutomationHeader& h = Header();
    h.OnMouse(0, {50, 30}, 0, {50, 130});
    EXPECT_FALSE(h.IsInResizeZone());
    h.OnMouse(0, {50, 5}, 0, {50, 105});
    EXPECT_TRUE(h.IsInResizeZone()) << "rows 0 to 5";
    EXPECT_TRUE(h.OnMouse(3, {50, 5}, 0, {50, 105}));
    ASSERT_EQ(observer.selections, (std::vector<int>{0})) << "the press selects the lane";
    h.OnMouse(0, {50, 25}, 0, {50, 125});
    h.OnMouse(0, {50, 40}, 0, {50, 140});
    EXPECT_TRUE(h.OnMouse(4, {50, 3}, 0, {50, 103 + 40}));
    using R = HeaderObserver::Resize;
    EXPECT_EQ(observer.resizes, (std::vector<R>{{20, 100, false}, {35, 100, false}, {38, 100, true}}));
    EXPECT_TRUE(h.IsInResizeZone()) << "released inside the top rows";
}

TEST_F(LaneHeader, ARightClickSelectsTheLaneAndOtherRowsAreNotTaken)
{
    CAutomationHeader& h = Header();
    EXPECT_TRUE(h.OnMouse(7, {40, 60}, 0, {40, 60}));
    EXPECT_EQ(observer.selections, (std::vector<int>{0}));
    EXPECT_FALSE(h.OnMouse(3, {40, 60}, 0, {40, 60})) << "below the top rows the arrangement handles presses";
    EXPECT_TRUE(observer.resizes.empty());
}

TEST_F(LaneHeader, TheTriangleIsPaintedInTheTrackColour)
{
    track->colour = juce::Colour(0xff30c060);
    juce::Image image(juce::Image::ARGB, 300, 100, true);
    {
        juce::Graphics g(image);
        Header().paint(g);
    }
    // Corners (2, 79), (2, 93), (16, 93): inside near the right angle.
    EXPECT_EQ(image.getPixelAt(5, 90).getARGB(), 0xff30c060u);
    EXPECT_NE(image.getPixelAt(14, 82).getARGB(), 0xff30c060u) << "outside the hypotenuse";
    EXPECT_NE(image.getPixelAt(5, 96).getARGB(), 0xff30c060u) << "below the triangle";
}
