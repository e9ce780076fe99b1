// The host-process protocols without a host program: frames and strings,
// the audio block, the settings blob, command lines and channel checks.
#include "ShellChannel.h"
#include "Vst2BridgeProtocol.h"
#include "Vst3ShellProtocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vst3shell;

namespace
{
struct Pair
{
    int fds[2] = {-1, -1};
    Pair() { EXPECT_TRUE(shellipc::MakeChannelPair(fds)); }
    ~Pair()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    void CloseWriter()
    {
        ::close(fds[0]);
        fds[0] = -1;
    }
};

Frame Received(const Frame& sent)
{
    Frame copy = sent;
    Pair p;
    EXPECT_TRUE(copy.Send(p.fds[0], 1000));
    Frame in;
    EXPECT_EQ(in.Receive(p.fds[1], 1000), Frame::ReceiveResult::Ok);
    return in;
}
} // namespace

TEST(ShellFrames, StringFieldsTable)
{
    struct Case
    {
        std::size_t bytes;
        bool appended;
        std::uint32_t count;
    };
    const Case cases[] = {{0, true, 1}, {1, true, 2}, {4095, true, 4096}, {4096, false, 0}, {10000, false, 0}};
    for (const Case& c : cases)
    {
        Frame f;
        f.Begin(GetAutoParameterName);
        f.AppendInt32(7);
        const std::string text(c.bytes, 'a');
        EXPECT_EQ(f.AppendString(text), c.appended) << c.bytes;
        f.AppendInt32(99);
        Frame in = Received(f);
        EXPECT_EQ(in.GetCode(), GetAutoParameterName);
        std::int32_t index = 0, tail = 0;
        ASSERT_TRUE(in.ReadInt32(index));
        EXPECT_EQ(index, 7);
        if (c.appended)
        {
            std::uint32_t count = 0;
            std::memcpy(&count, f.Bytes().data() + 16, 4);
            EXPECT_EQ(count, c.count) << c.bytes;
            EXPECT_EQ(in.ReadString(), text);
        }
        ASSERT_TRUE(in.ReadInt32(tail));
        EXPECT_EQ(tail, 99);
        EXPECT_EQ(in.Remaining(), 0u);
    }
}

TEST(ShellFrames, ShortFieldsReadAsEmptyAndConsumeNothing)
{
    Frame f;
    f.Begin(GetAutoParameterName);
    f.AppendBytes("\x02", 1); // not even a count
    Frame in = Received(f);
    std::int32_t v = 5;
    EXPECT_FALSE(in.ReadInt32(v));
    EXPECT_EQ(v, 5);
    EXPECT_EQ(in.ReadString(), "");
    EXPECT_EQ(in.Remaining(), 1u);

    // A count that promises more than the frame holds: empty, count consumed.
    Frame g;
    g.Begin(GetAutoParameterName);
    const std::uint32_t count = 50;
    g.AppendBytes(&count, 4);
    g.AppendBytes("abc", 3);
    Frame in2 = Received(g);
    EXPECT_EQ(in2.ReadString(), "");
    EXPECT_EQ(in2.Remaining(), 3u);
}

TEST(ShellFrames, CodeOnlyFrameIsReadAndBadLengthsDropTheChannel)
{
    {
        Frame f;
        f.Begin(StatusCheck);
        Frame in = Received(f);
        EXPECT_EQ(in.GetCode(), StatusCheck);
        EXPECT_EQ(in.Length(), 4u);
    }
    struct Case
    {
        std::uint64_t length;
        const char* what;
    };
    const Case cases[] = {{3, "below 4"}, {kMaxFrameLength + 1, "over the cap"}, {10000000001ull, "garbage"}};
    for (const Case& c : cases)
    {
        Pair p;
        char frame[12] = {};
        std::memcpy(frame, &c.length, 8);
        ASSERT_TRUE(shellipc::WriteAll(p.fds[0], frame, sizeof(frame), 1000));
        Frame in;
        EXPECT_EQ(in.Receive(p.fds[1], 500), Frame::ReceiveResult::Broken) << c.what;
    }
}

TEST(ShellFrames, PartialPayloadBreaksTheChannel)
{
    Pair p;
    char frame[8 + 54] = {};
    const std::uint64_t length = 100;
    std::memcpy(frame, &length, 8);
    const std::int32_t code = RestoreSettings;
    std::memcpy(frame + 8, &code, 4);
    ASSERT_TRUE(shellipc::WriteAll(p.fds[0], frame, sizeof(frame), 1000));
    p.CloseWriter();
    Frame in;
    EXPECT_EQ(in.Receive(p.fds[1], 1000), Frame::ReceiveResult::Broken);
    EXPECT_EQ(in.GetCode(), RestoreSettings); // more than 3 bytes came

    // Nothing at all within the time: a time-out, not a break.
    Pair quiet;
    Frame none;
    EXPECT_EQ(none.Receive(quiet.fds[1], 200), Frame::ReceiveResult::TimedOut);
}

TEST(ShellFrames, ProcessDataReplySizes)
{
    std::vector<float> left(64, 0.25f), right(64, -0.5f);
    const float* channels[] = {left.data(), right.data()};
    std::vector<char> block;
    BuildAudioBlock(block, channels, 2, 64, {});
    ASSERT_EQ(block.size(), 532u);
    std::int32_t first = 0;
    std::memcpy(&first, block.data(), 4);
    EXPECT_EQ(first, 528);

    std::vector<MidiEvent> events{{5, {0x90, 60, 100}}, {9, {0x80, 60, 0}}};
    BuildAudioBlock(block, channels, 2, 64, events);
    EXPECT_EQ(block.size(), 532u + 11u + 11u);
    AudioBlockView view;
    ASSERT_TRUE(ParseAudioBlock(block.data() + 4, block.size() - 4, view));
    EXPECT_TRUE(view.ChannelFits(1));
    EXPECT_FLOAT_EQ(view.Channel(1)[63], -0.5f);
    const auto back = view.Events();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].position, 9);
    EXPECT_EQ(back[1].bytes[0], 0x80);

    // A reply cut inside its second channel: only the first fits, no events.
    AudioBlockView cut;
    ASSERT_TRUE(ParseAudioBlock(block.data() + 4, 16 + 64 * 4 + 10, cut));
    EXPECT_TRUE(cut.ChannelFits(0));
    EXPECT_FALSE(cut.ChannelFits(1));
    EXPECT_TRUE(cut.Events().empty());
}

TEST(ShellSettingsBlob, RoundTripAndBadDataSize)
{
    SettingsBlob blob;
    blob.isProgramData = true;
    blob.programIndex = 3;
    blob.data = {'a', 'b', 'c', 'd', 'e'};
    const auto bytes = BuildSettingsBlob(blob);
    EXPECT_EQ(bytes.size(), 24u + 5u);
    SettingsBlob back;
    ASSERT_TRUE(ParseSettingsBlob(bytes.data(), bytes.size(), back));
    EXPECT_EQ(back.version, 1.0);
    EXPECT_TRUE(back.isProgramData);
    EXPECT_EQ(back.programIndex, 3);
    EXPECT_EQ(back.data, blob.data);

    struct Case
    {
        std::int32_t dataSize;
        std::size_t length;
        bool ok;
    };
    const Case cases[] = {{5, 29, true}, {9, 29, true}, {10, 29, false}, {-1, 29, false}, {0, 19, false},
                          {0x7fffffff, 29, false}};
    for (const Case& c : cases)
    {
        auto b = bytes;
        std::memcpy(b.data() + 16, &c.dataSize, 4);
        SettingsBlob out;
        EXPECT_EQ(ParseSettingsBlob(b.data(), c.length, out), c.ok) << c.dataSize << " in " << c.length;
    }
}

TEST(ShellReset, DefaultsWithoutDetails)
{
    const auto none = EffectiveResetSettings(0, 0, 0);
    EXPECT_EQ(none.sampleRate, 48000.0);
    EXPECT_EQ(none.blockSize, 480);
    const auto known = EffectiveResetSettings(0, 44100, 256);
    EXPECT_EQ(known.sampleRate, 44100.0);
    EXPECT_EQ(known.blockSize, 256);
    EXPECT_EQ(EffectiveResetSettings(96000, 44100, 256).sampleRate, 96000.0);
}

TEST(ShellScanReply, InvalidEntriesSkippedEmptyNameEnds)
{
    Frame f;
    f.Begin(ScanPlugin);
    f.AppendInt32(4);
    Description a;
    a.name = "First";
    a.uniqueId = 11;
    AppendDescription(f, a);
    f.AppendString("invalid_descr");
    Description b;
    b.name = "Second";
    b.uniqueId = 22;
    AppendDescription(f, b);
    Description end;
    AppendDescription(f, end);
    Frame in = Received(f);
    const auto list = ReadScanReply(in);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "First");
    EXPECT_EQ(list[1].uniqueId, 22);
}

TEST(ShellCommandLines, Vst3NamesWithSpacesAndKeywords)
{
    CommandLine c;
    c.mainChannel = "3";
    c.audioChannel = "4";
    c.notificationChannel = "5";
    c.loggingRequested = true;
    c.logPath = "/tmp/my logs/Plugins/";
    c.fileNameOnly = "My_Plug";
    c.codePage = 1252;
    c.comModel = 2;
    c.file = "/usr/lib/vst3/My Plug InitVST3:name: x.vst3";
    c.name = "My Plug InitVST3:id: 99 CodePage:7";
    c.id = "1234";
    c.instrument = "1";
    c.sampleRate = "44100";
    const CommandLine back = CommandLine::Parse(c.ToArguments());
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.mainChannel, "3");
    EXPECT_EQ(back.audioChannel, "4");
    EXPECT_EQ(back.notificationChannel, "5");
    EXPECT_TRUE(back.loggingRequested);
    EXPECT_EQ(back.logPath, c.logPath);
    EXPECT_EQ(back.fileNameOnly, "My_Plug");
    EXPECT_EQ(back.codePage, 1252);
    EXPECT_EQ(back.comModel, 2);
    EXPECT_EQ(back.file, c.file);
    EXPECT_EQ(back.name, c.name);
    EXPECT_EQ(back.id, "1234");
    EXPECT_TRUE(back.HasPluginToOpen());

    struct Case
    {
        std::vector<std::string> args;
        int codePage;
        int com;
        bool valid;
        bool logging;
    };
    const Case cases[] = {
        {{"InitVST3:3", "CodePage:1252abc"}, 1252, -1, true, false},
        {{"InitVST3:3", "CodePage:x1"}, 0, -1, true, false},
        {{"InitVST3:3", "COM:COINIT_MULTITHREADED", "COM:COINIT_APARTMENTTHREADED"}, 0, 2, true, false},
        {{"InitVST3:3", "EnableLogging:1", "logPath:/tmp/", "fileNameOnly:"}, 0, -1, true, false},
        {{"InitVST3:file:/x.vst3"}, 0, -1, false, false},
        {{}, 0, -1, false, false},
    };
    for (const Case& k : cases)
    {
        const CommandLine p = CommandLine::Parse(k.args);
        EXPECT_EQ(p.codePage, k.codePage);
        EXPECT_EQ(p.comModel, k.com);
        EXPECT_EQ(p.valid, k.valid);
        EXPECT_EQ(p.loggingRequested, k.logging);
    }
    // Four of the five plug-in values: nothing opened at start.
    EXPECT_FALSE(CommandLine::Parse({"InitVST3:3", "InitVST3:file:/a", "InitVST3:name:A", "InitVST3:id:1",
                                     "InitVST3:instrument:0"})
                     .HasPluginToOpen());
}

TEST(ShellCommandLines, Vst2BridgeArguments)
{
    vst2bridge::CommandLine c;
    c.shellId = 7;
    c.enginePid = 1234;
    c.logging = 1;
    c.logName = "Hall_Reverb";
    c.logFolder = "/tmp/log folder/Plugins/";
    c.comModel = 0;
    const auto args = c.ToArguments();
    ASSERT_EQ(args.size(), 7u);
    vst2bridge::CommandLine back;
    ASSERT_TRUE(vst2bridge::CommandLine::Parse(args, back));
    EXPECT_EQ(back.shellId, 7u);
    EXPECT_EQ(back.enginePid, 1234);
    EXPECT_TRUE(back.LoggingOn());
    EXPECT_EQ(back.logFolder, c.logFolder);
    EXPECT_EQ(back.comModel, 0);
    EXPECT_EQ(back.LogFilePath(), "/tmp/log folder/Plugins/Hall_Reverb-7-VST2.txt");

    vst2bridge::CommandLine p;
    EXPECT_FALSE(vst2bridge::CommandLine::Parse({"1", "2", "0"}, p));
    EXPECT_FALSE(vst2bridge::CommandLine::Parse({"x", "2", "0", "0"}, p));
    ASSERT_TRUE(vst2bridge::CommandLine::Parse({"COM:COINIT_APARTMENTTHREADED", "3", "2", "0", "1", "Only"}, p));
    EXPECT_EQ(p.comModel, 2);
    EXPECT_FALSE(p.LoggingOn()); // five values: logging stays off
    // A scanning bridge never logs.
    c.scanFlag = 1;
    EXPECT_EQ(c.ToArguments().size(), 5u);
}

TEST(ShellCommandLines, LogNamesFromPluginNames)
{
    struct Case
    {
        const char* path;
        const char* name;
    };
    const Case cases[] = {
        {"/usr/lib/lxvst/Dragonfly Hall Reverb.so", "Dragonfly_Hall_Reverb"},
        {"/x/../../etc/passwd", "passwd"},
        {"/x/  spaced .so", "spaced"},
        {"/x/.hidden.so", "_hidden"},
        {"/x/a;rm -rf $HOME.so", "a_rm_-rf__HOME"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shellipc::SanitisedLogName(c.path), c.name) << c.path;
}

TEST(ShellChannels, ForeignPeerAndNonSocketRefused)
{
    // A socket made by another process, handed to us: its peer is not our child.
    Pair carrier;
    const pid_t child = ::fork();
    if (child == 0)
    {
        int inner[2];
        shellipc::MakeChannelPair(inner);
        const char byte = 1;
        shellipc::SendWithDescriptor(carrier.fds[0], &byte, 1, inner[0], 1000);
        ::_exit(0);
    }
    char byte = 0;
    int foreign = -1;
    ASSERT_EQ(shellipc::ReceiveWithDescriptor(carrier.fds[1], &byte, 1, &foreign, 5000), 1);
    ASSERT_GE(foreign, 0);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(shellipc::PeerProcessId(foreign), child);
    EXPECT_FALSE(shellipc::VerifyParentChannel(foreign, ::getppid()));
    ::close(foreign);

    // Our own pair: its peer is this process.
    Pair own;
    EXPECT_EQ(shellipc::PeerProcessId(own.fds[0]), ::getpid());
    // Not a socket at all.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_FALSE(shellipc::IsSocket(pipeFds[0]));
    EXPECT_FALSE(shellipc::VerifyParentChannel(pipeFds[0], ::getppid()));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(ShellChannels, SharedMemorySizeCheckedBeforeMapping)
{
    shellipc::SharedView small;
    ASSERT_TRUE(small.Create(100, "test"));
    const int dup = ::dup(small.Descriptor());
    shellipc::SharedView view;
    EXPECT_FALSE(view.Adopt(dup, 101)); // claims more than it holds
    const int dup2 = ::dup(small.Descriptor());
    EXPECT_TRUE(view.Adopt(dup2, 100));
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_FALSE(view.Adopt(pipeFds[0], 4)); // not shared memory
    ::close(pipeFds[1]);
}

#include "tonehub/plugins/shell/ProjectPluginRecords.h"

TEST(ProjectPluginRecords, ArchiveWrittenBackByteForByte)
{
    std::vector<unsigned char> chunk(5000);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<unsigned char>(i * 7 + 3);
    PitchEditorArchive archive;
    ASSERT_TRUE(archive.LoadMelodyneData(chunk.data(), chunk.size(), true));
    EXPECT_EQ(archive.SaveMelodyneData(), chunk);
    PitchEditorArchive none;
    EXPECT_FALSE(none.LoadMelodyneData(nullptr, 0, false));
    EXPECT_TRUE(none.SaveMelodyneData().empty());
}

TEST(ProjectPluginRecords, ReWirePlayerBlobKeptAndNoDevices)
{
    unsigned char blob[80] = {};
    const double version = 1.0;
    std::memcpy(blob, &version, 8);
    std::memcpy(blob + 8, "Drum Machine", 12);
    blob[40] = 0x55; // bytes after the terminator come back as they were
    const std::int32_t bus = 2, channel = 9;
    std::memcpy(blob + 72, &bus, 4);
    std::memcpy(blob + 76, &channel, 4);
    rewire::PlayerSettingsKeeper player;
    ASSERT_TRUE(player.RestoreSettings(blob, 80));
    EXPECT_EQ(player.Settings().deviceName, "Drum Machine");
    EXPECT_EQ(player.Settings().channel, 9);
    int size = 0;
    const void* back = player.RetrieveCurrentSettings(size);
    ASSERT_EQ(size, 80);
    EXPECT_EQ(std::memcmp(back, blob, 80), 0);
    EXPECT_FALSE(player.RestoreSettings(blob, 79));
    EXPECT_FALSE(player.RestoreSettings(nullptr, 80));

    rewire::PlayerSettingsKeeper fresh;
    const void* made = fresh.RetrieveCurrentSettings(size);
    rewire::PlayerSettings parsed;
    ASSERT_TRUE(rewire::ParsePlayerBlob(made, std::size_t(size), parsed));
    EXPECT_EQ(parsed.version, 1.0);
    EXPECT_TRUE(parsed.deviceName.empty());

    EXPECT_EQ(rewire::GetReWireDeviceCount(), 0);
    EXPECT_FALSE(rewire::OpenReWire());
    EXPECT_NE(std::string(rewire::UnavailableMessage()).find("not available"), std::string::npos);
}
