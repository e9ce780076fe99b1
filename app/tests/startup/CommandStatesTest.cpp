#include "CommandDispatch.h"
#include "CommandStates.h"
#include "CommandTable.h"

#include <gtest/gtest.h>

using namespace pvcmd;

namespace
{
CommandStateFacts ReadyFacts()
{
    CommandStateFacts f;
    f.hasProject = true;
    f.projectReady = true;
    return f;
}
}

TEST(CommandStates, NothingRunsWithoutAProjectThatIsBuilt)
{
    CommandStateFacts f;
    EXPECT_FALSE(IsCommandEnabled(11023, f));
    f.hasProject = true;
    EXPECT_FALSE(IsCommandEnabled(11023, f));
    EXPECT_FALSE(IsCommandTicked(13033, f));
    f.projectReady = true;
    EXPECT_TRUE(IsCommandEnabled(11023, f));
}

TEST(CommandStates, EnabledCases)
{
    struct Case
    {
        const char* situation;
        int id;
        void (*set)(CommandStateFacts&);
        bool enabled;
    };
    const Case cases[] = {
        {"undo with history", 12000, [](CommandStateFacts& f) { f.canUndo = true; }, true},
        {"undo without history", 12000, [](CommandStateFacts&) {}, false},
        {"undo while recording", 12000, [](CommandStateFacts& f) { f.canUndo = true; f.recording = true; }, false},
        {"redo with history", 12001, [](CommandStateFacts& f) { f.canRedo = true; }, true},
        {"zoom in at level 0", 17029, [](CommandStateFacts& f) { f.zoomLevel = 0; }, false},
        {"zoom in at level 1", 17029, [](CommandStateFacts& f) { f.zoomLevel = 1; }, true},
        {"zoom out at level 34", 17030, [](CommandStateFacts& f) { f.zoomLevel = 34; }, false},
        {"zoom out at level 33", 17030, [](CommandStateFacts& f) { f.zoomLevel = 33; }, true},
        {"exit", 11023, [](CommandStateFacts&) {}, true},
        {"scale 125", 17047, [](CommandStateFacts&) {}, true},
        {"edit-marker entry while recording", 20100, [](CommandStateFacts& f) { f.recording = true; }, false},
        {"ReWire base", 25000, [](CommandStateFacts&) {}, false},
        {"upload logs", 18010, [](CommandStateFacts&) {}, true},
        {"add video track without one", 14003, [](CommandStateFacts&) {}, true},
        {"insert video track with one", 14010, [](CommandStateFacts& f) { f.hasVideoTrack = true; }, false},
        {"vocoder", 14002, [](CommandStateFacts&) {}, true},
        {"insert vocoder", 14009, [](CommandStateFacts&) {}, true},
        {"MP4 export of an empty video track", 11012,
         [](CommandStateFacts& f) { f.hasVideoTrack = true; }, false},
        {"AVI export of a video", 11013,
         [](CommandStateFacts& f) { f.hasVideoTrack = true; f.videoLengthMs = 1500.0; }, true},
        {"WMV export while playing", 11014,
         [](CommandStateFacts& f) { f.hasVideoTrack = true; f.videoLengthMs = 1500.0; f.playing = true; }, false},
        {"load a video clip", 16000, [](CommandStateFacts&) {}, true},
        {"titles without a text track kind", 16004, [](CommandStateFacts&) {}, false},
    };
    for (const Case& c : cases)
    {
        CommandStateFacts f = ReadyFacts();
        c.set(f);
        EXPECT_EQ(IsCommandEnabled(c.id, f), c.enabled) << c.situation;
    }
}

TEST(CommandStates, CommandsOfSubsystemsNotBuiltAreDisabledWithTheirReason)
{
    const CommandStateFacts f = ReadyFacts();
    int available = 0;
    for (int i = 0; i < kNumCommandEntries; ++i)
    {
        const int id = kCommandEntries[i].id;
        const char* reason = GetCommandUnavailableReason(id);
        if (reason == nullptr)
        {
            ++available;
            continue;
        }
        EXPECT_FALSE(IsCommandEnabled(id, f)) << id;
        EXPECT_EQ(std::string(reason).rfind("CmdUnavailable:", 0), 0u) << id;
    }
    // New, open, save, save as, transfer, zip, exit, undo, redo, details area, zoom in and out, centre and
    // close windows, the four details pages, 13 scales, help, five web pages and the log upload; play,
    // previous and next marker, start, end, record, add marker, delete markers, the add and insert track
    // commands, the video export, video and still-image loading, the time line, snap and zoom-to-project
    // commands; cut, copy, paste, crop and delete.
    EXPECT_EQ(available, 93);
}

TEST(CommandStates, TickedCases)
{
    CommandStateFacts f = ReadyFacts();
    f.globalScale = 1.26;
    EXPECT_TRUE(IsCommandTicked(17047, f)) << "1.26 ticks Scale125";
    for (int id = 17040; id <= 17052; ++id)
        if (id != 17047)
            EXPECT_FALSE(IsCommandTicked(id, f)) << id;
    f.globalScale = 1.225;
    for (int id = 17040; id <= 17052; ++id)
        EXPECT_FALSE(IsCommandTicked(id, f)) << "1.225 ticks no scale: " << id;
    f.globalScale = 1.0;
    EXPECT_TRUE(IsCommandTicked(17044, f));

    f.automationMode = 0;
    EXPECT_TRUE(IsCommandTicked(13035, f));
    EXPECT_FALSE(IsCommandTicked(13036, f));
    f.automationMode = 1;
    EXPECT_FALSE(IsCommandTicked(13035, f));
    EXPECT_TRUE(IsCommandTicked(13036, f));
    f.loopFlag = true;
    EXPECT_EQ(GetCommandStateFlags(13033, f), kFlagDisabled | kFlagTicked);
    EXPECT_FALSE(IsCommandTicked(12000, f));
}

TEST(CommandStates, InterfaceScales)
{
    EXPECT_TRUE(IsAcceptedInterfaceScale(125));
    EXPECT_FALSE(IsAcceptedInterfaceScale(115));
    EXPECT_FALSE(IsAcceptedInterfaceScale(0));
    EXPECT_TRUE(IsAcceptedInterfaceScale(200));
}

namespace
{
class FakeHost : public ICommandHost
{
public:
    bool fileActivity = false;
    bool modal = false;
    int dragging = 0;
    CommandStateFacts facts = ReadyFacts();
    std::vector<std::string> lines;
    std::vector<int> executed;
    std::vector<std::string> opened;
    std::string helpText;
    int keyCommands = 0;

    bool IsFileActivityShown() const override { return fileActivity; }
    bool IsToolkitModalLoopRunning() const override { return modal; }
    int NumDraggingMouseSources() const override { return dragging; }
    CommandStateFacts GatherCommandFacts() const override { return facts; }
    void LogLine(const std::string& line) override { lines.push_back(line); }
    bool OpenRecentProject(int) override { return false; }
    bool EditMarker(int) override { return true; }
    bool GoToMarker(int) override { return true; }
    std::string LoadText(const char* key) override { return helpText.empty() ? key : helpText; }
    bool OpenWebPage(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
    bool OpenReWireDevice(int) override { return false; }
    bool SetSelectedTracksColour(int) override { return false; }
    bool RunTrackCommand(int) override { return false; }
    bool RunMidiNoteOperation(int) override { return false; }
    bool ExecuteCommand(int id, InvocationMethod) override
    {
        executed.push_back(id);
        return true;
    }
    bool ProjectWindowKeyCommand(int) override
    {
        ++keyCommands;
        return true;
    }
};
}

TEST(CommandDispatch, DropsEverythingDuringFileActivityAndModalLoops)
{
    FakeHost host;
    CommandDispatcher dispatcher(host);
    host.fileActivity = true;
    EXPECT_TRUE(dispatcher.HandleCommand(11023, InvocationMethod::Menu));
    host.fileActivity = false;
    host.modal = true;
    EXPECT_TRUE(dispatcher.HandleCommand(11023, InvocationMethod::KeyPress));
    EXPECT_TRUE(host.executed.empty());
    host.modal = false;
    EXPECT_TRUE(dispatcher.HandleCommand(11023, InvocationMethod::KeyPress));
    EXPECT_EQ(host.executed, std::vector<int>{11023});
    EXPECT_EQ(dispatcher.CurrentCommand(), -1);
}

TEST(CommandDispatch, DuringADragOnlyPlayAndClipPlayPass)
{
    FakeHost host;
    host.facts.canUndo = true;
    CommandDispatcher dispatcher(host);
    host.dragging = 1;
    EXPECT_TRUE(dispatcher.HandleCommand(12000, InvocationMethod::KeyPress));
    EXPECT_TRUE(host.executed.empty());
    ASSERT_EQ(host.lines.size(), 1u);
    EXPECT_NE(host.lines[0].find("numdragSource=1"), std::string::npos);
    // Play passes the drag rule and is carried out.
    EXPECT_TRUE(dispatcher.HandleCommand(13000, InvocationMethod::KeyPress));
    EXPECT_EQ(host.lines.size(), 1u);
    EXPECT_EQ(host.executed, std::vector<int>{13000});
}

TEST(CommandDispatch, DisabledCommandsAnswerNotPerformed)
{
    FakeHost host;
    CommandDispatcher dispatcher(host);
    EXPECT_FALSE(dispatcher.HandleCommand(12000, InvocationMethod::Menu)) << "nothing to undo";
    EXPECT_FALSE(dispatcher.HandleCommand(14014, InvocationMethod::Menu)) << "tracks not built";
    EXPECT_TRUE(host.executed.empty());
}

TEST(CommandDispatch, RangesOfDynamicEntries)
{
    FakeHost host;
    CommandDispatcher dispatcher(host);
    host.facts.recording = true;
    EXPECT_FALSE(dispatcher.HandleCommand(20105, InvocationMethod::Menu));
    EXPECT_FALSE(dispatcher.HandleCommand(20505, InvocationMethod::Menu));
    host.facts.recording = false;
    EXPECT_TRUE(dispatcher.HandleCommand(20105, InvocationMethod::Menu));

    // A help link whose text is the key itself opens nothing; only web addresses open.
    EXPECT_FALSE(dispatcher.HandleCommand(21000, InvocationMethod::Menu));
    host.helpText = "file:///etc/passwd";
    EXPECT_FALSE(dispatcher.HandleCommand(21000, InvocationMethod::Menu));
    host.helpText = "https://example.org/products";
    EXPECT_TRUE(dispatcher.HandleCommand(21000, InvocationMethod::Menu));
    EXPECT_EQ(host.opened, std::vector<std::string>{"https://example.org/products"});

    // Unregistered numbers go to the arrangement's key handler unless the details panel is focused.
    EXPECT_TRUE(dispatcher.HandleCommand(10031, InvocationMethod::KeyPress));
    host.facts.detailsFocused = true;
    EXPECT_FALSE(dispatcher.HandleCommand(10031, InvocationMethod::KeyPress));
    EXPECT_EQ(host.keyCommands, 1);
}

TEST(CommandDispatch, WebAddresses)
{
    EXPECT_TRUE(IsWebAddress("https://example.org/a?b=c"));
    EXPECT_TRUE(IsWebAddress("HTTP://example.org"));
    EXPECT_FALSE(IsWebAddress("https://"));
    EXPECT_FALSE(IsWebAddress("javascript:alert(1)"));
    EXPECT_FALSE(IsWebAddress("https://example.org/a b"));
    EXPECT_FALSE(IsWebAddress("/usr/bin/xterm"));
}
