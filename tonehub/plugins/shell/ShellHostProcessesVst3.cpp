// The VST 3 side of the host processes: scans in a kept scanning host,
// plug-ins in a host program of their own.
#include "fileutil/Log.h"
#include "tonehub/plugins/shell/ShellHostProcesses.h"
#include "tonehub/plugins/shell/VST3ShellHost.h"
#include "tonehub/plugins/shell/VST3ShellHostWrapper.h"

bool ShellHostProcesses::ScanVST3(const juce::String& path, void* descriptionsOut)
{
    auto* found = static_cast<juce::OwnedArray<juce::PluginDescription>*>(descriptionsOut);
    std::lock_guard<std::mutex> g(mScanLock);
    if (!mScanHost)
        mScanHost = new VST3ShellHost(true, GUID{}, juce::String(), nullptr, 0.0);
    return found && mScanHost->ScanPlugin(*found, path);
}

void ShellHostProcesses::ResetVST3ScanHost()
{
    std::lock_guard<std::mutex> g(mScanLock);
    VST3ShellHost::RequestDeletion(mScanHost);
    mScanHost = nullptr;
}

CAudioEffectV3* ShellHostProcesses::CreateVST3(GUID guid, const juce::PluginDescription& description, double sampleRate)
{
    auto* host = new VST3ShellHost(false, guid, description.fileOrIdentifier, nullptr, 0.0);
    juce::PluginDescription d = description;
    d.pluginFormatName = "VST3";
    if (!host->Launched() || !host->OpenPlugin(d))
    {
        LogFmtA("Could not open %s in the VST3 host program.", description.fileOrIdentifier.toRawUTF8());
        VST3ShellHost::RequestDeletion(host);
        return nullptr;
    }
    host->ResetPlugin(sampleRate, 256);
    try
    {
        return new VST3ShellHostWrapper(host, guid);
    }
    catch (...)
    {
        Log("VST3 Unknown Exception caught creating the host program's wrapper.");
    }
    return nullptr;
}
