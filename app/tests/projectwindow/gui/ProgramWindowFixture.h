// The arrangement window built as the program builds it: the skin, the
// toolkit's controls, the English texts, the track views before any track,
// the program model over a real engine on the null device, then the window's
// panes in a 1280 x 700 window. Screenshots go to test-output/projectwindow/.
#pragma once

#include "../../startup/ProgramModelTestSupport.h"
#include "../../toolkit/controls/ControlsTestSupport.h"

#include "ProjectWindowInstall.h"
#include "TrackEffectViews.h"
#include "TrackViews.h"

#include "controls/ToolkitControlFactory.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <string>

namespace windowtest
{
class ProgramWindowFixture : public modeltest::ModelFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ctltest::UseDefaultSkin());
        RegisterToolkitControls();
        std::string texts = PV_ENGLISH_TEXTS;
        SetStringFile(texts.data());
        // As the start-up does: the track views before any track, then the model, then the panes.
        InstallEffectChainViews(InstallTrackViews());
        ModelFixture::SetUp();
    }

    // The window's panes over the model (with the loop and punch ranges the file keeps, when asked).
    void OpenWindow(bool withRanges)
    {
        ProjectWindowServices services;
        services.mixer = mixer.get();
        services.editor = &model->Editor();
        services.markers = model->RulerMarkers();
        services.undo = &undo;
        if (withRanges)
        {
            services.loopRange = &model->LoopRange();
            services.punchRange = &model->PunchRange();
        }
        InstallProjectWindowPanes(*project, model->AllTracks(), services);
        ASSERT_TRUE(project->Initialize(1280, 700));
        window.setSize(1280, 700);
        window.addAndMakeVisible(*project);
    }

    void TearDown() override
    {
        // The start-up's shut-down order: the device closes, the panes let go of the list's frames.
        if (mixer != nullptr && mixer->IsOpen() != 0)
            mixer->Close();
        if (project != nullptr && project->GetWindowPanes() != nullptr)
        {
            window.removeChildComponent(project.get());
            model->AllTracks().SetContainers(nullptr, nullptr);
            project->SetWindowPanes(nullptr);
        }
        ModelFixture::TearDown();
    }

    void Screenshot(const char* name)
    {
        const juce::Image image = window.createComponentSnapshot(window.getLocalBounds(), true, 1.0f);
        const juce::File file = ctltest::OutputFolder().getChildFile(name);
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat png;
        EXPECT_TRUE(png.writeImageToStream(image, out)) << name;
    }

    juce::Component window;
};
} // namespace windowtest
