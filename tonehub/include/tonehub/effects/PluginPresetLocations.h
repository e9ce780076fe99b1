// Where plug-ins keep their own user presets: one folder per plug-in whose
// name ends with the plug-in's GUID, preset files named after the preset's
// GUID, and an XML list of the presets' names and GUIDs (with a ".bak" copy).
#pragma once

#include "platform/wintypes.h"
#include "tonehub/effects/EffectTypes.h"

#include <juce_core/juce_core.h>

// 32 upper-case hexadecimal digits: the three fields, then the eight bytes.
juce::String GetStringFromGUID(GUID guid);
// Parsed as a JUCE Uuid (dashes and braces ignored); null text gives the zero GUID.
GUID GetGUIDFromString(const juce::String& text);
// root + separator [+ escaped name + "_"] + dashed lower-case GUID + separator;
// the root and a separator alone for the zero GUID.
juce::String GetUserPresetDirectory(juce::String root, GUID plugin, juce::String name);
// Every folder below the root whose path ends with the plug-in's dashed GUID.
juce::StringArray GetSourceFilePathsForPluginPresets(GUID plugin, juce::String root);
// The preset's ".presetv2" file in one of the plug-in's folders, else an older
// file named after the GUID in the root; empty when there is none.
juce::String GetSourceFilePathForPluginPreset(GUID preset, GUID plugin, juce::String root);
// Appends the descriptions of the list; restores a missing list from its backup.
bool LoadPresetDescriptionsFromFile(juce::Array<PresetDescription>& descriptions, juce::String path);
bool SavePresetDescriptionsToFile(const juce::Array<PresetDescription>& descriptions, juce::String path);
