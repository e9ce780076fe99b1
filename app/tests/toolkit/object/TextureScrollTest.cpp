// Texture panels, resizable textures, scroll bars, container scroll bars and a
// screenshot of a window in the default skin.
#include "ObjectTestSupport.h"

#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/CursorManager.h"
#include "skin/GuiScrollbar.h"
#include "skin/GuiTexturePanel.h"
#include "utilities/Observer.h"
#include "windows/KYRGuiWindow.h"

#include <gtest/gtest.h>

namespace
{
class Recorder : public Observer
{
public:
    void Notify(int message, void* data, Observable*) override
    {
        messages.push_back(message);
        if (message == 77)
            positions.push_back(*static_cast<TScrollPosition*>(data));
        if (message == kTextureDrag || message == kTextureDoubleClick)
            drags.push_back(*static_cast<TTextureDragRecord*>(data));
    }
    void NotificationsWanted(Observable* from) override
    {
        from->RegisterObservations(this, 77, kTextureDrag, kTextureDoubleClick, kTextureRightClick, -1);
    }
    std::vector<int> messages;
    std::vector<TScrollPosition> positions;
    std::vector<TTextureDragRecord> drags;
};

struct DefaultSkin
{
    DefaultSkin()
    {
        const auto path = objtest::DataFolder().getChildFile("palrez/skins/dark/palskin.ini");
        loaded = skin.LoadSkin(path.getFullPathName().toRawUTF8(), nullptr);
    }
    CSkin skin;
    CImageManager images;
    bool loaded = false;
};
}

TEST(TexturePanel, WithoutElementPaintsTheDefaultColour)
{
    GuiTexturePanel panel(nullptr, nullptr, 20, 10);
    const juce::Image shot = panel.createComponentSnapshot(panel.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(shot.getPixelAt(5, 5).getRed(), 0xF3);
    EXPECT_EQ(shot.getPixelAt(5, 5).getGreen(), 0xF3);
    EXPECT_EQ(shot.getPixelAt(5, 5).getBlue(), 0xF0);
}

TEST(TexturePanel, SkinElementsAndForce)
{
    DefaultSkin d;
    ASSERT_TRUE(d.loaded);
    GuiTexturePanel panel(&d.images, &d.skin, 40, 40);
    EXPECT_TRUE(panel.SetSkinElement("mdgeneric-bg"));
    EXPECT_EQ(panel.GetElement().kind, TSkinElement::kTiledFile);
    EXPECT_NE(panel.GetTiledImage(), nullptr);
    EXPECT_FALSE(panel.SetSkinElement("mdgeneric-bg")); // same name, no force: nothing
    EXPECT_TRUE(panel.SetSkinElement("mdgeneric-bg", 90, true));
    EXPECT_EQ(panel.GetRotation(), 90);
    EXPECT_FALSE(panel.GetTilingTransform().isIdentity());
    panel.SetSolidColour(RGB(1, 2, 3));
    EXPECT_STREQ(panel.GetElementName(), "");

    // A fully rounded solid panel leaves its corners unpainted.
    GuiTexturePanel rounded(&d.images, &d.skin, 40, 40);
    rounded.SetSolidColour(RGB(200, 0, 0));
    rounded.SetRounded(true, 10.0f);
    EXPECT_FALSE(rounded.isOpaque());
    const juce::Image shot = rounded.createComponentSnapshot(rounded.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(shot.getPixelAt(0, 0).getAlpha(), 0);
    EXPECT_EQ(shot.getPixelAt(20, 20).getRed(), 200);
    rounded.SetRoundedCorners(true, false, false, false, 6.0f);
    EXPECT_FALSE(rounded.isOpaque());
    rounded.SetRoundedCorners(false, false, false, false, 6.0f);
    EXPECT_TRUE(rounded.isOpaque());
}

TEST(TexturePanel, BorderSidesAndOpacity)
{
    GuiTexturePanel panel(nullptr, nullptr, 30, 30);
    panel.SetSolidColour(RGB(255, 255, 255));
    panel.SetBorder(1, 3.0f, juce::Colour(0x00FF0000), juce::Colour());
    auto shot = panel.createComponentSnapshot(panel.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(shot.getPixelAt(1, 15), juce::Colour(255, 255, 255)); // colour with opacity 0: no border
    panel.SetBorder(1, 3.0f, juce::Colour(0xFF0000FF), juce::Colour());
    panel.SetBorderSides(5); // left and top
    shot = panel.createComponentSnapshot(panel.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(shot.getPixelAt(1, 15).getBlue(), 255);
    EXPECT_EQ(shot.getPixelAt(1, 15).getRed(), 0);
    EXPECT_EQ(shot.getPixelAt(15, 1).getRed(), 0);
    EXPECT_EQ(shot.getPixelAt(28, 15), juce::Colour(255, 255, 255)); // no right side
    EXPECT_EQ(shot.getPixelAt(15, 28), juce::Colour(255, 255, 255)); // no bottom side
}

TEST(ResizableTexture, ZonesFollowTheSwitches)
{
    CResizableGuiTexture texture("none", juce::Colour(), 0, 100, 60, nullptr, nullptr);
    texture.m_cornerZones = true;
    texture.m_zoneBottomRight = true;
    EXPECT_EQ(texture.ZoneAt(95, 50), kZoneBottomRight);
    EXPECT_EQ(texture.ZoneAt(95, 49), kZoneBottomRight); // 2g = 12 pixels from the bottom
    EXPECT_EQ(texture.ZoneAt(93, 50), kZoneNone);
    EXPECT_EQ(texture.ZoneAt(50, 30), kZoneNone);
    texture.m_zoneLeft = texture.m_zoneTop = texture.m_zoneBody = true;
    EXPECT_EQ(texture.ZoneAt(2, 30), kZoneLeft);
    EXPECT_EQ(texture.ZoneAt(50, 2), kZoneTop);
    EXPECT_EQ(texture.ZoneAt(50, 30), kZoneBody);
}

TEST(ResizableTexture, DragRecordsOnlyForZones)
{
    KYRGuiWindow window("texture window");
    CResizableGuiTexture texture("none", juce::Colour(), 0, 100, 60, nullptr, nullptr);
    window.AddChild(&texture, 10, 10);
    Recorder recorder;
    texture.AddObserver(&recorder);
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::MouseEvent down(source, {50.0f, 30.0f}, juce::ModifierKeys::leftButtonModifier, 0, 0, 0, 0, 0,
                                &texture, &texture, juce::Time(), {50.0f, 30.0f}, juce::Time(), 1, false);
    // Zone none: no capture, nothing sent.
    EXPECT_FALSE(texture.OnMouse(kGuiMouseLeftDown, POINT{50, 30}, 0, down));
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(window.GetCapture(), nullptr);
    texture.m_zoneBody = true;
    EXPECT_TRUE(texture.OnMouse(kGuiMouseLeftDown, POINT{50, 30}, 0, down));
    EXPECT_EQ(window.GetCapture(), &texture);
    ASSERT_EQ(recorder.drags.size(), 1u);
    EXPECT_EQ(recorder.drags[0].phase, 0);
    EXPECT_EQ(recorder.drags[0].zone, kZoneBody);
    EXPECT_EQ(recorder.drags[0].pressX, 10);
    EXPECT_TRUE(texture.OnMouse(kGuiMouseLeftUp, POINT{50, 30}, 0, down));
    ASSERT_EQ(recorder.drags.size(), 2u);
    EXPECT_EQ(recorder.drags[1].phase, 2);
    EXPECT_EQ(window.GetCapture(), nullptr);
    texture.RemoveObserver(&recorder);
}

TEST(Scrollbar, RangePagePositionAndNotifications)
{
    GuiScrollbar bar(5, false, "no-such-skin", nullptr, nullptr, 77);
    Recorder recorder;
    bar.AddObserver(&recorder);
    bar.SetSize(120, 16);
    EXPECT_EQ(bar.GetMinimum(), 0);
    EXPECT_EQ(bar.GetMaximum(), 100);
    EXPECT_EQ(bar.GetPageSize(), 50);
    EXPECT_EQ(bar.SetPosition(1000, true), 50);
    ASSERT_EQ(recorder.positions.size(), 1u);
    EXPECT_EQ(recorder.positions[0].id, 5);
    EXPECT_EQ(recorder.positions[0].newPosition, 50);
    EXPECT_EQ(recorder.positions[0].oldPosition, 0);
    bar.SetPosition(50, true);
    EXPECT_EQ(recorder.positions.size(), 1u); // same position: nothing sent

    bar.SetRange(0, 200);
    bar.SetPosition(60, false);
    bar.SetRange(0, 100);
    EXPECT_EQ(bar.GetPosition(), 50);
    EXPECT_EQ(recorder.positions.size(), 1u);

    // Wheel: whole notches are steps, a finer turn one step.
    bar.SetRange(0, 10000);
    bar.SetPageSize(10);
    bar.SetPosition(100, false);
    bar.SetStepSizes(3, 10);
    bar.DispatchVerticalWheel(POINT{0, 0}, -240, 0);
    EXPECT_EQ(bar.GetPosition(), 106);
    bar.DispatchVerticalWheel(POINT{0, 0}, 30, 0);
    EXPECT_EQ(bar.GetPosition(), 103);
    bar.RemoveObserver(&recorder);
}

TEST(Scrollbar, ThumbIsAtLeastEighteenPixels)
{
    GuiScrollbar bar(1, true, "no-such-skin", nullptr, nullptr, 2);
    bar.SetRange(0, 10000);
    bar.SetPageSize(1);
    bar.SetSize(16, 100);
    EXPECT_EQ(bar.GetTrackLength(), 100);
    EXPECT_EQ(bar.GetThumbLength(), 18);
    bar.SetSize(16, 10);
    EXPECT_EQ(bar.GetThumbLength(), 18);
    bar.SetPageSize(5000);
    bar.SetSize(16, 100);
    EXPECT_EQ(bar.GetThumbLength(), 49);
}

TEST(Scrollbar, SkinnedPiecesAndArrows)
{
    DefaultSkin d;
    ASSERT_TRUE(d.loaded);
    GuiScrollbar bar(1, false, "flat-scroll", &d.images, &d.skin, 77);
    ASSERT_NE(bar.GetBackButton(), nullptr);
    ASSERT_NE(bar.GetForwardButton(), nullptr);
    EXPECT_TRUE(bar.HasSolidThumb());
    EXPECT_EQ(bar.GetHeight(), 14 + 2);
    bar.SetSize(200, 5);
    EXPECT_EQ(bar.GetHeight(), 16); // forced by the buttons and border
    Recorder recorder;
    bar.AddObserver(&recorder);
    bar.SetStepSizes(7, 20);
    bar.GetForwardButton()->Click();
    EXPECT_EQ(bar.GetPosition(), 7);
    bar.GetBackButton()->Click();
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_EQ(recorder.positions.size(), 2u);
    bar.RemoveObserver(&recorder);

    GuiScrollbar textured(2, true, "textured-scroll", &d.images, &d.skin, 77);
    EXPECT_FALSE(textured.HasSolidThumb());
    EXPECT_EQ(textured.GetWidth(), 16);
}

TEST(ContainerScrollbars, BarsHideWhenTheContentFits)
{
    DefaultSkin d;
    ASSERT_TRUE(d.loaded);
    TestObject container("container", 200, 150);
    TestObject child("child", 50, 50);
    container.AddChild(&child, 10, 10);
    container.CreateContainerScrollbars(1, 0, "flat-scroll", &d.images, &d.skin, 77, false);
    container.CreateContainerScrollbars(2, 1, "flat-scroll", &d.images, &d.skin, 77, false);
    auto* h = container.GetHorizontalBar();
    auto* v = container.GetVerticalBar();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(container.GetDeadSpaceCorner(), nullptr);
    ASSERT_NE(container.GetContentComponent(), nullptr);
    EXPECT_EQ(child.getParentComponent(), container.GetContentComponent());
    EXPECT_EQ(h->getParentComponent(), &container);

    h->SetRange(0, 100);
    v->SetRange(0, 100);
    container.UpdateContentLayout();
    EXPECT_FALSE(h->IsShown());
    EXPECT_FALSE(v->IsShown());
    EXPECT_FALSE(container.GetDeadSpaceCorner()->IsShown());
    EXPECT_EQ(container.GetContentComponent()->getBounds(), container.getLocalBounds());

    v->SetRange(0, 600);
    container.UpdateContentLayout();
    EXPECT_TRUE(v->IsShown());
    EXPECT_EQ(container.GetContentComponent()->getWidth(), 200 - v->GetWidth());
    v->SetPosition(100, true);
    EXPECT_EQ(container.GetScrollY(), 100);
    EXPECT_EQ(child.getY(), 10 - 100);
    EXPECT_EQ(v->getY(), 0); // the bars stay still while the content scrolls

    const RECT wanted{0, 500, 20, 520};
    EXPECT_TRUE(container.EnsureVisible(wanted));
    EXPECT_EQ(container.GetScrollY(), 370);
}

TEST(ContainerScrollbars, KeptBarsShowDisabled)
{
    DefaultSkin d;
    ASSERT_TRUE(d.loaded);
    TestObject container("container", 200, 150);
    container.CreateContainerScrollbars(1, 1, "flat-scroll", &d.images, &d.skin, 77, true);
    auto* v = container.GetVerticalBar();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(container.GetHorizontalBar(), nullptr);
    v->SetRange(0, 100);
    container.UpdateContentLayout();
    EXPECT_TRUE(v->IsShown());
    EXPECT_FALSE(v->IsEnabled());
    EXPECT_FALSE(v->GetBackButton()->IsEnabled());
    EXPECT_EQ(v->GetPageSize(), 150);
    EXPECT_EQ(container.GetContentComponent()->getWidth(), 200); // an unneeded bar takes no room
}

TEST(Screenshot, DefaultSkinWindow)
{
    if (!objtest::HaveDisplay())
        GTEST_SKIP() << "no display";
    DefaultSkin d;
    ASSERT_TRUE(d.loaded);
    KYRGuiWindow window("toolkit core screenshot");
    ASSERT_TRUE(window.Initialize(nullptr, nullptr, 480, 320, 0, true, false));
    window.setTopLeftPosition(40, 40);
    window.GetContentComponent()->SetSize(480, 320);

    GuiTexturePanel background("mdgeneric-bg", juce::Colour(), 0, 480, 320, &d.images, &d.skin);
    window.AddChild(&background, 0, 0);
    background.SetLayer(1);

    GuiTexturePanel title("mdgeneric-titleBar", juce::Colour(), 0, 480, 28, &d.images, &d.skin);
    window.AddChild(&title, 0, 0);

    CResizableGuiTexture frame("mdgeneric-panel", juce::Colour(), 0, 216, 130, &d.images, &d.skin);
    frame.SetBorder(1, 2.0f, d.skin.GetColour("palette", "accent", juce::Colours::white), juce::Colour());
    frame.m_zoneBody = frame.m_zoneLeft = frame.m_zoneRight = frame.m_zoneTop = frame.m_zoneBottom = true;
    window.AddChild(&frame, 20, 44);

    GuiTexturePanel logo("mdgeneric-logo", &d.images, &d.skin);
    logo.SetTransparent(true);
    frame.AddChild(&logo, 12, 12);

    // A container with its own bars, content larger than it.
    TestObject container("scrolling", 200, 130);
    container.SetTransparent(true);
    GuiTexturePanel content("mdgeneric-titleBar", juce::Colour(), 0, 400, 300, &d.images, &d.skin);
    container.AddChild(&content, 0, 0);
    container.CreateContainerScrollbars(1, 0, "flat-scroll", &d.images, &d.skin, 77, false);
    container.CreateContainerScrollbars(2, 1, "flat-scroll", &d.images, &d.skin, 77, false);
    container.GetHorizontalBar()->SetRange(0, 400);
    container.GetVerticalBar()->SetRange(0, 300);
    container.UpdateContentLayout();
    container.GetVerticalBar()->SetPosition(60, true);
    window.AddChild(&container, 260, 44);

    GuiScrollbar flat(3, false, "flat-scroll", &d.images, &d.skin, 77);
    flat.SetRange(0, 1000);
    flat.SetPageSize(250);
    flat.SetPosition(300, false);
    flat.SetSize(440, 16);
    window.AddChild(&flat, 20, 190);

    GuiScrollbar textured(4, false, "textured-scroll", &d.images, &d.skin, 77);
    textured.SetRange(0, 1000);
    textured.SetPageSize(400);
    textured.SetPosition(500, false);
    textured.SetSize(440, 16);
    window.AddChild(&textured, 20, 214);

    GuiScrollbar vertical(5, true, "textured-scroll", &d.images, &d.skin, 77);
    vertical.SetRange(0, 100);
    vertical.SetPageSize(30);
    vertical.SetSize(16, 130);
    window.AddChild(&vertical, 242, 44);

    // Some cursors, drawn into panels so that they show on the picture.
    CursorManager cursors;
    cursors.SetScaleSource([] { return 1.5f; });
    ASSERT_EQ(cursors.LoadCursorsFrom(objtest::DataFolder()), CursorManager::kNumCursors);
    std::vector<std::unique_ptr<GuiTexturePanel>> shown;
    int x = 20;
    for (int id : {0, 3, 7, 10, 14, 16, 18, 23, 26, 30})
    {
        const juce::Image image = GetImageCursorImage(cursors.GetCursor(id));
        auto panel = std::make_unique<GuiTexturePanel>(&d.images, &d.skin, 40, 40);
        panel->SetSolidColour(RGB(200, 204, 212));
        window.AddChild(panel.get(), x, 250);
        auto* picture = new juce::ImageComponent();
        picture->setImage(image, juce::RectanglePlacement::centred);
        picture->setBounds(0, 0, 40, 40);
        panel->addAndMakeVisible(picture);
        x += 44;
        shown.push_back(std::move(panel));
    }
    window.setVisible(true);
    objtest::RunMessageLoop(400);
    const juce::Image shot = window.GetContentComponent()->createComponentSnapshot({0, 0, 480, 320}, true, 1.0f);
    for (auto& panel : shown)
        panel->deleteAllChildren();
    const juce::File out = objtest::OutputFolder().getChildFile("toolkit-core-default-skin.png");
    out.deleteFile();
    {
        juce::FileOutputStream stream(out);
        ASSERT_TRUE(stream.openedOk());
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(shot, stream));
    }
    EXPECT_TRUE(out.existsAsFile());
    // The solid thumb of the flat bar shows in its normal colour.
    EXPECT_EQ(shot.getPixelAt(20 + 16 + 140, 190 + 8), juce::Colour(70, 74, 82));
    window.DestroyWindow();
}
