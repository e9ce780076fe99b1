#include "skin/DataPaths.h"

#include "platform/folders.h"
#include "platform/paths.h"

#include <juce_core/juce_core.h>

namespace
{
// One component below folder, matched without regard to case; empty when none.
juce::String FindComponentIgnoringCase(const juce::File& folder, const juce::String& name)
{
    if (folder.getChildFile(name).exists())
        return name;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, false, "*",
                                                           juce::File::findFilesAndDirectories |
                                                               juce::File::ignoreHiddenFiles))
        if (entry.getFile().getFileName().equalsIgnoreCase(name))
            return entry.getFile().getFileName();
    return {};
}
}

std::string ResolveDataPath(const std::string& path)
{
    const std::string native = pv::ToNativePath(path);
    if (native.empty() || juce::File::isAbsolutePath(native) == false)
        return native;
    const juce::File asWritten(native);
    if (asWritten.exists())
        return native;
    juce::StringArray parts;
    parts.addTokens(juce::String(native), "/", "");
    parts.removeEmptyStrings();
    juce::File current("/");
    for (const auto& part : parts)
    {
        if (part == "." || part == "..")
        {
            current = part == ".." ? current.getParentDirectory() : current;
            continue;
        }
        const juce::String found = current.isDirectory() ? FindComponentIgnoringCase(current, part) : juce::String();
        if (found.isEmpty())
            return native;
        current = current.getChildFile(found);
    }
    return current.getFullPathName().toStdString();
}

std::string GetProgramFolder()
{
    return pv::ExecutableFolder();
}

juce::File FindProgramDataFile(const juce::String& relativePath)
{
    std::string relative = relativePath.replaceCharacter('\\', '/').toStdString();
    while (!relative.empty() && relative.front() == '/')
        relative.erase(0, 1);
    std::string folder = GetProgramFolder();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return juce::File(ResolveDataPath(folder + relative));
}
