// What the program answers the clips about preferences, the status bar and
// load errors: the settings store decides each clip preference, a clip's read
// shows its activity and progress and can be cancelled from the status bar,
// and a missing clip file is reported once however many clips use it.
#include "ProgramModelTestSupport.h"

#include "AudioClipServices.h"
#include "ClipViewServices.h"
#include "ProgramClipHosts.h"

#include "fileutil/CRegKey.h"
#include "utilities/CRefObject.h"
#include "utilities/LanguageStrings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
std::string Word(const char* key)
{
    char text[512] = {};
    MyLoadString(key, text, sizeof text);
    return text;
}

class ProgramClipHostsTest : public modeltest::ModelFixture
{
};

const char* const kPreferenceNames[] = {"bDrawClipHeaderButtons", "bInvertClipColorsV10", "bDrawClipData",
                                        "bUseOffsetSnap", "bSetPlaybackIndicatorOnTracksClick"};
} // namespace

TEST_F(ProgramClipHostsTest, TheSettingsStoreDecidesEachClipPreference)
{
    using V = pvmodel::ClipPreferenceValues;
    struct Case
    {
        const char* name;
        const char* value; // none: nothing stored
        DWORD stored;
        V expected;
    };
    const V d; // defaults: buttons, inverted colours, clip data and the indicator on; offset snap off
    auto with = [d](auto change) {
        V v = d;
        change(v);
        return v;
    };
    const Case cases[] = {
        {"nothing stored", nullptr, 0, d},
        {"buttons 1", "bDrawClipHeaderButtons", 1, d},
        {"buttons 0", "bDrawClipHeaderButtons", 0, with([](V& v) { v.showClipButtons = false; })},
        {"buttons 2 is not exactly 1", "bDrawClipHeaderButtons", 2, with([](V& v) { v.showClipButtons = false; })},
        {"inverted 0", "bInvertClipColorsV10", 0, with([](V& v) { v.invertClipColours = false; })},
        {"inverted 3 is not exactly 1", "bInvertClipColorsV10", 3, with([](V& v) { v.invertClipColours = false; })},
        {"clip data 0", "bDrawClipData", 0, with([](V& v) { v.drawClipData = false; })},
        {"offset snap 1", "bUseOffsetSnap", 1, with([](V& v) { v.useOffsetSnap = true; })},
        {"offset snap 5", "bUseOffsetSnap", 5, with([](V& v) { v.useOffsetSnap = true; })},
        {"indicator 0", "bSetPlaybackIndicatorOnTracksClick", 0, with([](V& v) { v.setPlaybackIndicator = false; })},
    };
    auto* host = dynamic_cast<pvmodel::ClipPreferencesHost*>(ClipViews().preferences);
    ASSERT_NE(nullptr, host) << "the model registers the clip preferences";
    CRegKey root(HKEY_CURRENT_USER);
    std::unique_ptr<CRegKey> key(root.CreateSubKey("Software\\Orvendale\\Palaveen10"));
    ASSERT_TRUE(key);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const char* name : kPreferenceNames)
            key->DeleteRegValue(name);
        if (c.value != nullptr)
        {
            ASSERT_NE(0, key->SetKeyNum(c.value, c.stored));
        }
        host->Reload();
        const IClipViewPreferences& p = *ClipViews().preferences;
        EXPECT_EQ(c.expected.showClipButtons, p.ShowClipButtons());
        EXPECT_EQ(c.expected.invertClipColours, p.InvertClipColours());
        EXPECT_EQ(c.expected.drawClipData, p.ShowWaveforms());
        EXPECT_EQ(c.expected.useOffsetSnap, p.UseClipOffsetSnapWhenDragging());
        EXPECT_EQ(c.expected.setPlaybackIndicator, p.SetPlaybackIndicatorWhenClicking());
    }
}

TEST_F(ProgramClipHostsTest, TheModelRegistersItsHostsAndTakesThemBackWhenItGoes)
{
    EXPECT_NE(nullptr, ClipViews().preferences);
    EXPECT_NE(nullptr, AudioClips().statusBar);
    EXPECT_NE(nullptr, AudioClips().errorLog);
    EXPECT_EQ(AudioClips().statusBar, pvmodel::InstalledClipStatusBar());
    model.reset();
    EXPECT_EQ(nullptr, ClipViews().preferences);
    EXPECT_EQ(nullptr, AudioClips().statusBar);
    EXPECT_EQ(nullptr, AudioClips().errorLog);
    EXPECT_EQ(nullptr, pvmodel::InstalledClipStatusBar());
}

TEST(ProgramClipStatusBar, ActivitiesShowTheirTextAndProgressAndReadyEndsThem)
{
    pvmodel::ClipStatusBarHost host;
    juce::Component bar;
    bar.setSize(640, 24);
    std::vector<std::string> texts;
    std::vector<bool> activity;
    host.Attach(bar, [&](const juce::String& t) { texts.push_back(t.toStdString()); },
                [&](bool on) { activity.push_back(on); });
    juce::Component& view = host.ProgressView();
    EXPECT_EQ(&bar, view.getParentComponent());
    EXPECT_FALSE(view.isVisible());

    host.SetActivity(1, "/sounds/Take.wav");
    EXPECT_TRUE(host.IsProgressShown());
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(bar.getWidth() - 2, view.getRight()) << "the progress sits at the bar's right end";
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(Word("SB_Loading") + " /sounds/Take.wav", texts.back());

    struct Step
    {
        int set;
        int shown;
    };
    for (const Step s : {Step{40, 40}, Step{140, 100}, Step{-3, 0}, Step{73, 73}})
    {
        host.SetProgress(s.set);
        EXPECT_EQ(s.shown, host.GetProgress()) << s.set;
    }

    EXPECT_FALSE(host.IsCancelRequested());
    host.RequestCancel();
    EXPECT_TRUE(host.IsCancelRequested());

    host.SetActivity(0, nullptr);
    EXPECT_FALSE(host.IsProgressShown());
    EXPECT_FALSE(view.isVisible());
    EXPECT_EQ(0, host.GetProgress());
    EXPECT_EQ(Word("SB_Ready"), texts.back());
    EXPECT_TRUE(host.IsCancelRequested()) << "the read that was cancelled can still see it";

    host.SetActivity(5, "Take.wav");
    EXPECT_FALSE(host.IsCancelRequested()) << "a new read starts without a cancel";
    EXPECT_EQ(Word("SB_BeatParsing") + " Take.wav", texts.back());

    host.SetFileActivity(true);
    host.SetFileActivity(false);
    EXPECT_EQ((std::vector<bool>{true, false}), activity);

    host.Detach();
    EXPECT_EQ(nullptr, view.getParentComponent());
    const std::size_t shown = texts.size();
    host.SetActivity(0, nullptr);
    host.SetFileActivity(true);
    EXPECT_EQ(shown, texts.size()) << "a detached host reaches no window";
    EXPECT_EQ(2u, activity.size());
}

TEST_F(ProgramClipHostsTest, AClipReadShowsItsFileAndACancelInTheStatusBarStopsIt)
{
    auto* host = pvmodel::InstalledClipStatusBar();
    ASSERT_NE(nullptr, host);
    juce::Component bar;
    bar.setSize(640, 24);
    std::vector<std::string> texts;
    bool cancelWhileLoading = false;
    host->Attach(bar,
                 [&](const juce::String& t) {
                     texts.push_back(t.toStdString());
                     if (cancelWhileLoading && host->IsProgressShown())
                         host->RequestCancel();
                 },
                 [](bool) {});
    // A file long enough to be read in many blocks.
    const std::string big = (dir / "Long.wav").string();
    ASSERT_EQ(0, std::system(("sox -n -r 44100 -c 2 -b 16 '" + big + "' synth 30 sine 330").c_str()));

    struct Case
    {
        const char* name;
        bool cancel;
        bool loads;
    };
    for (const Case& c : {Case{"read to its end", false, true}, Case{"cancelled", true, false}})
    {
        SCOPED_TRACE(c.name);
        texts.clear();
        cancelWhileLoading = c.cancel;
        auto* clip = new CAudioClip();
        clip->IncrementRefCount();
        EXPECT_EQ(c.loads, clip->LoadFromFile(big.c_str(), false, true, true));
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(Word("SB_Loading") + " " + big, texts.front());
        EXPECT_EQ(Word("SB_Ready"), texts.back()) << "the read ends with the bar ready";
        EXPECT_FALSE(host->IsProgressShown());
        DeleteMyObject(clip);
    }
    host->Detach();
}

TEST_F(ProgramClipHostsTest, MissingClipFilesAreReportedOncePerFileAfterTheLoad)
{
    std::vector<std::pair<std::string, std::string>> shown;
    model->SetErrorPresenter([&](const char* title, const std::string& body) { shown.emplace_back(title, body); });
    MakeProject();
    // The first take is used by two clips, the second by one; the third stays.
    CTrack* first = model->AllTracks().GetTrackAtIndex(0);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, AudioTracks().project->AddClipFromFile(first, waves[0], 5000.0, "Again", false));
    const std::string twice = Save("Missing.plv10");
    model->NewProject();
    fs::remove(waves[0]);
    fs::remove(waves[1]);

    Load(twice);
    const std::vector<std::string>& errors = model->ClipLoadErrors();
    for (const std::string& gone : {waves[0], waves[1]})
        EXPECT_EQ(1, std::count_if(errors.begin(), errors.end(),
                                   [&](const std::string& e) { return e.find(gone) != std::string::npos; }))
            << gone << " is reported once";
    EXPECT_EQ(2u, errors.size());
    ASSERT_EQ(1u, shown.size()) << "one report for the whole load";
    EXPECT_EQ("ErrorLog_ProjectLoad_Title", shown[0].first);
    for (const std::string& e : errors)
    {
        EXPECT_NE(std::string::npos, shown[0].second.find(e));
        const auto& kept = project->Document().loadErrors;
        EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), e)) << "the document keeps the entry";
    }
    EXPECT_EQ(1, model->AllTracks().GetTrackAtIndex(2)->GetClipCount()) << "a clip whose file is there loads";

    // A project whose files are all there reports nothing, and the last load's entries are gone.
    shown.clear();
    model->NewProject();
    const std::string fine = (dir / "Fine.wav").string();
    ASSERT_EQ(0, std::system(("sox -n -r 44100 -c 2 -b 16 '" + fine + "' synth 1 sine 440").c_str()));
    CTrack* track = model->Editor().AddAudioTrack(0, false);
    ASSERT_NE(nullptr, track);
    ASSERT_NE(nullptr, AudioTracks().project->AddClipFromFile(track, fine, 0.0, "Fine", false));
    const std::string whole = Save("Whole.plv10");
    model->NewProject();
    Load(whole);
    EXPECT_TRUE(model->ClipLoadErrors().empty());
    EXPECT_TRUE(shown.empty());
}

TEST(ProgramClipStatusBar, AReadOffTheMessageThreadReachesTheWindowOnTheMessageThread)
{
    pvmodel::ClipStatusBarHost host;
    juce::Component bar;
    bar.setSize(640, 24);
    std::vector<std::string> texts;
    bool offThread = false;
    host.Attach(bar,
                [&](const juce::String& t) {
                    offThread = offThread || !juce::MessageManager::existsAndIsCurrentThread();
                    texts.push_back(t.toStdString());
                },
                [](bool) {});
    std::thread reader([&host] {
        host.SetActivity(1, "Take.wav");
        host.SetProgress(30);
    });
    reader.join();
    EXPECT_TRUE(host.IsProgressShown()) << "the state is there at once";
    EXPECT_EQ(30, host.GetProgress());
    for (int i = 0; i < 40 && texts.empty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(25);
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(Word("SB_Loading") + " Take.wav", texts[0]);
    EXPECT_FALSE(offThread) << "the window is touched on the message thread only";
    EXPECT_TRUE(host.ProgressView().isVisible());
    host.Detach();
}
