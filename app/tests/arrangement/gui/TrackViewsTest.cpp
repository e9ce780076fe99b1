// Track headers and bodies built for real tracks of several kinds: their
// controls, the layout for a height (the mini buttons when the row does not
// fit), number, indent, colours by state, and a screenshot of the column.
#include "TrackViewTestSupport.h"

#include "TrackViewsState.h"

#include "CAutomationLane.h"
#include "CProject.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/GuiColorPanel.h"
#include "controls/GuiTextPanel.h"
#include "editorcontrols/KYRGuiImage.h"
#include "valuecontrols/CPanSlider.h"
#include "valuecontrols/CSlidevil.h"

#include <gtest/gtest.h>

#include <string>

using viewtest::ViewWorld;

namespace
{
juce::Colour PixelOf(juce::Component& component, int x, int y)
{
    const juce::Image image = component.createComponentSnapshot(component.getLocalBounds(), true, 1.0f);
    return image.getPixelAt(x, y);
}

std::vector<std::string> ChildComponentNames(const juce::Component& parent)
{
    std::vector<std::string> names;
    for (const juce::Component* child : parent.getChildren())
        names.push_back(child->getName().toStdString());
    return names;
}

bool HasName(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}
}

TEST(TrackViews, EachKindGetsItsHeaderControlsAndBody)
{
    ViewWorld w;
    struct Case
    {
        int kind;
        bool instrument;
        bool video;
    };
    const Case cases[] = {{kTrackAudio, false, false}, {kTrackMIDI, true, false}, {kTrackSend, false, false},
                          {kTrackSubmix, false, false}};
    for (const Case& c : cases)
    {
        CTrack& track = w.AddShown(c.kind, 90);
        auto* header = w.views->GetHeader(track);
        auto* body = w.views->GetBody(track);
        ASSERT_NE(nullptr, header);
        ASSERT_NE(nullptr, body);
        EXPECT_EQ("Track Header", header->getName().toStdString());
        EXPECT_EQ("Track Body", body->getName().toStdString());
        EXPECT_EQ(67108864, body->getWidth());
        EXPECT_EQ(body->getParentComponent(), track.GetBodyFrame());
        EXPECT_EQ(static_cast<juce::Component*>(w.views->GetFrame(track)), header->getParentComponent());

        const std::vector<std::string> names = ChildComponentNames(*header);
        for (const char* name : {"track arm recording chooser button", "track arm recording button", "track fx button",
                                 "track show-automation button", "track solo button", "track mute button",
                                 "track mini solo button", "track mini mute button", "track kids button"})
            EXPECT_TRUE(HasName(names, name)) << name << " kind " << c.kind;
        EXPECT_EQ(c.instrument, HasName(names, "track instrument button")) << c.kind;

        // The fader ends at 296 and the button row at 297.
        EXPECT_EQ(296, track.volumeSlider->GetRight());
        EXPECT_EQ(4, track.volumeSlider->GetY());
        EXPECT_EQ(297, track.armChooserButton->GetRight());
        EXPECT_EQ(track.armChooserButton->GetX(), track.armButton->GetRight());
        EXPECT_EQ(track.volumeSlider->GetX() - 3, track.panSlider->GetRight());
        EXPECT_EQ(28, track.volumeSlider->mappingIdentity);
        EXPECT_EQ(29, track.panSlider->mappingIdentity);
        EXPECT_FALSE(track.kidsButton->IsShown());
        EXPECT_FALSE(track.groupBadge->IsShown());
        EXPECT_EQ(track.GetHeaderResizer(), static_cast<Observable*>(w.views->GetFrame(track)));
    }
}

TEST(TrackViews, ALowHeaderSwapsInTheMiniButtonsAndNarrowsTheName)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio, 120);
    ASSERT_FALSE(w.views->IsMiniRowShown(track));
    EXPECT_TRUE(track.soloButton->IsShown());
    EXPECT_FALSE(track.miniSoloButton->IsShown());
    const int fullNameRight = track.nameBox->GetRight();
    EXPECT_EQ(track.panSlider->GetX() - 6, fullNameRight);

    // The default skin's row fits the lowest track; a taller row (as a skin
    // with bigger buttons has) reaches the body's last line at 50.
    for (KYRGuiObject* button : {static_cast<KYRGuiObject*>(track.soloButton), static_cast<KYRGuiObject*>(track.muteButton),
                                 static_cast<KYRGuiObject*>(track.fxButton), static_cast<KYRGuiObject*>(track.armButton)})
        button->SetPosition(button->GetX(), 49 - button->GetHeight());
    const int low = 50;
    track.SetHeight(low, false);
    ASSERT_EQ(low, track.GetHeaderFrame()->getHeight());
    EXPECT_TRUE(w.views->IsMiniRowShown(track));
    for (KYRGuiObject* hidden : {static_cast<KYRGuiObject*>(track.soloButton), static_cast<KYRGuiObject*>(track.muteButton),
                                 static_cast<KYRGuiObject*>(track.fxButton), static_cast<KYRGuiObject*>(track.armButton),
                                 static_cast<KYRGuiObject*>(track.imageView)})
        EXPECT_FALSE(hidden->IsShown());
    EXPECT_TRUE(track.miniSoloButton->IsShown());
    EXPECT_TRUE(track.miniMuteButton->IsShown());
    EXPECT_EQ(track.panSlider->GetX() - 2 * track.miniMuteButton->GetWidth() - 6, track.nameBox->GetRight());

    track.SetHeight(120, false);
    EXPECT_FALSE(w.views->IsMiniRowShown(track));
    EXPECT_TRUE(track.soloButton->IsShown());
    EXPECT_FALSE(track.miniMuteButton->IsShown());
    EXPECT_EQ(fullNameRight, track.nameBox->GetRight());
}

TEST(TrackViews, HeightIsClampedAndHeaderSwatchAndImageFollow)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackSend, 100);
    struct Case
    {
        int asked;
        int expected;
    };
    for (const Case& c : {Case{10, track.GetMinHeight(false)}, Case{100, 100}, Case{5000, track.GetMaxHeight()}})
    {
        track.SetHeight(c.asked, false);
        EXPECT_EQ(c.expected, track.GetHeaderFrame()->getHeight()) << c.asked;
        EXPECT_EQ(c.expected, track.GetBodyFrame()->getHeight()) << c.asked;
        EXPECT_EQ(c.expected, w.views->GetHeader(track)->GetHeight()) << c.asked;
        EXPECT_EQ(c.expected, w.views->GetBody(track)->GetHeight()) << c.asked;
        EXPECT_EQ(c.expected - 2, track.colourSwatch->GetHeight()) << c.asked;
        const int side = std::max(c.expected - 50, 25);
        EXPECT_EQ(side, track.imageView->GetWidth()) << c.asked;
        EXPECT_EQ(c.expected - 4, track.imageView->GetBottom()) << c.asked;
    }
}

TEST(TrackViews, NumberLabelAndIndent)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio, 80);
    track.SetTrackNumber(3);
    EXPECT_STREQ("4", track.numberLabel->GetText());
    EXPECT_STREQ("4", track.numberText);
    EXPECT_EQ(9, track.numberLabel->GetX());
    EXPECT_EQ(track.numberLabel->GetWidth() + 12, track.nameBox->GetX());

    auto* header = w.views->GetHeader(track);
    const int frameWidth = track.GetHeaderFrame()->getWidth();
    track.SetIndent(2);
    EXPECT_EQ(20, header->GetX());
    EXPECT_EQ(frameWidth - 20, header->GetWidth());
    ASSERT_NE(nullptr, track.indentStrip);
    EXPECT_EQ(20, track.indentStrip->GetWidth());
    EXPECT_EQ(track.GetHeaderFrame()->getHeight(), track.indentStrip->GetHeight());
    track.SetTrackNumber(3);
    EXPECT_EQ(15, track.numberLabel->GetX());

    track.SetIndent(0);
    EXPECT_EQ(nullptr, track.indentStrip);
    EXPECT_EQ(0, header->GetX());
    EXPECT_EQ(frameWidth, header->GetWidth());
}

TEST(TrackViews, HeaderColourFollowsSelectionFocusMuteAndArming)
{
    ViewWorld w;
    audiotest::AudioTrack& track = w.AddShown(kTrackAudio, 80);
    track.selectedHeaderColour = 0xFF3070C0;
    track.unselectedHeaderColour = 0xFF505050;
    track.armedHeaderColour = 0xFFC03030;
    track.mutedDarkerAmount = 0.55f;
    auto* header = w.views->GetHeader(track);
    header->SetMeshShown(false);
    auto sample = [&]() { return PixelOf(*header, 250, header->getHeight() - 3); };

    track.selected = false;
    track.UpdateColors(false);
    EXPECT_EQ(juce::Colour(0xFF505050), sample());

    track.SetSelected(true);
    EXPECT_EQ(juce::Colour(0xFF3070C0), sample());
    EXPECT_NE(0, header->GetFlags() & 32);

    w.views->SetArrangementFocused(track, false);
    EXPECT_EQ(juce::Colour(0xFF505050), sample());
    w.views->SetArrangementFocused(track, true);

    track.GetEngineTrack()->SetIsMute(1, 0);
    track.UpdateColors(false);
    EXPECT_EQ(juce::Colour(0xFF3070C0).darker(0.55f), sample());
    EXPECT_NE(nullptr, w.views->GetBody(track)->GetOverlay());
    EXPECT_STREQ("track muted body", w.views->GetBody(track)->GetOverlay()->GetElementName());

    // Soloed and muted is no muted look.
    track.GetEngineTrack()->SetIsSolo(1, 0);
    track.UpdateColors(false);
    EXPECT_EQ(juce::Colour(0xFF3070C0), sample());
    EXPECT_EQ(nullptr, w.views->GetBody(track)->GetOverlay());
}

TEST(TrackViews, SelectingAgainSendsNoSecondNotice)
{
    ViewWorld w;
    CTrack& track = w.AddShown(kTrackAudio, 80);
    CProject project;
    Tracks().project = &project;
    RecordingObserver observer({1151});
    project.AddObserver(&observer);
    track.SetSelected(true);
    track.SetSelected(true);
    EXPECT_EQ(1, observer.Count(1151));
    EXPECT_TRUE(track.nameBox->IsEnabled());
    track.SetSelected(false);
    EXPECT_EQ(2, observer.Count(1151));
    EXPECT_FALSE(track.nameBox->IsEnabled());
    project.RemoveObserver(&observer);
    Tracks().project = nullptr;
}

TEST(TrackViews, ScreenshotOfHeadersAndBodiesOfSeveralKinds)
{
    ViewWorld w;
    audiotest::AudioTrack& audio = w.AddShown(kTrackAudio, 90);
    audiotest::AudioTrack& midi = w.AddShown(kTrackMIDI, 90);
    audiotest::AudioTrack& send = w.AddShown(kTrackSend, 60);
    audiotest::AudioTrack& submix = w.AddShown(kTrackSubmix, 100);
    audiotest::AudioTrack& low = w.AddShown(kTrackAudio, 30);
    audio.SetName("Guitar", false);
    midi.SetName("Piano", false);
    send.SetName("Reverb send", false);
    submix.SetName("Drums", false);
    low.SetName("Low track", false);
    audio.SetSelected(true);
    send.GetEngineTrack()->SetIsMute(1, 0);
    send.UpdateColors(false);
    submix.frozen = true;
    submix.UpdateColors(false);

    viewtest::ArrangementStrip strip({&audio, &midi, &send, &submix, &low});
    const juce::File file = viewtest::SaveSnapshot(strip, "track-views-kinds.png");
    ASSERT_TRUE(file.existsAsFile());
    EXPECT_GT(file.getSize(), 1000);
    std::unique_ptr<juce::Drawable> check;
    const juce::Image image = juce::ImageFileFormat::loadFrom(file);
    ASSERT_TRUE(image.isValid());
    EXPECT_EQ(strip.getWidth(), image.getWidth());
    EXPECT_EQ(90 + 90 + 60 + 100 + 30, image.getHeight());
    // The selected header is drawn in another colour than the unselected one below it.
    EXPECT_NE(image.getPixelAt(250, 87), image.getPixelAt(250, 90 + 87));
}

TEST(TrackViews, ScreenshotsOfTheHeadersOfEveryKindInEachState)
{
    const int kinds[] = {kTrackAudio,  kTrackMIDI,   kTrackSend,  kTrackSubmix,
                         kTrackOutput, kTrackRewire, kTrackPreview, kTrackInstrumentOutput};
    struct State
    {
        const char* name;
        void (*apply)(audiotest::AudioTrack&);
    } states[] = {
        {"plain", [](audiotest::AudioTrack&) {}},
        {"selected", [](audiotest::AudioTrack& t) { t.SetSelected(true); }},
        {"armed", [](audiotest::AudioTrack& t) { t.GetEngineTrack()->SetArmed(1, 0, 2); }},
        {"muted", [](audiotest::AudioTrack& t) { t.GetEngineTrack()->SetIsMute(1, 0); }},
        {"soloed", [](audiotest::AudioTrack& t) { t.GetEngineTrack()->SetIsSolo(1, 0); }},
        {"frozen",
         [](audiotest::AudioTrack& t) {
             t.frozen = true;
             t.ShowFrozen(true);
         }},
    };
    juce::Image plain;
    for (const State& state : states)
    {
        ViewWorld w;
        std::vector<CTrack*> shown;
        for (int kind : kinds)
        {
            audiotest::AudioTrack& track = w.AddShown(kind, 60);
            track.SetName((std::string("Kind ") + std::to_string(kind)).c_str(), false);
            state.apply(track);
            track.RefreshMuteDisplay(false);
            track.RefreshSoloDisplay(false);
            track.UpdateColors(false);
            shown.push_back(&track);
        }
        viewtest::ArrangementStrip strip(shown);
        const juce::File file = viewtest::SaveSnapshot(strip, std::string("track-headers-") + state.name + ".png");
        ASSERT_TRUE(file.existsAsFile()) << state.name;
        const juce::Image image = juce::ImageFileFormat::loadFrom(file);
        ASSERT_TRUE(image.isValid()) << state.name;
        EXPECT_EQ(60 * static_cast<int>(std::size(kinds)), image.getHeight()) << state.name;
        if (!plain.isValid())
        {
            plain = image;
            continue;
        }
        // Every state changes how the headers look.
        ASSERT_EQ(plain.getWidth(), image.getWidth());
        bool differs = false;
        for (int y = 0; y < image.getHeight() && !differs; ++y)
            for (int x = 0; x < 300 && !differs; ++x)
                differs = image.getPixelAt(x, y) != plain.getPixelAt(x, y);
        EXPECT_TRUE(differs) << state.name;
    }
}

TEST(TrackViews, TheBodyLanesControlsSitInTheHeaderOfATrackWithAutomationInItsBody)
{
    CAutomationLaneFactory::Install();
    {
        ViewWorld w;
        audiotest::AudioTrack& send = w.AddShown(kTrackSend, 120);
        ASSERT_TRUE(send.AutomationInBody());
        ASSERT_GE(send.GetAutomationLaneCount(), 1);
        auto* lane = dynamic_cast<CAutomationLane*>(send.GetAutomationLane(0));
        ASSERT_NE(nullptr, lane);
        ASSERT_NE(nullptr, lane->GetDropdown());
        juce::Component* header = w.views->GetHeader(send);
        GuiButton* dropdown = lane->GetDropdown();
        EXPECT_EQ(header, dropdown->getParentComponent());
        EXPECT_TRUE(dropdown->isVisible());
        EXPECT_EQ(297, dropdown->getRight());
        EXPECT_EQ(120 - 6, dropdown->getBottom());
        // Lock left of the drop-down, arm left of the lock, on its row.
        if (GuiButton* lock = lane->GetLockButton())
        {
            EXPECT_EQ(header, lock->getParentComponent());
            EXPECT_EQ(dropdown->getX(), lock->getRight());
            EXPECT_EQ(dropdown->getY(), lock->getY());
            if (GuiButton* arm = lane->GetArmButtonControl())
                EXPECT_EQ(lock->getX(), arm->getRight());
        }
        // The lane buttons stand three pixels above the drop-down.
        if (send.hideLaneButton != nullptr)
            EXPECT_EQ(dropdown->getY() - 3, send.hideLaneButton->GetY() + send.hideLaneButton->GetHeight());

        // A taller track keeps the row at the header's bottom.
        w.views->LayoutHeaderForHeight(send, 200, true);
        EXPECT_EQ(200 - 6, dropdown->getBottom());

        // Taking the views away gives the controls back to the lane.
        w.views->DestroyTrackGui(send);
        EXPECT_EQ(lane->GetHeaderView(), dropdown->getParentComponent());
    }
    AutomationLaneFactory() = nullptr;
}
