// The headers of the mix kinds on the real toolkit controls: what each kind
// hides and where its effects, solo and mute buttons and its link indicator
// stand after the header is arranged.
#include "../MixTrackTestSupport.h"
#include "KindsGuiSupport.h"

#include "FXSendTrack.h"
#include "InstrumentOutputTrack.h"
#include "MasterTrack.h"
#include "MixTrackHeaders.h"
#include "OutputTrack.h"
#include "PreviewTrack.h"
#include "ReWireTrack.h"
#include "SubMixTrack.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "valuecontrols/CPanSlider.h"
#include "valuecontrols/CSlidevil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
// Header controls placed as a built header has them, given to a track and
// taken back before it goes.
struct Header
{
    explicit Header(CTrack& t) : track(t)
    {
        header.SetSize(300, 80);
        body.SetSize(400, 80);
        auto button = [&](std::unique_ptr<GuiButton>& b, GuiButton*& slot, const char* skin, int x, int y) {
            b = std::make_unique<GuiButton>(1, skin, nullptr, nullptr, 1001, 0, -1, true);
            header.AddChild(b.get(), x, y);
            b->Show();
            slot = b.get();
        };
        button(mute, track.muteButton, "mute", 150, 40);
        button(solo, track.soloButton, "solo", 175, 40);
        button(fx, track.fxButton, "fx-button", 200, 40);
        button(link, track.linkButton, "link-button", 120, 40);
        button(arm, track.armButton, "arm", 10, 40);
        button(armChooser, track.armChooserButton, "arm-choose", 30, 40);
        button(automation, track.automationButton, "automation-button", 60, 40);
        fader = std::make_unique<CVolumeSlidevil>("slidevil", nullptr, nullptr, nullptr);
        header.AddChild(fader.get(), 220, 8);
        fader->Show();
        track.volumeSlider = fader.get();
        pan = std::make_unique<CPanSlider>(3, "panslider", nullptr);
        header.AddChild(pan.get(), 100, 8);
        pan->Show();
        track.panSlider = pan.get();
        name = std::make_unique<CEditTextPanel>(80, 18, juce::Font(12.0f), juce::Colours::white, 0, nullptr, 0);
        header.AddChild(name.get(), 20, 8);
        name->Show();
        track.nameBox = name.get();
        body.Show();
        track.body = &body;
        track.header = &header;
    }
    ~Header()
    {
        track.muteButton = track.soloButton = track.fxButton = track.linkButton = nullptr;
        track.armButton = track.armChooserButton = track.automationButton = nullptr;
        track.volumeSlider = nullptr;
        track.panSlider = nullptr;
        track.nameBox = nullptr;
        track.body = nullptr;
        track.header = nullptr;
    }
    CTrack& track;
    KYRGuiObject header;
    KYRGuiObject body;
    std::unique_ptr<GuiButton> mute, solo, fx, link, arm, armChooser, automation;
    std::unique_ptr<CVolumeSlidevil> fader;
    std::unique_ptr<CPanSlider> pan;
    std::unique_ptr<CEditTextPanel> name;
};

int Right(const KYRGuiObject& c) { return c.GetX() + c.GetWidth(); }
int MiddleY(const KYRGuiObject& c) { return c.GetY() + c.GetHeight() / 2; }
} // namespace

TEST(MixHeaders, EachKindHidesItsControlsAndPlacesItsRow)
{
    kindsgui::SetUpTexts();
    enum Row
    {
        kRightAligned,
        kBesideFader,
        kLeftAsBuilt,
    };
    struct Case
    {
        const char* name;
        std::function<CPCMAudTrack&(mixkinds::MixWorld&)> make;
        std::function<void(CPCMAudTrack&)> arrange;
        bool bodyHidden;
        bool panMuteSoloHidden;
        Row row;
        bool nameLocked;
    };
    const std::vector<Case> cases = {
        {"send", [](mixkinds::MixWorld& w) -> CPCMAudTrack& { return w.Make<CFXSendTrack>(); },
         [](CPCMAudTrack& t) { static_cast<CFXSendTrack&>(t).ArrangeHeader(); }, true, false, kRightAligned, false},
        {"submix", [](mixkinds::MixWorld& w) -> CPCMAudTrack& { return w.Make<CSubMixTrack>(); },
         [](CPCMAudTrack& t) { static_cast<CSubMixTrack&>(t).ArrangeHeaderButtons(); }, true, false, kRightAligned,
         false},
        {"instrument output",
         [](mixkinds::MixWorld& w) -> CPCMAudTrack& {
             return w.Make<CInstrumentOutputTrack>(CInstrumentOutputTrack::LoadingTag{});
         },
         [](CPCMAudTrack& t) { static_cast<CInstrumentOutputTrack&>(t).ArrangeHeader(); }, true, false,
         kRightAligned, false},
        {"rewire", [](mixkinds::MixWorld& w) -> CPCMAudTrack& { return w.Make<CReWireTrack>(); },
         [](CPCMAudTrack& t) { static_cast<CReWireTrack&>(t).ArrangeHeader(); }, false, false, kRightAligned, false},
        {"master", [](mixkinds::MixWorld& w) -> CPCMAudTrack& { return w.Make<CMasterTrack>(); },
         [](CPCMAudTrack& t) { static_cast<CMasterTrack&>(t).ArrangeHeader(); }, true, true, kBesideFader, true},
        {"output bus", [](mixkinds::MixWorld& w) -> CPCMAudTrack& { return w.Make<COutputTrack>(); },
         [](CPCMAudTrack& t) { static_cast<COutputTrack&>(t).ArrangeHeader(); }, true, true, kBesideFader, false},
        {"preview", [](mixkinds::MixWorld& w) -> CPCMAudTrack& { return w.Make<CPreviewTrack>(); },
         [](CPCMAudTrack& t) { static_cast<CPreviewTrack&>(t).ArrangeHeader(); }, false, true, kLeftAsBuilt, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        mixkinds::MixWorld w;
        CPCMAudTrack& track = c.make(w);
        Header h(track);
        c.arrange(track);

        for (KYRGuiObject* hidden : {static_cast<KYRGuiObject*>(h.arm.get()),
                                     static_cast<KYRGuiObject*>(h.armChooser.get()),
                                     static_cast<KYRGuiObject*>(h.automation.get())})
            EXPECT_FALSE(hidden->IsShown());
        EXPECT_EQ(h.body.IsShown(), !c.bodyHidden);
        EXPECT_EQ(h.pan->IsShown(), !c.panMuteSoloHidden);
        EXPECT_EQ(h.mute->IsShown(), !c.panMuteSoloHidden);
        EXPECT_EQ(h.solo->IsShown(), !c.panMuteSoloHidden);
        EXPECT_TRUE(h.fx->IsShown());
        bool clicks = false, childClicks = false;
        h.name->getInterceptsMouseClicks(clicks, childClicks);
        EXPECT_EQ(clicks, !c.nameLocked);
        if (c.row == kRightAligned)
        {
            EXPECT_EQ(Right(*h.fx), mixheader::kRowRight);
            EXPECT_EQ(Right(*h.solo), h.fx->GetX());
            EXPECT_EQ(Right(*h.mute), h.solo->GetX());
            EXPECT_EQ(h.fx->GetY(), 40) << "each keeps its y";
            EXPECT_EQ(Right(*h.link), h.mute->GetX() - 2);
            EXPECT_EQ(MiddleY(*h.link), MiddleY(*h.mute));
        }
        else if (c.row == kLeftAsBuilt)
        {
            EXPECT_EQ(h.fx->GetX(), 200);
            EXPECT_EQ(h.mute->GetX(), 150);
        }
        else
        {
            EXPECT_EQ(Right(*h.fx), h.fader->GetX() - 3);
            EXPECT_EQ(h.fx->GetY(), h.fader->GetY());
            EXPECT_EQ(Right(*h.link), h.fx->GetX() - 2);
            EXPECT_EQ(MiddleY(*h.link), MiddleY(*h.fx));
        }
    }
}

// The preview track lives outside the arrangement: its height is taken as
// given, its header keeps its width and its body spans any time range.
TEST(MixHeaders, ThePreviewTakesAnyHeightAndItsBodySpansAllTime)
{
    mixkinds::MixWorld w;
    CPreviewTrack& preview = w.Make<CPreviewTrack>();
    preview.headerFrame = std::make_unique<juce::Component>();
    preview.bodyFrame = std::make_unique<juce::Component>();
    preview.headerFrame->setSize(260, 80);
    preview.bodyFrame->setSize(900, 80);
    for (int height : {12, 80, 2000})
    {
        preview.SetHeight(height, false);
        EXPECT_EQ(height, preview.headerFrame->getHeight());
        EXPECT_EQ(260, preview.headerFrame->getWidth());
        EXPECT_EQ(height, preview.bodyFrame->getHeight());
        EXPECT_EQ(CPreviewTrack::kBodyWidth, preview.bodyFrame->getWidth());
    }
    preview.headerFrame.reset();
    preview.bodyFrame.reset();
}
