// The plug-in inventory's road to the host processes: VST 2 plug-ins in the
// bridge program, VST 3 plug-ins in the VST 3 host program.
#pragma once

#include "tonehub/plugins/CVstPlugInInventory.h"

#include <memory>
#include <mutex>

class VST3ShellHost;

class ShellHostProcesses : public PluginHostProcesses
{
public:
    ShellHostProcesses();
    ~ShellHostProcesses();
    // The process-wide one the effects factory gives its inventory.
    static ShellHostProcesses& Instance();
    // Gives the process-wide one to the effects factory's inventory (program start-up).
    static void InstallInEffectsFactory();

    vst2::AEffect* OpenVST2(bool is32Bit, bool scanning, const char* path, GUID guid, vst2::HostCallback callback,
                            void** host) override;
    void ReleaseVST2(void* host, bool failed) override;
    void AttachVST2Wrapper(void* host, VSTHostWrapper* wrapper) override;
    bool ScanVST3(const juce::String& path, void* descriptionsOut) override;
    CAudioEffectV3* CreateVST3(GUID guid, const juce::PluginDescription& description, double sampleRate) override;
    void ResetVST3ScanHost() override;

    // Runs a bridge's queued host-callback commands for the effect (application thread).
    static void ProcessVSTShellCommands(int effectId);

private:
    std::mutex mScanLock;
    VST3ShellHost* mScanHost = nullptr;
};
