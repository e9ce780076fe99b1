// The VST 2 bridge program with Debian's real plug-ins: the same output as in
// our own process, start checks, and a bridge killed in the middle of play.
#include "ShellChannel.h"
#include "Vst2BridgeProtocol.h"
#include "TestEnv.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/plugins/VstAbi.h"
#include "tonehub/plugins/shell/VSTShellHost.h"
#include "utilities/Observer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xmmintrin.h>

namespace
{
const char* kEqualizer = "/usr/lib/vst/lsp-plugins/para-equalizer-x16-stereo.so";
const char* kHall = "/usr/lib/lxvst/DragonflyHallReverb-vst.so";
constexpr int kBlock = 128;

std::intptr_t TestHost(vst2::AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void* ptr, float)
{
    switch (opcode)
    {
    case vst2::audioMasterVersion: return 2400;
    case vst2::audioMasterGetSampleRate: return 48000;
    case vst2::audioMasterGetBlockSize: return kBlock;
    case vst2::audioMasterGetVendorString:
        if (ptr)
            std::strcpy(static_cast<char*>(ptr), "Test");
        return 1;
    default: return 0;
    }
}

void Resume(vst2::AEffect* e)
{
    e->dispatcher(e, vst2::effOpen, 0, 0, nullptr, 0);
    e->dispatcher(e, vst2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    e->dispatcher(e, vst2::effSetBlockSize, 0, kBlock, nullptr, 0);
    e->dispatcher(e, vst2::effMainsChanged, 0, 1, nullptr, 0);
    e->dispatcher(e, vst2::effStartProcess, 0, 0, nullptr, 0);
}

std::vector<float> Tone(int blocks)
{
    std::vector<float> t(std::size_t(blocks) * kBlock);
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = 0.4f * std::sin(2 * M_PI * 440.0 * double(i) / 48000.0) +
               0.2f * std::sin(2 * M_PI * 3000.0 * double(i) / 48000.0);
    return t;
}

// Runs a mono tone through both inputs block by block; the left output back.
std::vector<float> RunBlocks(vst2::AEffect* e, const std::vector<float>& input)
{
    const int ins = std::max(e->numInputs, 1), outs = std::max(e->numOutputs, 1);
    auto in = std::vector<std::vector<float>>(std::size_t(ins), std::vector<float>(std::size_t(kBlock)));
    auto out = std::vector<std::vector<float>>(std::size_t(outs), std::vector<float>(std::size_t(kBlock)));
    std::vector<float*> ip, op;
    for (auto& c : in)
        ip.push_back(c.data());
    for (auto& c : out)
        op.push_back(c.data());
    std::vector<float> left;
    for (std::size_t at = 0; at + kBlock <= input.size(); at += kBlock)
    {
        for (auto& c : in)
            std::copy(input.begin() + long(at), input.begin() + long(at + kBlock), c.begin());
        for (auto& c : out)
            std::fill(c.begin(), c.end(), 0.0f);
        e->processReplacing(e, ip.data(), op.data(), kBlock);
        left.insert(left.end(), out[0].begin(), out[0].end());
    }
    return left;
}

// The host of the 32-bit test: a fixed tempo, the rest as TestHost.
vst2::VstTimeInfo gTempoTime{};
std::intptr_t TempoHost(vst2::AEffect* e, std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                        float opt)
{
    if (opcode == vst2::audioMasterGetTime)
        return reinterpret_cast<std::intptr_t>(&gTempoTime);
    return TestHost(e, opcode, index, value, ptr, opt);
}

struct InProcess
{
    explicit InProcess(const char* path)
    {
        module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!module)
            return;
        auto entry = reinterpret_cast<vst2::EntryProc>(::dlsym(module, "VSTPluginMain"));
        if (!entry)
            entry = reinterpret_cast<vst2::EntryProc>(::dlsym(module, "main"));
        effect = entry ? entry(&TestHost) : nullptr;
    }
    ~InProcess()
    {
        if (effect)
            effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0);
    }
    void* module = nullptr;
    vst2::AEffect* effect = nullptr;
};

class NoticeCounter : public Observer
{
public:
    void Notify(int message, void* data, Observable*) override
    {
        if (message == 61)
        {
            ++died;
            lastId = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
        }
        if (message == 54)
            ++gone;
        if (message == 53)
            ++started;
    }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, 53, 54, 61, -1); }
    int died = 0, gone = 0, started = 0, lastId = 0;
};

class Vst2BridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("PALAVEEN_AUDIO", "null", 1);
        mixer = std::make_unique<CPCMMixer>(nullptr, true);
        mixer->AddObserver(&notices);
        // The bridge flushes denormals; so do we, so that both sides compute alike.
        _mm_setcsr(_mm_getcsr() | 0x8040);
    }
    void TearDown() override
    {
        mixer->RemoveObserver(&notices);
        mixer.reset();
    }
    pvtest::IsolatedHome home;
    NoticeCounter notices;
    std::unique_ptr<CPCMMixer> mixer;
};

int RunBridge(const std::vector<std::string>& args, const std::vector<int>& channels)
{
    const std::string program = std::string(VSTSHELL_BIN_DIR) + "/Palaveen64BitVST";
    const pid_t pid = shellipc::StartHostProgram(program, args, channels);
    if (pid <= 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}
} // namespace

TEST_F(Vst2BridgeTest, OutputEqualsInProcess)
{
    for (const char* path : {kEqualizer, kHall})
    {
        if (::access(path, R_OK) != 0)
            GTEST_SKIP() << path << " is not installed";
        const auto input = Tone(40);
        InProcess local(path);
        ASSERT_NE(local.effect, nullptr) << path;
        Resume(local.effect);
        const auto expected = RunBlocks(local.effect, input);

        VSTShellHost* shell = new VSTShellHost(false, false, path, nullptr);
        ASSERT_EQ(shell->OpenPlugin(path, &TestHost), 1) << path;
        vst2::AEffect* remote = shell->GetEffect();
        EXPECT_EQ(remote->magic, vst2::kEffectMagic);
        EXPECT_EQ(remote->numInputs, local.effect->numInputs);
        EXPECT_EQ(remote->numOutputs, local.effect->numOutputs);
        EXPECT_EQ(remote->uniqueID, local.effect->uniqueID);
        EXPECT_EQ(remote->numParams, local.effect->numParams);
        char name[65] = {}, localName[65] = {};
        remote->dispatcher(remote, vst2::effGetEffectName, 0, 0, name, 0);
        local.effect->dispatcher(local.effect, vst2::effGetEffectName, 0, 0, localName, 0);
        EXPECT_STREQ(name, localName);
        Resume(remote);
        for (int i = 0; i < std::min(remote->numParams, 8); ++i)
            EXPECT_FLOAT_EQ(remote->getParameter(remote, i), local.effect->getParameter(local.effect, i)) << path;
        const auto got = RunBlocks(remote, input);
        ASSERT_EQ(got.size(), expected.size());
        double peak = 0, worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            peak = std::max(peak, double(std::fabs(expected[i])));
            worst = std::max(worst, double(std::fabs(got[i] - expected[i])));
        }
        EXPECT_GT(peak, 0.01) << path << ": the plug-in gave silence";
        EXPECT_EQ(worst, 0.0) << path;
        remote->dispatcher(remote, vst2::effClose, 0, 0, nullptr, 0);
        EXPECT_EQ(notices.died, 0);
        EXPECT_FALSE(shell->HasExited());
        delete shell;
        EXPECT_EQ(notices.died, 0) << "a normal close is no crash";
    }
}

TEST_F(Vst2BridgeTest, KilledMidPlayGivesOneNoticeAndKeepsState)
{
    if (::access(kHall, R_OK) != 0)
        GTEST_SKIP() << kHall << " is not installed";
    VSTShellHost* shell = new VSTShellHost(false, false, kHall, nullptr);
    shell->SetID(4242);
    ASSERT_EQ(shell->OpenPlugin(kHall, &TestHost), 1);
    vst2::AEffect* e = shell->GetEffect();
    Resume(e);
    e->setParameter(e, 0, 0.25f);
    void* chunk = nullptr;
    const auto size = e->dispatcher(e, vst2::effGetChunk, 0, 0, &chunk, 0);
    ASSERT_GT(size, 0);
    const std::vector<char> saved(static_cast<char*>(chunk), static_cast<char*>(chunk) + size);
    const auto input = Tone(8);
    RunBlocks(e, input);

    ::kill(shell->GetBridgeProcessId(), SIGKILL);
    // Processing goes on: the first calls find the bridge gone, later ones return at once.
    std::vector<float> outL(kBlock, 0.5f), outR(kBlock, 0.5f), inL(kBlock, 0.1f), inR(kBlock, 0.1f);
    float* ins[] = {inL.data(), inR.data()};
    float* outs[] = {outL.data(), outR.data()};
    for (int i = 0; i < 20; ++i)
        e->processReplacing(e, ins, outs, kBlock);
    EXPECT_TRUE(shell->HasExited());
    EXPECT_EQ(outL[7], 0.5f) << "outputs keep the engine's own contents";
    EXPECT_EQ(notices.died, 1);
    EXPECT_EQ(notices.gone, 1);
    EXPECT_EQ(notices.lastId, 4242);
    // Neutral answers, and the last state for the project.
    EXPECT_EQ(e->getParameter(e, 0), 0.0f);
    char text[65] = "unchanged";
    EXPECT_EQ(e->dispatcher(e, vst2::effGetEffectName, 0, 0, text, 0), 0);
    void* kept = nullptr;
    const auto keptSize = e->dispatcher(e, vst2::effGetChunk, 0, 0, &kept, 0);
    ASSERT_EQ(keptSize, size);
    EXPECT_EQ(std::memcmp(kept, saved.data(), saved.size()), 0);
    EXPECT_EQ(notices.died, 1) << "one notice only";
    delete shell;
    EXPECT_EQ(notices.gone, 1);
}

TEST_F(Vst2BridgeTest, BridgeEndsWhenTheEngineEnds)
{
    if (::access(kHall, R_OK) != 0)
        GTEST_SKIP() << kHall << " is not installed";
    // A stand-in engine: a child process of ours that starts the bridge and is then killed.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t engine = ::fork();
    if (engine == 0)
    {
        ::close(report[0]);
        VSTShellHost* shell = new VSTShellHost(false, false, kHall, nullptr);
        const pid_t bridge = shell->GetBridgeProcessId();
        (void)!::write(report[1], &bridge, sizeof(bridge));
        ::pause();
        ::_exit(0);
    }
    ::close(report[1]);
    pid_t bridge = 0;
    ASSERT_EQ(::read(report[0], &bridge, sizeof(bridge)), long(sizeof(bridge)));
    ::close(report[0]);
    ASSERT_GT(bridge, 0);
    EXPECT_TRUE(shellipc::IsProcessAlive(bridge));
    ::kill(engine, SIGKILL);
    ::waitpid(engine, nullptr, 0);
    bool ended = false;
    for (int i = 0; i < 30 && !ended; ++i)
    {
        ::usleep(100000);
        ended = !shellipc::IsProcessAlive(bridge);
    }
    EXPECT_TRUE(ended) << "the bridge outlived its engine";
}

TEST_F(Vst2BridgeTest, StartFailuresExitNonZero)
{
    int a[2], b[2];
    ASSERT_TRUE(shellipc::MakeChannelPair(a));
    ASSERT_TRUE(shellipc::MakeChannelPair(b));
    const std::string self = std::to_string(::getpid());
    EXPECT_NE(RunBridge({}, {}), 0);
    EXPECT_NE(RunBridge({"0", self, "0", "0"}, {a[1], b[1]}), 0);        // shell number 0
    EXPECT_NE(RunBridge({"1", "999999999", "0", "0"}, {a[1], b[1]}), 0); // no such engine
    // Not started by the process it names: the channels' maker and the parent differ.
    EXPECT_NE(RunBridge({"1", "1", "0", "0"}, {a[1], b[1]}), 0);
    // Descriptors that are not channels at all.
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    EXPECT_NE(RunBridge({"1", self, "0", "0"}, {p[0], p[1]}), 0);
    for (int fd : {a[0], a[1], b[0], b[1], p[0], p[1]})
        ::close(fd);
}

TEST_F(Vst2BridgeTest, UnloadablePluginOpensNothing)
{
    // A plug-in path the bridge cannot load: the open answers 0, nothing crashes.
    VSTShellHost* shell = new VSTShellHost(false, false, "/nonexistent/none.so", nullptr);
    EXPECT_GT(shell->GetBridgeProcessId(), 0);
    EXPECT_EQ(shell->OpenPlugin("/nonexistent/none.so", &TestHost), 0);
    EXPECT_FALSE(shell->HasExited());
    shell->RequestDeletion();
    EXPECT_EQ(notices.died, 0);
}

// A 32-bit plug-in in the 32-bit bridge: the plug-in asks the host for the
// time every block, so the callback record crosses in its 32-bit layout and
// the tempo it carries sets the gain.
TEST_F(Vst2BridgeTest, ThirtyTwoBitBridgeCarriesCallbacksInItsOwnLayout)
{
    if (!PV_HAVE_32BIT_BRIDGE)
        GTEST_SKIP() << "this build has no 32-bit toolchain, so no 32-bit bridge";
    if (!pvtest::canExecute(BRIDGE32))
        GTEST_SKIP() << "this kernel cannot run 32-bit programs (no i386 support or emulator)";
    ::setenv("FAKEVST_TEMPO_GAIN", "1", 1);
    auto* shell = new VSTShellHost(true, false, FAKEVST32, nullptr);
    ::unsetenv("FAKEVST_TEMPO_GAIN");
    ASSERT_EQ(shell->OpenPlugin(FAKEVST32, &TempoHost), 1);
    vst2::AEffect* remote = shell->GetEffect();
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->uniqueID, vst2::FourCC('F', 'k', 'V', '1'));
    EXPECT_EQ(remote->numParams, 3);
    char name[65] = {}, vendor[65] = {};
    remote->dispatcher(remote, vst2::effGetEffectName, 0, 0, name, 0);
    remote->dispatcher(remote, vst2::effGetVendorString, 0, 0, vendor, 0);
    EXPECT_STREQ(name, "Fake Gain");
    EXPECT_STREQ(vendor, "Test Vendor");
    Resume(remote);
    const auto input = Tone(8);
    struct Case
    {
        double tempo;
        float parameter, gain;
    };
    for (const Case c : {Case{120.0, 0.5f, 1.0f}, Case{60.0, 0.5f, 0.5f}, Case{180.0, 0.25f, 0.75f}})
    {
        gTempoTime.tempo = c.tempo;
        gTempoTime.flags = vst2::kVstTempoValid;
        remote->setParameter(remote, 0, c.parameter);
        EXPECT_FLOAT_EQ(remote->getParameter(remote, 0), c.parameter);
        const auto got = RunBlocks(remote, input);
        ASSERT_EQ(got.size(), input.size());
        double worst = 0;
        for (std::size_t i = 0; i < got.size(); ++i)
            worst = std::max(worst, std::fabs(double(got[i]) - double(input[i]) * c.gain));
        EXPECT_LT(worst, 1e-6) << "tempo " << c.tempo;
    }
    remote->dispatcher(remote, vst2::effClose, 0, 0, nullptr, 0);
    EXPECT_EQ(notices.died, 0);
    delete shell;
}
