// What a file dropped on the project is, told by its content as well as its
// name: a file whose bytes say otherwise than its extension is refused.
#pragma once

#include <string>

enum class TDropFileKind
{
    Unknown,
    Audio,
    MIDI,
    StillImage,
    Video,
    Project,
    LinuxPlugin,   // an ELF shared object or a VST 3 bundle
    WindowsPlugin, // a PE module: never loaded here
    Mismatch,      // the extension names a kind the content is not
};

TDropFileKind ClassifyDroppedFile(const std::string& path);
