#include "tonehub/plugins/shell/ShellHostProcesses.h"

#include "fileutil/Log.h"
#include "tonehub/effects/EffectsFactory.h"
#include "tonehub/plugins/VSTHostWrapper.h"
#include "tonehub/plugins/shell/VSTShellHost.h"

ShellHostProcesses::ShellHostProcesses() = default;

ShellHostProcesses& ShellHostProcesses::Instance()
{
    static ShellHostProcesses instance;
    return instance;
}

void ShellHostProcesses::InstallInEffectsFactory()
{
    EffectsFactory::GetInstance()->GetVSTPlugInInventory()->SetPluginHostProcesses(&Instance());
}

ShellHostProcesses::~ShellHostProcesses()
{
    ResetVST3ScanHost();
}

vst2::AEffect* ShellHostProcesses::OpenVST2(bool is32Bit, bool scanning, const char* path, GUID guid,
                                            vst2::HostCallback callback, void** host)
{
    auto* shell = new VSTShellHost(is32Bit, scanning, path, scanning ? nullptr : &guid);
    *host = shell;
    if (!shell->OpenPlugin(const_cast<char*>(path), callback))
        return nullptr;
    return shell->GetEffect();
}

void ShellHostProcesses::ReleaseVST2(void* host, bool failed)
{
    auto* shell = static_cast<VSTShellHost*>(host);
    if (!shell)
        return;
    if (failed)
        shell->SetCreationFailed(true);
    shell->RequestDeletion();
}

void ShellHostProcesses::AttachVST2Wrapper(void* host, VSTHostWrapper* wrapper)
{
    auto* shell = static_cast<VSTShellHost*>(host);
    if (!shell || !wrapper)
        return;
    shell->SetID(wrapper->ID());
    // From now on the wrapper's effClose ends the shell.
    shell->SetDeleteOnClose(true);
}

void ShellHostProcesses::ProcessVSTShellCommands(int effectId)
{
    EffectsFactory* factory = EffectsFactory::GetInstance();
    VSTHostWrapper* wrapper = factory ? factory->GetVSTPlugInInventory()->MapEffectID(effectId) : nullptr;
    if (wrapper && wrapper->IsRunningInShell())
        if (auto* shell = static_cast<VSTShellHost*>(wrapper->GetShellHost()))
            shell->ProcessStackCommands();
}
