#include "tonehub/effects/PluginPresetLocations.h"

#include "PresetFileHelpers.h"
#include "tonehub/effects/InstPresetManager.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
juce::String WithoutSeparator(juce::String path)
{
    while (path.length() > 1 && (path.endsWithChar('/') || path.endsWithChar('\\')))
        path = path.dropLastCharacters(1);
    return path;
}

// Everything below the folder, depth first, each level in name order.
void Collect(const juce::File& folder, bool folders, std::vector<juce::File>& out)
{
    for (const juce::File& sub : presetfiles::ListFolder(folder, true))
    {
        if (folders)
            out.push_back(sub);
        Collect(sub, folders, out);
    }
    if (!folders)
        for (const juce::File& file : presetfiles::ListFolder(folder, false))
            out.push_back(file);
}
} // namespace

juce::String GetStringFromGUID(GUID guid)
{
    char text[40];
    std::snprintf(text, sizeof(text), "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return juce::String(text);
}

GUID GetGUIDFromString(const juce::String& text)
{
    return presetfiles::GUIDFromText(text);
}

juce::String GetUserPresetDirectory(juce::String root, GUID plugin, juce::String name)
{
    juce::String folder = presetfiles::WithSeparator(root);
    if (IsNullGUID(plugin))
        return folder;
    if (name.isNotEmpty())
        folder += ConvertToValidFileName(name) + "_";
    return folder + presetfiles::UuidFromGUID(plugin).toDashedString() + "/";
}

juce::StringArray GetSourceFilePathsForPluginPresets(GUID plugin, juce::String root)
{
    juce::StringArray result;
    const juce::String dashed = presetfiles::UuidFromGUID(plugin).toDashedString();
    std::vector<juce::File> folders;
    Collect(presetfiles::FileAt(root), true, folders);
    for (const juce::File& folder : folders)
    {
        const juce::String path = WithoutSeparator(folder.getFullPathName());
        if (path.length() >= dashed.length() && path.getLastCharacters(dashed.length()).equalsIgnoreCase(dashed))
            result.add(path);
    }
    return result;
}

juce::String GetSourceFilePathForPluginPreset(GUID preset, GUID plugin, juce::String root)
{
    const juce::String g = GetStringFromGUID(preset);
    for (const juce::String& folder : GetSourceFilePathsForPluginPresets(plugin, root))
    {
        std::vector<juce::File> files;
        Collect(juce::File(folder), false, files);
        for (const juce::File& file : files)
        {
            const juce::String fileName = file.getFileName();
            if (!fileName.endsWithIgnoreCase(".presetv2"))
                continue;
            const juce::String stem = fileName.dropLastCharacters(9);
            if (stem.length() >= g.length() && stem.getLastCharacters(g.length()).equalsIgnoreCase(g))
                return file.getFullPathName();
        }
    }
    const juce::String base = presetfiles::WithSeparator(root) + g;
    if (presetfiles::FileAt(base + ".presetv2").existsAsFile())
        return base + ".presetv2";
    if (presetfiles::FileAt(base + ".preset").existsAsFile())
        return base + ".preset";
    return {};
}

bool LoadPresetDescriptionsFromFile(juce::Array<PresetDescription>& descriptions, juce::String path)
{
    if (path.isEmpty())
        return false;
    const juce::File file = presetfiles::FileAt(path);
    const juce::File backup = presetfiles::FileAt(path + ".bak");
    if (!file.existsAsFile() && backup.existsAsFile())
        backup.copyFileTo(file);
    if (!file.existsAsFile())
        return false;
    std::unique_ptr<juce::XmlElement> xml = juce::XmlDocument::parse(file);
    if (xml == nullptr)
        return false;
    const juce::ValueTree tree = juce::ValueTree::fromXml(*xml);
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        const juce::ValueTree child = tree.getChild(i);
        if (!child.hasProperty("name") || !child.hasProperty("uuid"))
            continue;
        PresetDescription description{};
        presetfiles::CopyToNarrow(child.getProperty("name").toString(), description.name, 128);
        description.guid = GetGUIDFromString(child.getProperty("uuid").toString());
        descriptions.add(description);
    }
    return true;
}

bool SavePresetDescriptionsToFile(const juce::Array<PresetDescription>& descriptions, juce::String path)
{
    if (path.isEmpty())
        return false;
    const juce::File file = presetfiles::FileAt(path);
    const juce::File backup = presetfiles::FileAt(path + ".bak");
    if (file.existsAsFile())
    {
        backup.deleteFile();
        file.moveFileTo(backup);
    }
    juce::ValueTree tree("presets");
    for (int i = 0; i < descriptions.size(); ++i)
    {
        juce::ValueTree child("preset:" + juce::String(i));
        char name[129] = {};
        std::memcpy(name, descriptions[i].name, 128);
        child.setProperty("name", presetfiles::FromNarrow(name), nullptr);
        child.setProperty("uuid", presetfiles::UuidFromGUID(descriptions[i].guid).toDashedString(), nullptr);
        tree.appendChild(child, nullptr);
    }
    std::unique_ptr<juce::XmlElement> xml = tree.createXml();
    if (xml == nullptr)
        return false;
    // Written to a temporary file and renamed over the list.
    const bool written = xml->writeTo(file);
    if (written && backup.existsAsFile())
        backup.deleteFile();
    return written;
}
