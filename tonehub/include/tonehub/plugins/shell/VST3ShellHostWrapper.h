// The effect the engine sees for a VST 3 plug-in running in the host
// program: the in-process wrapper's pipeline over a plug-in instance whose
// calls all go to a VST3ShellHost.
#pragma once

#include "tonehub/plugins/VST3HostWrapper.h"

class VST3ShellHost;

class VST3ShellHostWrapper : public VST3HostWrapper
{
public:
    // Takes the host over (released with VST3ShellHost::RequestDeletion).
    VST3ShellHostWrapper(VST3ShellHost* host, GUID uid);
    ~VST3ShellHostWrapper() override;

    GUID GetEffectGUID() override { return mUid; }
    bool HasGUI() override { return false; }
    HWND ShowGUI(HWND) override { return nullptr; }
    void ForceID(int id, bool updateCounter) override;
    VST3ShellHost* GetShellHost() const { return mHost; }
    bool IsShellProcessRunning() const;

    // Builds the instance the base class runs: every call goes to the host.
    static juce::AudioPluginInstance* MakeInstance(VST3ShellHost* host);

private:
    VST3ShellHost* mHost;
    GUID mUid;
};
