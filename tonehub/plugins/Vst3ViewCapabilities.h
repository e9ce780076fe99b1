// What a VST 3 plug-in's editor view can do: content scaling, resizing by the
// host and its minimum size. Asked of a view made only for the question.
#pragma once

namespace juce
{
class AudioPluginInstance;
class String;
} // namespace juce

namespace pluginhost
{
struct ViewCapabilities
{
    bool scalable = false;
    bool resizable = false;
    int minWidth = 0;
    int minHeight = 0;
};

// False when the plug-in has no VST 3 component, no edit controller or no view.
bool QueryVst3ViewCapabilities(juce::AudioPluginInstance& instance, const juce::String& bundlePath,
                               ViewCapabilities& out);
} // namespace pluginhost
