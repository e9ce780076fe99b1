#include "tonehub/plugins/shell/VST3ShellHostWrapper.h"

#include "protocol/Vst3ShellProtocol.h"
#include "tonehub/plugins/shell/VST3ShellHost.h"

#include "platform/win32/juce_bridge.h"
#include "tonehub/mixer/CPCMMixer.h"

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

bool VST3ShellHostWrapper::LetShellProcessData(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    mHost->ProcessData(buffer, midi);
    return true;
}

juce::AudioPluginInstance* VST3ShellHostWrapper::MakeInstance(VST3ShellHost* host)
{
    return new RemoteInstance(host);
}

VST3ShellHostWrapper::VST3ShellHostWrapper(VST3ShellHost* host, GUID uid)
    : VST3HostWrapper(MakeInstance(host)), mHost(host), mUid(uid)
{
    mHost->SetEffect(ID(), static_cast<CAudioEffect*>(this));
    mHost->QuerySubTrackChannelInfo();
    addActionListener(this);
    mHost->SetEditorListener([this](int code, int w, int h) {
        if (code == 42)
            OnPluginSizeChanged(w, h);
        else
            OnPluginLostFocus();
    });
}

VST3ShellHostWrapper::~VST3ShellHostWrapper()
{
    mHost->SetEditorListener(nullptr);
    removeAllActionListeners();
}

void VST3ShellHostWrapper::ForceID(int id, bool updateCounter)
{
    VST3HostWrapper::ForceID(id, updateCounter);
    mHost->SetEffect(ID(), static_cast<CAudioEffect*>(this));
}

bool VST3ShellHostWrapper::IsShellProcessRunning() const
{
    return mHost->IsShellProcessRunning();
}

// --- editor in the host program -------------------------------------------------------------------

bool VST3ShellHostWrapper::HasGUI()
{
    if (!mHasGuiKnown)
    {
        mHasGui = mHost->HasGUI();
        mHasGuiKnown = true;
    }
    return mHasGui;
}

HWND VST3ShellHostWrapper::ShowGUI(HWND parent, unsigned nonChildWindow, void*)
{
    PluginWindow* window = PlaceWindowIn(parent);
    MarkWindowInitialized();
    if (nonChildWindow != 0)
        SetContainerVisible(false);
    juce::Component* parentComponent = parent ? pv::win32::ComponentOfWindow(parent) : nullptr;
    const auto parentNative =
        reinterpret_cast<std::uint64_t>(parentComponent ? parentComponent->getWindowHandle() : nullptr);
    const auto windowNative = reinterpret_cast<std::uint64_t>(NativeWindowOf(window));
    std::uint64_t container = 0, editor = 0;
    const bool shown = mHost->ShowGUI(parentNative, windowNative, nonChildWindow != 0 ? 1 : 0, container, editor);
    mPluginGuiWindow = shown ? ContainerHandle(parent) : nullptr;
    if (mPluginGuiWindow == nullptr)
    {
        mActive = false;
        if (CPCMMixer* mixer = GetCurrentMixer())
            mixer->SendNotification(52, static_cast<CAudioEffect*>(this));
    }
    mNonChildWindow = nonChildWindow != 0;
    return mPluginGuiWindow;
}

juce::AudioProcessorEditor* VST3ShellHostWrapper::CreateEditor()
{
    mHost->CreateEditor();
    return nullptr;
}

void VST3ShellHostWrapper::DeleteAudioProcessorEditor()
{
    if (mHost->IsShellProcessRunning())
        mHost->DeleteAudioProcessorEditor();
}

std::uint64_t VST3ShellHostWrapper::GetPluginContainerHWND() const { return mHost->GetPluginContainerWindow(); }
std::uint64_t VST3ShellHostWrapper::GetPluginHWND() const { return mHost->GetPluginWindow(); }
void VST3ShellHostWrapper::ResizeEditor(int w, int h) { mHost->SetEditorSize(w, h); }
void VST3ShellHostWrapper::SendSizeNotification(const juce::Rectangle<int>& b) { mHost->SendSizeNotification(b); }
void VST3ShellHostWrapper::SetHostScaleFactor(float scale) { mHost->SetHostScaleFactor(scale); }
void VST3ShellHostWrapper::SetEditorScaleFactor(float scale) { mHost->SetEditorScaleFactor(scale); }
bool VST3ShellHostWrapper::BringToFront(bool withFocus) { return mHost->BringToFront(withFocus); }
void VST3ShellHostWrapper::TakeFocus() { mHost->TakeFocus(); }
void VST3ShellHostWrapper::SetVisible(bool visible) { mHost->SetVisible(visible); }
void VST3ShellHostWrapper::HideEffectGUI() { mHost->HideEffectGUI(); }
void VST3ShellHostWrapper::UnhideEffectGUI() { mHost->UnhideEffectGUI(); }
void VST3ShellHostWrapper::DisablePluginDialog() { mHost->DisablePluginDialog(); }
void VST3ShellHostWrapper::EnablePluginDialog() { mHost->EnablePluginDialog(); }
void VST3ShellHostWrapper::OnEffectDialogClosing() { mHost->OnEffectDialogClosing(); }
void VST3ShellHostWrapper::OnParentDialogMoved(int x, int y) { mHost->OnParentDialogMoved(x, y); }
void VST3ShellHostWrapper::UpdatePluginWindowZOrder(bool first, bool, HWND) { mHost->UpdatePluginWindowZOrder(first, false, 0); }
juce::Rectangle<int> VST3ShellHostWrapper::GetContainerWdoBounds() { return mHost->GetContainerWdoBounds(); }
juce::Rectangle<int> VST3ShellHostWrapper::GetEditorWdoBounds() { return mHost->GetEditorWdoBounds(); }
int VST3ShellHostWrapper::GetEditorWdoX() { return mHost->GetEditorWdoX(); }
int VST3ShellHostWrapper::GetEditorWdoY() { return mHost->GetEditorWdoY(); }
int VST3ShellHostWrapper::GetEditorWdoWidth() { return mHost->GetEditorWdoWidth(); }
int VST3ShellHostWrapper::GetEditorWdoHeight() { return mHost->GetEditorWdoHeight(); }

void VST3ShellHostWrapper::SetEditorWdoTopLeftPosition(int x, int y, bool resetShellPosition)
{
    if (GetPluginWindow() != nullptr)
    {
        SetEditorPosition(x, y);
        if (mNonChildWindow)
            mHost->UpdatePosition();
        else if (resetShellPosition)
            mHost->SetTopLeftPosition(0, 0);
    }
    else
        mHost->SetTopLeftPosition(x, y);
}

void VST3ShellHostWrapper::OnPluginSizeChanged(int w, int h)
{
    {
        std::lock_guard<std::mutex> g(mSizeLock);
        mPendingWidth = w;
        mPendingHeight = h;
    }
    sendActionMessage("PluginSizeChanged");
}

void VST3ShellHostWrapper::OnPluginLostFocus()
{
    sendActionMessage("PluginLostFocus");
}

void VST3ShellHostWrapper::actionListenerCallback(const juce::String& message)
{
    if (message != "PluginSizeChanged")
        return;
    std::int32_t size[2];
    {
        std::lock_guard<std::mutex> g(mSizeLock);
        size[0] = mPendingWidth;
        size[1] = mPendingHeight;
    }
    Observable::SendNotification(60, size);
}
