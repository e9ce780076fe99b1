// Display geometry over an injected display list: display areas, keeping
// rectangles on a display and on the monitors, conversions and drawing helpers.
#include "display/DisplayHelpers.h"

#include "TestEnv.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

static bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace
{
DisplayRecord Display(int x, int y, int w, int h, double scale = 1.0)
{
    DisplayRecord d;
    d.totalArea = {x, y, x + w, y + h};
    d.userArea = d.totalArea;
    d.physicalTopLeft = {static_cast<LONG>(x * scale), static_cast<LONG>(y * scale)};
    d.scale = scale;
    d.dpi = 96.0 * scale;
    return d;
}

class Displays : public ::testing::Test
{
protected:
    void Use(std::vector<DisplayRecord> displays, double globalScale = 1.0)
    {
        DisplayLayout layout;
        layout.displays = std::move(displays);
        layout.globalScale = globalScale;
        SetDisplayLayoutOverride(&layout);
    }
    void TearDown() override { SetDisplayLayoutOverride(nullptr); }
};

juce::Rectangle<int> Constrained(juce::Rectangle<int> r, int h, int v)
{
    ConstrainRectToDisplay(r, h, v);
    return r;
}
}

TEST_F(Displays, ConstrainRectToDisplayTable)
{
    Use({Display(0, 0, 1000, 800)});
    struct Case
    {
        juce::Rectangle<int> in;
        int margin;
        juce::Rectangle<int> out;
    };
    const Case cases[] = {
        {{-50, 100, 200, 100}, 0, {0, 100, 150, 100}},   // sticking out left: shortened
        {{900, 100, 200, 100}, 0, {800, 100, 200, 100}}, // right: moved
        {{100, -30, 200, 100}, 0, {100, 0, 200, 100}},   // top: moved
        {{100, 750, 200, 100}, 0, {100, 700, 200, 100}}, // bottom: moved
        {{-10, 0, 1200, 100}, 0, {0, 0, 1000, 100}},     // wider than the display
        {{950, 10, 100, 100}, 16, {884, 16, 100, 100}},
        {{100, 100, 200, 100}, 0, {100, 100, 200, 100}}, // inside: unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, Constrained(c.in, c.margin, c.margin)) << c.in.toString();
}

TEST_F(Displays, ConstrainUsesTheDisplayOfTheTopLeftCorner)
{
    Use({Display(0, 0, 1000, 800), Display(1000, 0, 1920, 1080)});
    EXPECT_EQ(juce::Rectangle<int>(2720, 1000, 200, 80), Constrained({2900, 1050, 200, 80}, 0, 0));
    // No display at all: an area of size 0 at the origin.
    Use({});
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 0, 0), Constrained({10, 10, 50, 50}, 0, 0));
}

TEST_F(Displays, DisplayAreaAtAPoint)
{
    auto second = Display(1000, 0, 800, 600);
    second.userArea.bottom = 560;  // a panel at the bottom
    Use({Display(0, 0, 1000, 800), second});
    EXPECT_EQ(juce::Rectangle<int>(1000, 0, 800, 560), GetDisplayAreaAt({1000, 0}));
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 1000, 800), GetDisplayAreaAt({999, 799}));
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 1000, 800), GetDisplayAreaAt({5000, 10}));  // right of all: the first
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 1000, 800), GetDisplayAreaAt({1500, 580}));  // under the panel
}

TEST_F(Displays, IsRectOnDisplayShrinksByInsets)
{
    Use({Display(0, 0, 1000, 800)});
    juce::Rectangle<int> r(-10, 10, 100, 100);
    EXPECT_TRUE(IsRectOnDisplay(r, 20, 20, 20, 20));
    EXPECT_EQ(juce::Rectangle<int>(10, 30, 60, 60), r);
    juce::Rectangle<int> off(990, 10, 100, 100);
    EXPECT_FALSE(IsRectOnDisplay(off, 0, 0, 0, 0));
    EXPECT_EQ(juce::Rectangle<int>(990, 10, 100, 100), off);
    juce::Rectangle<int> narrow(100, 100, 10, 10);  // narrower than its insets: collapses
    IsRectOnDisplay(narrow, 30, 0, 5, 0);
    EXPECT_EQ(0, narrow.getWidth());
    EXPECT_EQ(125, narrow.getX());
}

TEST_F(Displays, PhysicalPixelsOfAScaledDisplay)
{
    Use({Display(0, 0, 1000, 800), Display(1000, 0, 1000, 800, 2.0)});
    EXPECT_EQ(juce::Point<int>(10, 20), LogicalToPhysicalPoint({10, 20}));
    EXPECT_EQ(juce::Point<int>(2000 + 20, 40), LogicalToPhysicalPoint({1010, 20}));
    EXPECT_EQ(juce::Rectangle<int>(2000, 0, 2000, 1600), GetPhysicalDisplayAreaAt({2500, 10}));
    Use({});
    EXPECT_EQ(juce::Point<int>(7, 8), LogicalToPhysicalPoint({7, 8}));
    EXPECT_TRUE(GetPhysicalDisplayAreaAt({1, 1}).isEmpty());
}

TEST_F(Displays, MonitorsWithDpiFollowTheDisplays)
{
    Use({Display(0, 0, 1000, 800), Display(1000, 0, 1000, 800, 1.5)});
    std::vector<MonitorDpiRecord> monitors;
    GetMonitorsWithDpi(monitors);
    ASSERT_EQ(2u, monitors.size());
    EXPECT_EQ(96u, monitors[0].dpiX);
    EXPECT_EQ(144u, monitors[1].dpiY);
    EXPECT_EQ(1000, monitors[1].info.rcWork.left);
    EXPECT_EQ(sizeof(MONITORINFO), monitors[0].info.cbSize);
    EXPECT_NE(monitors[0].monitor, monitors[1].monitor);
    EXPECT_EQ(2u, GetMonitorWorkAreas().size());
}

TEST(KeepRectOnMonitors, StaysPartlyOnTheWorkArea)
{
    const std::vector<RECT> one = {{0, 0, 1000, 800}};
    struct Case
    {
        RECT in;
        LONG left, top;
    };
    const Case cases[] = {
        {{970, 100, 1370, 400}, 950, 100},    // 30 of 400 would stay at the right: 50 stay
        {{-370, 100, 30, 400}, -325, 100},    // at the left 75 stay
        {{100, -40, 500, 260}, 100, 0},       // top kept inside
        {{100, 790, 500, 1090}, 100, 770},    // the 30-pixel title bar above the bottom
        {{100, 100, 500, 400}, 100, 100},     // inside: unchanged
        {{990, 100, 1030, 200}, 960, 100},    // 40 wide: all of it stays
    };
    for (const auto& c : cases)
    {
        RECT r = c.in;
        ASSERT_TRUE(KeepRectOnMonitors(r, one, 30));
        EXPECT_EQ(c.left, r.left) << c.in.left;
        EXPECT_EQ(c.top, r.top) << c.in.top;
        EXPECT_EQ(c.in.right - c.in.left, r.right - r.left);  // the size is kept
    }
    RECT r{0, 0, 10, 10};
    EXPECT_FALSE(KeepRectOnMonitors(r, {}, 30));
}

TEST(KeepRectOnMonitors, ChoosesTheAreaOverlappedMost)
{
    const std::vector<RECT> two = {{0, 0, 1000, 800}, {1000, 0, 2000, 800}};
    RECT r{900, 100, 1300, 400};  // mostly on the second
    KeepRectOnMonitors(r, two, 30);
    EXPECT_EQ(900, r.left);
    RECT low{1800, 900, 2200, 1200};  // below both: the nearest area
    KeepRectOnMonitors(low, two, 30, [](const RECT&, RECT& out) {
        out = {1000, 0, 2000, 800};
        return true;
    });
    EXPECT_EQ(1800, low.left);
    EXPECT_EQ(770, low.top);
    RECT lost{5000, 5000, 5100, 5100};  // nothing nearest: the first area
    KeepRectOnMonitors(lost, two, 30);
    EXPECT_EQ(950, lost.left);
}

TEST(RectangleConversions, Table)
{
    const juce::Rectangle<int> r(10, 20, 30, 40);
    const RECT plain = RectangleToRECT(r);
    EXPECT_EQ((RECT{10, 20, 40, 60}), plain);
    const RECT inclusive = RectangleToInclusiveRECT(r);
    EXPECT_EQ((RECT{10, 20, 39, 59}), inclusive);
    EXPECT_EQ(r, InclusiveRECTToRectangle(inclusive));
    EXPECT_EQ(r, RECTToRectangle(plain));
    EXPECT_EQ(juce::Rectangle<float>(10, 20, 30, 40), RECTToRectangleFloat(plain));
    EXPECT_EQ((RECT{10, 20, 35, 50}), IntersectRECTs(plain, RECT{5, 15, 35, 50}));
}

TEST(DrawingHelpers, ColoursAndLines)
{
    EXPECT_EQ(0x332211u, SwapRedBlue(0xFF112233u));
    EXPECT_EQ(0x00112233u, SwapRedBlue(SwapRedBlue(0x00112233u)));
    EXPECT_EQ(juce::Colour(0x33, 0x22, 0x11), ColourFromCOLORREF(0x112233));

    juce::Image image(juce::Image::ARGB, 20, 120, true);
    {
        juce::Graphics g(image);
        DrawColouredLine(g, 10.0f, 100.0f, 10.0f, 0.0f, 3.0f, juce::Colours::red);
    }
    // Three pixels thick around x 10 (8.5 to 11.5), from y 100 up to 0.
    EXPECT_EQ(juce::Colours::red, image.getPixelAt(9, 50));
    EXPECT_EQ(juce::Colours::red, image.getPixelAt(10, 50));
    EXPECT_GT(image.getPixelAt(11, 50).getAlpha(), 100);
    EXPECT_GT(image.getPixelAt(8, 50).getAlpha(), 100);
    EXPECT_EQ(0, image.getPixelAt(13, 50).getAlpha());
    // A one-pixel vertical line is one column wide.
    juce::Image thin(juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g(thin);
        DrawColouredLine(g, 5.0f, 15.0f, 5.0f, 2.0f, 1.0f, juce::Colours::blue);
    }
    EXPECT_EQ(juce::Colours::blue, thin.getPixelAt(5, 10));
    EXPECT_EQ(0, thin.getPixelAt(6, 10).getAlpha());
    EXPECT_EQ(0, thin.getPixelAt(4, 10).getAlpha());
    EXPECT_EQ(0, image.getPixelAt(10, 110).getAlpha());
}

TEST(DrawingHelpers, SvgViewBoxGivesTheBounds)
{
    pvtest::TempDir dir;
    const juce::File svg(dir.file("shape.svg"));
    svg.replaceWithText("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"32\" viewBox=\"0 0 24 16\">"
                        "<rect x=\"2\" y=\"2\" width=\"10\" height=\"10\" fill=\"#f00\"/></svg>");
    std::unique_ptr<juce::Drawable> drawable(LoadDrawableFromFile(svg));
    ASSERT_NE(nullptr, drawable);
    EXPECT_EQ(juce::Rectangle<int>(0, 0, 24, 16), drawable->getBounds());
    FitDrawableToSize(*drawable, 48, 48);
    EXPECT_EQ(48, drawable->getWidth());
    EXPECT_EQ(nullptr, LoadDrawableFromFile(juce::File(dir.file("missing.svg"))));
}
