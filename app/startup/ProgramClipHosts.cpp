#include "ProgramClipHosts.h"

#include "fileutil/CRegKey.h"
#include "fileutil/Log.h"
#include "utilities/KeyText.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace pvmodel
{
namespace
{
constexpr const char* kProgramKey = "Software\\Orvendale\\Palaveen10";
constexpr int kViewWidth = 280;
// How often a read holding the message thread looks at the cancel button.
constexpr juce::uint32 kCancelPollMs = 50;

ClipStatusBarHost* g_installedStatusBar = nullptr;

juce::String Word(const char* key)
{
    return juce::String::fromUTF8(LoadKeyText(key).c_str());
}

// A flag on only when it holds exactly 1, and one on when it is not 0.
void ReadExactlyOne(CRegKey& key, const char* name, bool& value)
{
    if (key.SubKeyExists(name))
        value = key.GetKeyNum(name) == 1;
}

void ReadNonZero(CRegKey& key, const char* name, bool& value)
{
    if (key.SubKeyExists(name))
        value = key.GetKeyNum(name) != 0;
}
} // namespace

// ---- preferences ----

ClipPreferenceValues ReadClipPreferences(CRegKey& key)
{
    ClipPreferenceValues v;
    ReadExactlyOne(key, "bDrawClipHeaderButtons", v.showClipButtons);
    ReadExactlyOne(key, "bInvertClipColorsV10", v.invertClipColours);
    ReadNonZero(key, "bDrawClipData", v.drawClipData);
    ReadNonZero(key, "bUseOffsetSnap", v.useOffsetSnap);
    ReadNonZero(key, "bSetPlaybackIndicatorOnTracksClick", v.setPlaybackIndicator);
    return v;
}

void ClipPreferencesHost::Reload()
{
    CRegKey root(HKEY_CURRENT_USER);
    std::unique_ptr<CRegKey> key(root.GetSubKey(kProgramKey));
    values = key ? ReadClipPreferences(*key) : ClipPreferenceValues();
}

// ---- status bar ----

class ClipStatusBarHost::View : public juce::Component
{
public:
    explicit View(ClipStatusBarHost& owner) : bar(fraction)
    {
        setName("clip progress");
        cancel.setButtonText(Word("Cancel"));
        cancel.onClick = [&owner] { owner.RequestCancel(); };
        addAndMakeVisible(bar);
        addAndMakeVisible(cancel);
    }
    void resized() override
    {
        auto area = getLocalBounds();
        cancel.setBounds(area.removeFromRight(72));
        area.removeFromRight(6);
        bar.setBounds(area);
    }
    void Show(int percent)
    {
        fraction = percent / 100.0;
        bar.repaint();
    }
    // A press of the button seen while the message thread is busy.
    bool CancelHeld() const
    {
        if (!cancel.isShowing())
            return false;
        const juce::ModifierKeys keys = juce::ModifierKeys::getCurrentModifiersRealtime();
        return keys.isLeftButtonDown() &&
               cancel.getScreenBounds().contains(juce::Desktop::getInstance().getMousePosition());
    }

    double fraction = 0.0;
    juce::ProgressBar bar;
    juce::TextButton cancel;
};

class ClipStatusBarHost::Layout : public juce::ComponentListener
{
public:
    Layout(juce::Component& statusBar, View& shown) : parent(statusBar), view(shown)
    {
        parent.addChildComponent(view);
        parent.addComponentListener(this);
        Place();
    }
    ~Layout() override
    {
        parent.removeComponentListener(this);
        parent.removeChildComponent(&view);
    }
    void componentMovedOrResized(juce::Component&, bool, bool) override { Place(); }
    void Place()
    {
        const int width = std::min(kViewWidth, parent.getWidth());
        view.setBounds(parent.getWidth() - width - 2, 2, width, std::max(0, parent.getHeight() - 4));
    }

private:
    juce::Component& parent;
    View& view;
};

ClipStatusBarHost::ClipStatusBarHost() : text(ActivityText(0, nullptr)), view(std::make_unique<View>(*this)) {}

ClipStatusBarHost::~ClipStatusBarHost() { Detach(); }

void ClipStatusBarHost::Attach(juce::Component& statusBar, TextSink show, ActivitySink activitySink)
{
    Detach();
    showText = std::move(show);
    fileActivity = std::move(activitySink);
    layout = std::make_unique<Layout>(statusBar, *view);
    view->setVisible(progressShown);
}

void ClipStatusBarHost::Detach()
{
    layout.reset();
    showText = nullptr;
    fileActivity = nullptr;
}

juce::Component& ClipStatusBarHost::ProgressView() { return *view; }

juce::String ClipStatusBarHost::ActivityText(int activity, const char* name)
{
    juce::String shown;
    switch (activity)
    {
    case 0: shown = Word("SB_Ready"); break;
    case 1: shown = Word("SB_Loading"); break;
    case 5: shown = Word("SB_BeatParsing"); break;
    default: break;
    }
    if (activity != 0 && name != nullptr && name[0] != '\0')
        shown << (shown.isEmpty() ? "" : " ") << juce::String::fromUTF8(name);
    return shown;
}

void ClipStatusBarHost::SetActivity(int next, const char* name)
{
    if (next != 0 && !progressShown)
    {
        // A new read starts with no cancel pending.
        cancelled = false;
        percent = 0;
    }
    activity = next;
    progressShown = next != 0;
    if (!progressShown)
        percent = 0;
    const juce::String shown = ActivityText(next, name);
    {
        const std::lock_guard<std::mutex> hold(textLock);
        text = shown;
    }
    LogFmtA("Status: %s", shown.toRawUTF8());
    Refresh(true);
}

void ClipStatusBarHost::SetProgress(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == percent)
        return;
    percent = value;
    Refresh(false);
}

juce::String ClipStatusBarHost::GetText() const
{
    const std::lock_guard<std::mutex> hold(textLock);
    return text;
}

void ClipStatusBarHost::Refresh(bool withText)
{
    if (!juce::MessageManager::existsAndIsCurrentThread())
    {
        // Off the message thread the window follows once the message thread gets to it.
        juce::Component::SafePointer<View> alive(view.get());
        juce::MessageManager::callAsync([this, alive, withText] {
            if (alive != nullptr)
                Refresh(withText);
        });
        return;
    }
    if (withText && showText)
        showText(GetText());
    view->Show(percent);
    view->setVisible(progressShown && layout != nullptr);
    // Reads run on the message thread: paint what changed before going on.
    if (layout != nullptr)
        if (juce::ComponentPeer* peer = view->getPeer())
            peer->performAnyPendingRepaintsNow();
}

bool ClipStatusBarHost::IsCancelRequested() const
{
    if (!cancelled && progressShown && layout != nullptr && juce::MessageManager::existsAndIsCurrentThread())
    {
        static juce::uint32 lastPoll = 0;
        const juce::uint32 now = juce::Time::getMillisecondCounter();
        if (now - lastPoll >= kCancelPollMs)
        {
            lastPoll = now;
            if (view->CancelHeld())
            {
                Log("The user cancelled the read in the status bar");
                cancelled = true;
            }
        }
    }
    return cancelled;
}

void ClipStatusBarHost::SetFileActivity(bool on)
{
    if (fileActivity)
        fileActivity(on);
}

// ---- load errors ----

void ProgramLoadErrorLog::AddMessage(const char* text)
{
    const std::string message = text != nullptr ? text : "";
    if (message.empty())
        return;
    if (std::find(messages.begin(), messages.end(), message) == messages.end())
        messages.push_back(message);
}

std::string ProgramLoadErrorLog::Report(const std::string& body) const
{
    if (messages.empty())
        return {};
    std::string report = body;
    for (const std::string& message : messages)
        report += "\n" + message;
    return report;
}

void ProgramLoadErrorLog::Publish(std::vector<std::string>& list,
                                  const std::function<void(const std::string&)>& show) const
{
    if (messages.empty())
        return;
    for (const std::string& message : messages)
        if (std::find(list.begin(), list.end(), message) == list.end())
            list.push_back(message);
    if (show)
        show(Report(Word("ErrorLog_ProjectLoad_Body").toStdString()));
}

// ---- installing ----

void ProgramClipHosts::Install()
{
    if (installed)
        return;
    installed = true;
    preferences.Reload();
    ClipViews().preferences = &preferences;
    AudioClips().statusBar = &statusBar;
    AudioClips().errorLog = &errorLog;
    g_installedStatusBar = &statusBar;
}

void ProgramClipHosts::Uninstall()
{
    if (!installed)
        return;
    installed = false;
    if (g_installedStatusBar == &statusBar)
        g_installedStatusBar = nullptr;
    if (AudioClips().errorLog == &errorLog)
        AudioClips().errorLog = nullptr;
    if (AudioClips().statusBar == &statusBar)
        AudioClips().statusBar = nullptr;
    if (ClipViews().preferences == &preferences)
        ClipViews().preferences = nullptr;
}

ClipStatusBarHost* InstalledClipStatusBar() { return g_installedStatusBar; }
} // namespace pvmodel
