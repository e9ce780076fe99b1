// A multi-output VST 3 instrument in the engine: its output busses become
// sub-tracks of the mixer (capped by the mixer's setting), a bus without a
// track is heard in the instrument's own block, and a side chain named by a
// loaded project is linked once the project has loaded (notification 56).
#include "PluginTestSupport.h"

#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/CPCMTrack.h"
#include "tonehub/mixer/InterlacedAudioBuffer.h"
#include "tonehub/plugins/VST3HostWrapper.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdlib>

namespace
{
// An instrument whose output bus b plays the constant 0.1 * (b + 1); a side-chain input when asked.
class BusInstrument : public juce::AudioPluginInstance
{
public:
    BusInstrument(int outputBusses, bool instrument, bool sideChain)
        : juce::AudioPluginInstance(Layout(outputBusses, sideChain)), mInstrument(instrument)
    {
    }
    static BusesProperties Layout(int outputs, bool sideChain)
    {
        BusesProperties p;
        if (sideChain)
        {
            p.addBus(true, "Input", juce::AudioChannelSet::stereo());
            p.addBus(true, "Side", juce::AudioChannelSet::stereo());
        }
        for (int b = 0; b < outputs; ++b)
            p.addBus(false, "Out " + juce::String(b + 1),
                     b == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        return p;
    }
    void fillInPluginDescription(juce::PluginDescription& d) const override
    {
        d.name = "BusInstrument";
        d.isInstrument = mInstrument;
        d.deprecatedUid = 0x42555331;
        d.pluginFormatName = "VST3";
    }
    const juce::String getName() const override { return "BusInstrument"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        for (int b = 0; b < getBusCount(false); ++b)
            for (int c = 0; c < getChannelCountOfBus(false, b); ++c)
            {
                const int channel = getChannelIndexInProcessBlockBuffer(false, b, c);
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample(channel, i, 0.1f * float(b + 1));
            }
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return mInstrument; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    bool mInstrument;
};

class Vst3OutputBussesTest : public plugintest::PluginTest
{
protected:
    void SetUp() override
    {
        plugintest::PluginTest::SetUp();
        ::setenv("PALAVEEN_AUDIO", "null", 1);
        mixer = std::make_unique<CPCMMixer>(nullptr, true);
    }
    void TearDown() override
    {
        wrapper.reset();
        mixer.reset();
        plugintest::PluginTest::TearDown();
    }
    VST3HostWrapper* Make(int busses, bool instrument, bool sideChain = false)
    {
        wrapper = std::make_unique<VST3HostWrapper>(new BusInstrument(busses, instrument, sideChain));
        return wrapper.get();
    }
    // One block of F frames of silence through the wrapper; the frames it leaves.
    std::vector<float> Run(int frames)
    {
        InterlacedAudioBuffer block;
        block.AddSilence(frames);
        wrapper->ProcessV2(&block);
        std::vector<float> out(static_cast<size_t>(block.GetNumSamples()) * 2);
        block.ReadSamples(out.data(), block.GetNumSamples());
        return out;
    }
    std::unique_ptr<CPCMMixer> mixer;
    std::unique_ptr<VST3HostWrapper> wrapper;
};
} // namespace

TEST_F(Vst3OutputBussesTest, SubTracksByBusCountKindAndMixerCap)
{
    struct Case
    {
        int busses;
        bool instrument;
        int cap; // MaxOutputsForPlugins, -1: none
        int subTracks;
    };
    const Case cases[] = {
        {4, true, -1, 4}, {4, true, 2, 2}, {4, true, 1, 0}, {1, true, -1, 0}, {4, false, -1, 0}, {16, true, 8, 8},
    };
    for (const Case& c : cases)
    {
        mixer->SetMaxOutputsForPlugins(c.cap);
        VST3HostWrapper* w = Make(c.busses, c.instrument);
        SCOPED_TRACE(testing::Message() << c.busses << " busses, instrument " << c.instrument << ", cap " << c.cap);
        EXPECT_EQ(w->GetNumSubTracks(), c.subTracks);
        EXPECT_EQ(w->GetNumOutputBussesAvailable(), c.subTracks);
        if (c.subTracks > 0)
        {
            EXPECT_FALSE(w->GetDisabledOutput(c.subTracks - 1));
            EXPECT_TRUE(w->GetDisabledOutput(c.subTracks));
            EXPECT_TRUE(w->GetDisabledOutput(255));
            for (int b = 0; b < c.subTracks; ++b)
                EXPECT_NE(w->GetSubTrack(b), nullptr) << b;
        }
        wrapper.reset();
    }
}

TEST_F(Vst3OutputBussesTest, BusWithoutTrackIsHeardInTheInstrumentsBlock)
{
    VST3HostWrapper* w = Make(4, true);
    ASSERT_EQ(w->GetNumSubTracks(), 4);
    char name[64] = {};
    bool stereo = false, inUse = false;
    ASSERT_TRUE(w->QueryOutputBus(1, name, stereo, inUse));
    EXPECT_STREQ(name, "Out 2");
    EXPECT_FALSE(stereo) << "bus 2 is mono";
    EXPECT_TRUE(inUse);
    EXPECT_FALSE(w->QueryOutputBus(4, name, stereo, inUse)) << "beyond the sub-tracks";

    // Every bus on its track: the instrument's own block carries nothing.
    EXPECT_TRUE(Run(256).empty());

    // Bus 3 (0.3) loses its track: the block carries F frames of bus 3 alone.
    ASSERT_TRUE(w->DeleteOutputBus(2, true));
    EXPECT_EQ(w->GetSubTrack(2), nullptr);
    EXPECT_TRUE(w->GetDisabledOutput(2));
    EXPECT_FALSE(w->DeleteOutputBus(2, true)) << "already empty";
    const std::vector<float> out = Run(256);
    ASSERT_EQ(out.size(), 512u);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_NEAR(out[i], 0.3f, 1e-6) << i;
    ASSERT_TRUE(w->QueryOutputBus(2, name, stereo, inUse));
    EXPECT_FALSE(inUse);

    // Given a track again: the block is empty again.
    EXPECT_NE(w->AddOutputBus(2), nullptr);
    EXPECT_EQ(w->AddOutputBus(2), nullptr) << "the slot is taken";
    EXPECT_FALSE(w->GetDisabledOutput(2));
    EXPECT_TRUE(Run(256).empty());
}

TEST_F(Vst3OutputBussesTest, SideChainOfALoadedProjectIsLinkedAfterTheLoad)
{
    VST3HostWrapper* w = Make(1, false, true);
    ASSERT_TRUE(w->AcceptsSideChainAudio());
    CPCMTrack* own = mixer->AddTrack();
    CPCMTrack* source = mixer->AddTrack();
    ASSERT_TRUE(own && source);
    w->SetPCMTrack(own);

    // Nothing stored: the notification links nothing.
    mixer->SendNotification(56, nullptr);
    EXPECT_EQ(w->GetSideChainTrack(), nullptr);

    // A track that does not exist: nothing.
    w->SetSideChainToReattach(source->GetTrackID() + 1000, kReaderDry);
    mixer->SendNotification(56, nullptr);
    EXPECT_EQ(w->GetSideChainTrack(), nullptr);

    w->SetSideChainToReattach(source->GetTrackID(), kReaderPostFader);
    mixer->SendNotification(56, nullptr);
    EXPECT_EQ(w->GetSideChainTrack(), source);
    EXPECT_EQ(w->GetSideChainType(), kReaderPostFader);
    EXPECT_TRUE(w->ReleaseSideChain());
}
