// The ignore, non-plug-in and disabled lists and the in-memory lists of
// plug-ins scanned in process. The inventory is the one owner of
// "VSTIgnore7.ini": every rewrite first merges what other writers appended.
#include "tonehub/plugins/CVstPlugInInventory.h"

#include "InventoryStore.h"
#include "../effects/PresetFileHelpers.h"
#include "fileutil/Log.h"
#include "platform/folders.h"

using namespace pluginhost;

namespace
{
constexpr const char* kIgnoreFile = "VSTIgnore7.ini";
constexpr const char* kNonPluginFile = "nonPluginDLLs.ini";
constexpr const char* kDisabledFile = "disabledPlugins.ini";

// Adds every entry line of the file not yet in the list (ignoring case).
bool ReadListFile(const juce::File& file, juce::StringArray& list, bool iniMode)
{
    if (!file.existsAsFile())
        return false;
    juce::StringArray lines;
    file.readLines(lines);
    for (auto line : lines)
    {
        line = line.trim();
        if (iniMode && (line.isEmpty() || line.startsWithChar('[') || line.startsWithChar(';')))
            continue;
        if (!list.contains(line, true))
            list.add(line);
    }
    return true;
}

void LogList(const juce::StringArray& list, const char* countLine, const char* entryLine)
{
    LogFmtA(countLine, list.size());
    for (int i = 0; i < list.size(); ++i)
        LogFmtA(entryLine, i + 1, list[i].toRawUTF8());
}

// The path the current guarded load added to the ignore file (empty: none).
juce::String gGuardedPath;
} // namespace

juce::String CVstPlugInInventory::GetDisabledPluginsPath() const
{
    juce::String folder(pv::UserDataFolder());
    while (folder.endsWithChar('/'))
        folder = folder.dropLastCharacters(1);
    return folder;
}

bool CVstPlugInInventory::LoadExclusionFiles()
{
    if (mStore->exclusionLoaded)
        return true;
    const juce::String folder = FromNarrow(mStore->ignoreFolder.c_str());
    if (folder.isNotEmpty())
    {
        ReadListFile(juce::File(folder + kIgnoreFile), mStore->ignoreList, true);
        LogList(mStore->ignoreList, "vstignore7.ini count: %d files (pre-scan)", "Ignore file %d: %s");
        ReadListFile(juce::File(folder + kNonPluginFile), mStore->nonPluginList, true);
        LogList(mStore->nonPluginList, "non-plugin DLL count: %d files (pre-scan)", "Non-plugin DLL %d: %s");
    }
    juce::StringArray disabled;
    ReadListFile(juce::File(GetDisabledPluginsPath()).getChildFile(kDisabledFile), disabled, true);
    for (const auto& line : disabled)
    {
        const juce::Uuid id = ParseUuid(line);
        if (!id.isNull())
            mStore->disabled.addIfNotAlreadyThere(id);
    }
    mStore->exclusionLoaded = true;
    return true;
}

bool CVstPlugInInventory::IsInIgnoreList(const juce::String& path)
{
    LoadExclusionFiles();
    return path.isNotEmpty() && mStore->ignoreList.contains(path, true);
}

bool CVstPlugInInventory::IsInIgnoreList(const char* path)
{
    return IsInIgnoreList(FromNarrow(path));
}

bool CVstPlugInInventory::IsInNonPluginDLLList(const juce::String& path)
{
    LoadExclusionFiles();
    return path.isNotEmpty() && mStore->nonPluginList.contains(path, true);
}

bool CVstPlugInInventory::IsInNonPluginDLLList(const char* path)
{
    return IsInNonPluginDLLList(FromNarrow(path));
}

bool CVstPlugInInventory::FileShouldNotBeLoaded(const char* path)
{
    return IsInIgnoreList(path) || IsInNonPluginDLLList(path);
}

bool CVstPlugInInventory::IsInDisabledList(const juce::Uuid& guid)
{
    LoadExclusionFiles();
    return !guid.isNull() && mStore->disabled.contains(guid);
}

bool CVstPlugInInventory::IsInDisabledList(GUID guid)
{
    return IsInDisabledList(presetfiles::UuidFromGUID(guid));
}

bool CVstPlugInInventory::IsInDisabledList(const juce::String& text)
{
    return IsInDisabledList(ParseUuid(text));
}

void CVstPlugInInventory::WriteListToFile(const juce::StringArray& list, const char* fileName,
                                          const juce::String& folder)
{
    juce::String dir = folder.isNotEmpty() ? folder : FromNarrow(mStore->ignoreFolder.c_str());
    if (dir.isEmpty())
        return;
    if (!dir.endsWithChar('/'))
        dir << '/';
    juce::String text;
    for (const auto& entry : list)
        text << entry << "\n";
    juce::File(dir + fileName).replaceWithText(text, false, false, "\n");
}

void CVstPlugInInventory::AddFileToList(const char* path, juce::StringArray& list, const char* fileName)
{
    const juce::String entry = FromNarrow(path);
    if (entry.isEmpty())
        return;
    // Lines other writers appended since the lists were read are kept.
    ReadListFile(juce::File(FromNarrow(mStore->ignoreFolder.c_str()) + fileName), list, true);
    if (list.contains(entry, true))
        return;
    list.add(entry);
    WriteListToFile(list, fileName, {});
}

void CVstPlugInInventory::AddFileToIgnoreList(const char* path)
{
    LoadExclusionFiles();
    AddFileToList(path, mStore->ignoreList, kIgnoreFile);
}

void CVstPlugInInventory::AddFileToNonVSTDlls(const char* path)
{
    LoadExclusionFiles();
    AddFileToList(path, mStore->nonPluginList, kNonPluginFile);
}

void CVstPlugInInventory::RemoveFileFromIgnoreList(const char* path)
{
    LoadExclusionFiles();
    const juce::String entry = FromNarrow(path);
    ReadListFile(juce::File(FromNarrow(mStore->ignoreFolder.c_str()) + kIgnoreFile), mStore->ignoreList, true);
    const int at = mStore->ignoreList.indexOf(entry, true);
    if (entry.isEmpty() || at < 0)
        return;
    mStore->ignoreList.remove(at);
    WriteListToFile(mStore->ignoreList, kIgnoreFile, {});
}

bool CVstPlugInInventory::BeginGuardedLoad(const char* path)
{
    gGuardedPath = {};
    if (path == nullptr || *path == 0 || mStore->ignoreFolder.empty())
        return false;
    if (IsInIgnoreList(path))
        return false; // listed already: the bracket must not take it out again
    AddFileToIgnoreList(path);
    gGuardedPath = FromNarrow(path);
    return true;
}

void CVstPlugInInventory::EndGuardedLoad(const char* path)
{
    if (gGuardedPath.isEmpty() || (path && gGuardedPath != FromNarrow(path)))
        return;
    const juce::String done = gGuardedPath;
    gGuardedPath = {};
    RemoveFileFromIgnoreList(done.toRawUTF8());
}

void CVstPlugInInventory::SetDisabledPlugins(const std::vector<juce::Uuid>& guids, bool write)
{
    LoadExclusionFiles();
    mStore->disabled.clearQuick();
    for (const auto& g : guids)
        mStore->disabled.add(g);
    if (write)
        WriteDisabledPluginsToFile();
}

std::vector<juce::Uuid> CVstPlugInInventory::GetDisabledPlugins()
{
    LoadExclusionFiles();
    return {mStore->disabled.begin(), mStore->disabled.end()};
}

void CVstPlugInInventory::WriteDisabledPluginsToFile()
{
    juce::StringArray lines;
    for (const auto& g : mStore->disabled)
        if (!g.isNull())
            lines.add(g.toDashedString());
    juce::File(GetDisabledPluginsPath()).createDirectory();
    WriteListToFile(lines, kDisabledFile, GetDisabledPluginsPath());
}

namespace
{
void AddSortedIgnoringCase(juce::Array<juce::String>& list, const juce::String& text)
{
    if (text.isEmpty())
        return;
    int lo = 0, hi = list.size();
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        const int c = list.getReference(mid).compareIgnoreCase(text);
        if (c == 0)
            return;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    list.insert(lo, text);
}

bool ContainsIgnoringCase(const juce::Array<juce::String>& list, const juce::String& text)
{
    if (text.isEmpty())
        return false;
    for (const auto& s : list)
        if (s.equalsIgnoreCase(text))
            return true;
    return false;
}
} // namespace

void CVstPlugInInventory::AddPluginToNonSafeModeScanList(const juce::String& path)
{
    AddSortedIgnoringCase(mStore->nonSafePaths, path);
}

void CVstPlugInInventory::AddPluginFileNameToNonSafeModeScanList(const juce::String& fileName)
{
    AddSortedIgnoringCase(mStore->nonSafeNames, fileName);
}

bool CVstPlugInInventory::ShouldScanInSafeMode(const char* path) const
{
    const juce::String p = FromNarrow(path);
    if (ContainsIgnoringCase(mStore->nonSafePaths, p))
        return false;
    return !ContainsIgnoringCase(mStore->nonSafeNames, p.fromLastOccurrenceOf("/", false, false));
}
