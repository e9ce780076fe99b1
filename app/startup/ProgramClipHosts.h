// The program's answers to what the clips ask of the preferences, the main
// window's status bar and the project's load-error list. The model installs
// them in the clip registries while it stands; the main window attaches the
// status bar's progress view to its own status bar.
#pragma once

#include "AudioClipServices.h"
#include "ClipViewServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

class CRegKey;

namespace pvmodel
{
// The display and editing settings the clips read.
struct ClipPreferenceValues
{
    bool showClipButtons = true;
    bool invertClipColours = true;
    bool drawClipData = true;
    bool useOffsetSnap = false;
    bool setPlaybackIndicator = true;
};

// The values a settings key holds; a missing value keeps its default. The
// clip-button and inverted-colour flags are on only when they hold exactly 1.
ClipPreferenceValues ReadClipPreferences(CRegKey& key);

class ClipPreferencesHost : public IClipViewPreferences
{
public:
    // Reads the program's settings again (after the preferences changed).
    void Reload();
    void Set(const ClipPreferenceValues& v) { values = v; }
    const ClipPreferenceValues& Values() const { return values; }

    bool ShowClipButtons() const override { return values.showClipButtons; }
    bool InvertClipColours() const override { return values.invertClipColours; }
    bool ShowWaveforms() const override { return values.drawClipData; }
    bool UseClipOffsetSnapWhenDragging() const override { return values.useOffsetSnap; }
    bool SetPlaybackIndicatorWhenClicking() const override { return values.setPlaybackIndicator; }

private:
    ClipPreferenceValues values;
};

// The status bar's part for long clip reads: the activity's text, a progress
// bar with a cancel button, and the window's file-activity indicator.
class ClipStatusBarHost : public IClipStatusBar
{
public:
    using TextSink = std::function<void(const juce::String&)>;
    using ActivitySink = std::function<void(bool)>;

    ClipStatusBarHost();
    ~ClipStatusBarHost();
    ClipStatusBarHost(const ClipStatusBarHost&) = delete;
    ClipStatusBarHost& operator=(const ClipStatusBarHost&) = delete;

    // The status bar shows the text and holds the progress view at its right
    // end; file activity goes to the window. Detach before the bar goes.
    void Attach(juce::Component& statusBar, TextSink showText, ActivitySink fileActivity);
    void Detach();

    void SetActivity(int activity, const char* text) override;
    bool IsProgressShown() const override { return progressShown.load(); }
    void SetProgress(int percent) override;
    int GetProgress() const override { return percent.load(); }
    bool IsCancelRequested() const override;
    void SetFileActivity(bool on) override;

    // The cancel button (also a press seen while a read holds the message thread).
    void RequestCancel() { cancelled = true; }
    int GetActivity() const { return activity.load(); }
    juce::String GetText() const;
    // The progress bar and cancel button (hidden while no progress is shown).
    juce::Component& ProgressView();
    // The text of an activity: its word, then the name when one is given.
    static juce::String ActivityText(int activity, const char* name);

private:
    class View;
    class Layout;

    // The window shows the state (posted when called off the message thread).
    void Refresh(bool withText);

    std::atomic<int> activity{0};
    mutable std::mutex textLock;
    juce::String text;
    std::atomic<bool> progressShown{false};
    std::atomic<int> percent{0};
    mutable std::atomic<bool> cancelled{false};
    TextSink showText;
    ActivitySink fileActivity;
    std::unique_ptr<View> view;
    std::unique_ptr<Layout> layout;
};

// The texts of problems met while a project's clips load: one entry per
// distinct text, kept until the next load starts.
class ProgramLoadErrorLog : public IProjectErrorLog
{
public:
    void AddMessage(const char* text) override;
    void Clear() { messages.clear(); }
    const std::vector<std::string>& Messages() const { return messages; }
    // The log's entries after the body text, one a line (empty when none).
    std::string Report(const std::string& body) const;
    // Adds the entries a list lacks to it and shows the report when there is one.
    void Publish(std::vector<std::string>& list, const std::function<void(const std::string&)>& show) const;

private:
    std::vector<std::string> messages;
};

// The hosts above, registered in the clip registries while installed.
class ProgramClipHosts
{
public:
    ~ProgramClipHosts() { Uninstall(); }
    void Install();
    void Uninstall();

    ClipPreferencesHost preferences;
    ClipStatusBarHost statusBar;
    ProgramLoadErrorLog errorLog;

private:
    bool installed = false;
};

// The status bar host the program installed (none while no model stands).
ClipStatusBarHost* InstalledClipStatusBar();
} // namespace pvmodel
