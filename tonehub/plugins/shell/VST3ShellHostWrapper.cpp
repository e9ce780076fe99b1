#include "tonehub/plugins/shell/VST3ShellHostWrapper.h"

#include "protocol/Vst3ShellProtocol.h"
#include "tonehub/plugins/shell/VST3ShellHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// A parameter of the plug-in in the host program.
class RemoteParameter : public juce::AudioPluginInstance::HostedParameter
{
public:
    RemoteParameter(VST3ShellHost& host, int index) : mHost(host), mIndex(index) {}
    juce::String getParameterID() const override { return juce::String(mIndex); }
    float getValue() const override { return mHost.GetAutoParameterValue(mIndex); }
    void setValue(float v) override { mHost.SetAutoParameter(mIndex, v); }
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName(int maximumLength) const override
    {
        return mHost.GetAutoParameterName(mIndex).substring(0, maximumLength);
    }
    juce::String getLabel() const override { return {}; }
    float getValueForText(const juce::String& text) const override { return text.getFloatValue(); }

private:
    VST3ShellHost& mHost;
    int mIndex;
};

// The plug-in instance the in-process wrapper drives; owns the host.
class RemoteInstance : public juce::AudioPluginInstance
{
public:
    explicit RemoteInstance(VST3ShellHost* host) : juce::AudioPluginInstance(BusesOf(*host)), mHost(host)
    {
        const int n = host->GetNumAutoParameters();
        for (int i = 0; i < n; ++i)
            addHostedParameter(std::make_unique<RemoteParameter>(*host, i));
        mPrograms = host->GetFactoryPresetsList();
    }
    ~RemoteInstance() override { VST3ShellHost::RequestDeletion(mHost); }

    VST3ShellHost* Host() const { return mHost; }

    static BusesProperties BusesOf(VST3ShellHost& host)
    {
        BusesProperties buses;
        const int ins = host.GetNumInputBuses(), outs = host.GetNumOutputBuses();
        for (int i = 0; i < ins; ++i)
            buses.addBus(true, "Input " + juce::String(i + 1),
                         juce::AudioChannelSet::canonicalChannelSet(std::max(1, host.GetChannelCountOfBus(true, i))));
        for (int i = 0; i < outs; ++i)
            buses.addBus(false, "Output " + juce::String(i + 1),
                         juce::AudioChannelSet::canonicalChannelSet(std::max(1, host.GetChannelCountOfBus(false, i))));
        return buses;
    }

    void fillInPluginDescription(juce::PluginDescription& d) const override { d = mHost->GetDescription(); }
    const juce::String getName() const override { return mHost->GetDescription().name; }
    void prepareToPlay(double rate, int block) override
    {
        mHost->ResetPlugin(rate, block);
        setLatencySamples(mHost->GetLatencySamples());
    }
    void releaseResources() override {}
    void reset() override { mHost->ResetVST3(); }
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        // A failed exchange leaves the block as it came: the track plays on dry.
        mHost->ProcessData(buffer, midi);
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return mHost->GetDescription().isInstrument; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return mPrograms.size(); }
    int getCurrentProgram() override { return mProgram; }
    void setCurrentProgram(int index) override
    {
        if (mHost->LoadFactoryPreset(index))
            mProgram = index;
    }
    const juce::String getProgramName(int index) override { return mPrograms[index]; }
    void changeProgramName(int, const juce::String&) override {}
    void updateTrackProperties(const TrackProperties& t) override
    {
        mHost->SetTrackProperties(t.name, t.colour.getARGB());
    }

    void getStateInformation(juce::MemoryBlock& out) override { Fetch(out, false); }
    void getCurrentProgramStateInformation(juce::MemoryBlock& out) override { Fetch(out, true); }
    void setStateInformation(const void* data, int size) override { Send(data, size, false); }
    void setCurrentProgramStateInformation(const void* data, int size) override { Send(data, size, true); }

private:
    void Fetch(juce::MemoryBlock& out, bool programData)
    {
        out.reset();
        int size = 0;
        const void* blob = mHost->RetrieveCurrentSettings(size);
        vst3shell::SettingsBlob parsed;
        if (blob && vst3shell::ParseSettingsBlob(blob, std::size_t(size), parsed) &&
            parsed.isProgramData == programData && !parsed.data.empty())
            out.append(parsed.data.data(), parsed.data.size());
    }
    void Send(const void* data, int size, bool programData)
    {
        if (!data || size < 0)
            return;
        vst3shell::SettingsBlob blob;
        blob.isProgramData = programData;
        blob.programIndex = programData ? mProgram : -1;
        blob.data.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
        const auto bytes = vst3shell::BuildSettingsBlob(blob);
        mHost->RestoreSettings(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    }

    VST3ShellHost* mHost;
    juce::StringArray mPrograms;
    int mProgram = 0;
};
} // namespace

juce::AudioPluginInstance* VST3ShellHostWrapper::MakeInstance(VST3ShellHost* host)
{
    return new RemoteInstance(host);
}

VST3ShellHostWrapper::VST3ShellHostWrapper(VST3ShellHost* host, GUID uid)
    : VST3HostWrapper(MakeInstance(host)), mHost(host), mUid(uid)
{
    mHost->SetEffect(ID(), static_cast<CAudioEffect*>(this));
    mHost->QuerySubTrackChannelInfo();
}

VST3ShellHostWrapper::~VST3ShellHostWrapper() = default;

void VST3ShellHostWrapper::ForceID(int id, bool updateCounter)
{
    VST3HostWrapper::ForceID(id, updateCounter);
    mHost->SetEffect(ID(), static_cast<CAudioEffect*>(this));
}

bool VST3ShellHostWrapper::IsShellProcessRunning() const
{
    return mHost->IsShellProcessRunning();
}
