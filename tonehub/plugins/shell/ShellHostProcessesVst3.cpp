#include "tonehub/plugins/shell/ShellHostProcesses.h"
bool ShellHostProcesses::ScanVST3(const juce::String&, void*) { return false; }
CAudioEffectV3* ShellHostProcesses::CreateVST3(GUID, const juce::PluginDescription&, double) { return nullptr; }
void ShellHostProcesses::ResetVST3ScanHost() {}
