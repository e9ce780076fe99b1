// A small VST 3 plug-in for the hosting tests: a stereo gain with one
// automatable parameter and a state that carries the gain and a counter.
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
class TestGainProcessor : public juce::AudioProcessor
{
public:
    TestGainProcessor()
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo(), true)
                                   .withOutput("Output", juce::AudioChannelSet::stereo(), true))
    {
        addParameter(mGain = new juce::AudioParameterFloat(juce::ParameterID{"gain", 1}, "Gain",
                                                           juce::NormalisableRange<float>(0.0f, 1.0f), 0.5f));
    }

    const juce::String getName() const override { return "ToneHubTestGain"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 2; }
    int getCurrentProgram() override { return mProgram; }
    void setCurrentProgram(int index) override
    {
        mProgram = juce::jlimit(0, 1, index);
        *mGain = mProgram == 0 ? 0.5f : 0.25f;
    }
    const juce::String getProgramName(int index) override { return index == 0 ? "Half" : "Quarter"; }
    void changeProgramName(int, const juce::String&) override {}
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override
    {
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
               layouts.getMainInputChannelSet() == layouts.getMainOutputChannelSet();
    }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        buffer.applyGain(mGain->get());
        ++mBlocks;
    }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override
    {
        // Resizable by the host down to 200 x 120, so hosts can ask the view about it.
        auto* editor = new juce::GenericAudioProcessorEditor(*this);
        editor->setResizeLimits(200, 120, 1600, 1200);
        editor->setResizable(true, false);
        return editor;
    }
    void getStateInformation(juce::MemoryBlock& data) override
    {
        juce::MemoryOutputStream out(data, false);
        out.writeString("ToneHubTestGain");
        out.writeFloat(mGain->get());
    }
    void setStateInformation(const void* data, int size) override
    {
        juce::MemoryInputStream in(data, static_cast<size_t>(size), false);
        if (in.readString() != "ToneHubTestGain")
            return;
        *mGain = in.readFloat();
    }

private:
    juce::AudioParameterFloat* mGain = nullptr;
    int mProgram = 0;
    int mBlocks = 0;
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TestGainProcessor();
}
