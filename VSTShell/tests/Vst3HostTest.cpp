// The VST 3 host program with our test plug-in: the same output as the
// plug-in in our own process, settings blobs, and a host program killed
// in the middle of play.
#include "TestEnv.h"
#include "ShellChannel.h"
#include "Vst3ShellProtocol.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/plugins/shell/VST3ShellHost.h"
#include "utilities/Observer.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <csignal>
#include <cmath>
#include <memory>

namespace
{
constexpr int kBlock = 128;

class DeathNotices : public Observer
{
public:
    void Notify(int message, void* data, Observable*) override
    {
        ++count;
        lastId = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    }
    void NotificationsWanted(Observable* from) override { from->RegisterObservations(this, 61, -1); }
    int count = 0, lastId = 0;
};

juce::PluginDescription TestGain()
{
    juce::OwnedArray<juce::PluginDescription> found;
    juce::VST3PluginFormat format;
    format.findAllTypesForFile(found, TESTGAIN_VST3);
    return found.isEmpty() ? juce::PluginDescription() : *found[0];
}

void FillTone(juce::AudioBuffer<float>& b, int block)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample(c, i, 0.3f * std::sin(0.05f * float(block * kBlock + i) + float(c)));
}

class Vst3HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ::setenv("PALAVEEN_AUDIO", "null", 1);
        mixer = std::make_unique<CPCMMixer>(nullptr, true);
        mixer->AddObserver(&notices);
        description = TestGain();
        ASSERT_TRUE(description.fileOrIdentifier.isNotEmpty()) << "test plug-in not found";
    }
    void TearDown() override
    {
        mixer->RemoveObserver(&notices);
        mixer.reset();
    }
    std::unique_ptr<VST3ShellHost> OpenHost()
    {
        auto host = std::make_unique<VST3ShellHost>(false, GUID{}, description.fileOrIdentifier, nullptr, 0.0);
        EXPECT_TRUE(host->Launched());
        EXPECT_TRUE(host->OpenPlugin(description));
        host->ResetPlugin(48000, kBlock);
        return host;
    }
    pvtest::IsolatedHome home;
    DeathNotices notices;
    std::unique_ptr<CPCMMixer> mixer;
    juce::PluginDescription description;
};
} // namespace

TEST_F(Vst3HostTest, OutputEqualsInProcess)
{
    juce::AudioPluginFormatManager manager;
    manager.addFormat(new juce::VST3PluginFormat());
    juce::String error;
    auto local = manager.createPluginInstance(description, 48000, kBlock, error);
    ASSERT_NE(local, nullptr) << error;
    local->enableAllBuses();
    local->prepareToPlay(48000, kBlock);
    auto host = OpenHost();
    EXPECT_EQ(host->GetDescription().name, description.name);
    ASSERT_EQ(host->GetNumAutoParameters(), local->getParameters().size());
    EXPECT_EQ(host->GetAutoParameterName(0), local->getParameters()[0]->getName(1024));
    EXPECT_EQ(host->GetAutoParameterName(0).isEmpty(), false);
    local->getParameters()[0]->setValue(0.3f);
    host->SetAutoParameter(0, 0.3f);
    EXPECT_FLOAT_EQ(host->GetAutoParameterValue(0), local->getParameters()[0]->getValue());
    EXPECT_EQ(host->GetTotalNumOutputChannels(), local->getTotalNumOutputChannels());

    const int channels = std::max(local->getTotalNumInputChannels(), local->getTotalNumOutputChannels());
    double peak = 0, worst = 0;
    for (int block = 0; block < 30; ++block)
    {
        juce::AudioBuffer<float> a(channels, kBlock), b(channels, kBlock);
        FillTone(a, block);
        FillTone(b, block);
        juce::MidiBuffer ma, mb;
        local->processBlock(a, ma);
        ASSERT_TRUE(host->ProcessData(b, mb));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < kBlock; ++i)
            {
                peak = std::max(peak, double(std::fabs(a.getSample(c, i))));
                worst = std::max(worst, double(std::fabs(a.getSample(c, i) - b.getSample(c, i))));
            }
    }
    EXPECT_GT(peak, 0.01);
    EXPECT_EQ(worst, 0.0);
    EXPECT_EQ(notices.count, 0);
    host.reset();
    EXPECT_EQ(notices.count, 0) << "a normal close is no crash";
}

TEST_F(Vst3HostTest, SettingsRoundTripAndBadDataSize)
{
    auto host = OpenHost();
    host->SetAutoParameter(0, 0.7f);
    int size = 0;
    const void* blob = host->RetrieveCurrentSettings(size);
    ASSERT_NE(blob, nullptr);
    vst3shell::SettingsBlob parsed;
    ASSERT_TRUE(vst3shell::ParseSettingsBlob(blob, std::size_t(size), parsed));
    EXPECT_EQ(std::size_t(size), parsed.data.size() + 24);
    const std::vector<char> saved(static_cast<const char*>(blob), static_cast<const char*>(blob) + size);

    host->SetAutoParameter(0, 0.1f);
    EXPECT_NEAR(host->GetAutoParameterValue(0), 0.1f, 1e-6);
    EXPECT_TRUE(host->RestoreSettings(saved.data(), std::int64_t(saved.size())));
    EXPECT_NEAR(host->GetAutoParameterValue(0), 0.7f, 1e-6);

    // A data size that runs past the blob is answered with the failure code.
    auto bad = saved;
    const std::int32_t huge = std::int32_t(saved.size()) + 100;
    std::memcpy(bad.data() + 16, &huge, 4);
    EXPECT_FALSE(host->RestoreSettings(bad.data(), std::int64_t(bad.size())));
    EXPECT_FALSE(host->RestoreSettings(saved.data(), 0));
    EXPECT_NEAR(host->GetAutoParameterValue(0), 0.7f, 1e-6);
    EXPECT_TRUE(host->IsShellProcessRunning());
}

TEST_F(Vst3HostTest, KilledMidPlayGivesOneNoticeAndKeepsState)
{
    auto host = OpenHost();
    host->SetEffect(777, nullptr);
    host->SetAutoParameter(0, 0.25f);
    int size = 0;
    const void* blob = host->RetrieveCurrentSettings(size);
    ASSERT_NE(blob, nullptr);
    const std::vector<char> saved(static_cast<const char*>(blob), static_cast<const char*>(blob) + size);
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        FillTone(buffer, block);
        ASSERT_TRUE(host->ProcessData(buffer, midi));
    }
    ::kill(host->GetProcessId(), SIGKILL);
    for (int block = 0; block < 10; ++block)
    {
        FillTone(buffer, block);
        const float before = buffer.getSample(1, 5);
        EXPECT_FALSE(host->ProcessData(buffer, midi));
        EXPECT_EQ(buffer.getSample(1, 5), before) << "the block passes through untouched";
    }
    EXPECT_TRUE(host->CrashReported());
    EXPECT_EQ(notices.count, 1);
    EXPECT_EQ(notices.lastId, 777);
    // Neutral answers; the last state stays for the project.
    EXPECT_EQ(host->GetNumAutoParameters(), 0);
    EXPECT_EQ(host->GetAutoParameterName(0), juce::String());
    int keptSize = 0;
    const void* kept = host->RetrieveCurrentSettings(keptSize);
    ASSERT_EQ(keptSize, size);
    EXPECT_EQ(std::memcmp(kept, saved.data(), saved.size()), 0);
    host.reset();
    EXPECT_EQ(notices.count, 1) << "one notice only";
}

TEST_F(Vst3HostTest, ScanListsTheTestPlugin)
{
    VST3ShellHost scanner(true, GUID{}, juce::String(), nullptr, 0.0);
    juce::OwnedArray<juce::PluginDescription> found;
    ASSERT_TRUE(scanner.ScanPlugin(found, TESTGAIN_VST3));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0]->name, description.name);
    EXPECT_EQ(found[0]->uniqueId, description.uniqueId);
    juce::OwnedArray<juce::PluginDescription> none;
    EXPECT_FALSE(scanner.ScanPlugin(none, "/nonexistent/x.vst3"));
    EXPECT_TRUE(scanner.IsShellProcessRunning());
}

#include "tonehub/plugins/shell/ShellHostProcesses.h"
#include "tonehub/plugins/shell/VST3ShellHostWrapper.h"

#include <sys/wait.h>
#include <unistd.h>

TEST_F(Vst3HostTest, WrapperOverTheHostProgramKeepsStateWhenItDies)
{
    GUID guid{};
    guid.Data1 = static_cast<DWORD>(description.deprecatedUid);
    CAudioEffectV3* effect = ShellHostProcesses::Instance().CreateVST3(guid, description, 48000);
    ASSERT_NE(effect, nullptr);
    auto* wrapper = dynamic_cast<VST3ShellHostWrapper*>(effect);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetNumAutoParameters(), 3);
    wrapper->SetAutoParameter(0, 0.4f);
    EXPECT_NEAR(wrapper->GetAutoParameterValue(0), 0.4f, 1e-6);
    int size = 0;
    void* blob = wrapper->RetrieveCurrentSettings(size);
    ASSERT_NE(blob, nullptr);
    const std::vector<char> saved(static_cast<char*>(blob), static_cast<char*>(blob) + size);

    // The wrapper's own processing hands each block to the host program; after it died the block passes dry.
    const auto processThroughWrapper = [&](float expectedGain) {
        std::vector<float> in(2 * kBlock), out(2 * kBlock);
        for (int block = 0; block < 3; ++block)
        {
            for (int i = 0; i < kBlock; ++i)
                in[2 * i] = in[2 * i + 1] = 0.3f * std::sin(0.05f * float(block * kBlock + i));
            InterlacedAudioBuffer interlaced;
            interlaced.AddSamples(in.data(), kBlock);
            effect->ProcessV2(&interlaced);
            ASSERT_EQ(interlaced.GetNumSamples(), kBlock);
            interlaced.ReadSamples(out.data(), kBlock);
        }
        for (int i = 0; i < 2 * kBlock; ++i)
            ASSERT_NEAR(out[i], in[i] * expectedGain, 1e-6) << "sample " << i;
    };
    processThroughWrapper(0.4f);
    ::kill(wrapper->GetShellHost()->GetProcessId(), SIGKILL);
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    FillTone(buffer, 0);
    EXPECT_FALSE(wrapper->GetShellHost()->ProcessData(buffer, midi));
    EXPECT_EQ(notices.count, 1);
    EXPECT_EQ(notices.lastId, wrapper->ID());
    int keptSize = 0;
    void* kept = wrapper->RetrieveCurrentSettings(keptSize);
    ASSERT_EQ(keptSize, size) << "the project keeps the plug-in's last state";
    EXPECT_EQ(std::memcmp(kept, saved.data(), saved.size()), 0);
    processThroughWrapper(1.0f);
    EXPECT_EQ(notices.count, 1);
    delete effect;
    EXPECT_EQ(notices.count, 1);
}

TEST_F(Vst3HostTest, HostProgramEndsWhenTheEngineEnds)
{
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t engine = ::fork();
    if (engine == 0)
    {
        ::close(report[0]);
        auto* host = new VST3ShellHost(false, GUID{}, juce::String(), nullptr, 0.0);
        const pid_t child = host->GetProcessId();
        (void)!::write(report[1], &child, sizeof(child));
        ::pause();
        ::_exit(0);
    }
    ::close(report[1]);
    pid_t child = 0;
    ASSERT_EQ(::read(report[0], &child, sizeof(child)), long(sizeof(child)));
    ::close(report[0]);
    ASSERT_GT(child, 0);
    ::kill(engine, SIGKILL);
    ::waitpid(engine, nullptr, 0);
    bool ended = false;
    for (int i = 0; i < 30 && !ended; ++i)
    {
        ::usleep(100000);
        ended = !shellipc::IsProcessAlive(child);
    }
    EXPECT_TRUE(ended) << "the host program outlived its engine";
}
