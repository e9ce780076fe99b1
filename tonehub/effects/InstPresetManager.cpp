// The instrument preset store: folders, names, listing and file operations.
// The file formats themselves are in InstPresetFiles.cpp.
#include "tonehub/effects/InstPresetManager.h"

#include "PresetFileHelpers.h"
#include "fileutil/Log.h"
#include "utilities/CStringList.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* kCurrentFormat = ".instv2";
constexpr const char* kFirstFormat = ".instrument";
constexpr const char* kMarker = ".DELETED";

const char* const kEscapes[][2] = {
    {"/", "[0x002F]"},  {"\\", "[0x005C]"}, {":", "[0x003A]"}, {"*", "[0x002A]"}, {"?", "[0x003F]"},
    {"\"", "[0x0022]"}, {"<", "[0x003C]"},  {">", "[0x003E]"}, {"|", "[0x007C]"},
};

bool Empty(const char* text)
{
    return text == nullptr || text[0] == 0;
}

// Cuts the name at its last dot unless that dot is its first character.
juce::String CutExtension(const juce::String& name)
{
    const int dot = name.lastIndexOfChar('.');
    return dot > 0 ? name.substring(0, dot) : name;
}

std::string Cut(const juce::String& text, size_t length)
{
    std::string narrow = presetfiles::ToNarrow(text);
    if (narrow.size() > length)
        narrow.resize(length);
    return narrow;
}

bool IsFile(const juce::String& path)
{
    return path.isNotEmpty() && presetfiles::FileAt(path).existsAsFile();
}

// rename() where it can; across file systems a copy and a delete.
bool MovePresetFile(const juce::File& from, const juce::File& to)
{
    if (std::rename(from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
        return true;
    return from.moveFileTo(to);
}

} // namespace

juce::String ConvertToValidFileName(const juce::String& text)
{
    juce::String result = text;
    for (const auto& row : kEscapes)
        result = result.replace(row[0], row[1]);
    return result;
}

juce::String DeconvertValidFileName(const juce::String& text)
{
    juce::String result = text;
    for (const auto& row : kEscapes)
        result = result.replace(row[1], row[0]);
    return result;
}

InstPresetManager::InstPresetManager() = default;

InstPresetManager::~InstPresetManager() = default;

juce::String InstPresetManager::PresetPath(const juce::String& root, const juce::String& category,
                                           const juce::String& name, const char* extension)
{
    const juce::String c = ConvertToValidFileName(category);
    const juce::String n = ConvertToValidFileName(name);
    // "." and ".." would step out of the category or the tree.
    if (!presetfiles::IsPlainFileName(c) || !presetfiles::IsPlainFileName(n))
        return {};
    return root + c + "/" + n + extension;
}

juce::String InstPresetManager::UserPath(const char* category, const char* name, const char* extension) const
{
    return PresetPath(mUserPresetPath, presetfiles::FromNarrow(category), presetfiles::FromNarrow(name), extension);
}

juce::String InstPresetManager::SystemPath(const char* category, const char* name, const char* extension) const
{
    return PresetPath(mSystemPresetPath, presetfiles::FromNarrow(category), presetfiles::FromNarrow(name),
                      extension);
}

bool InstPresetManager::Init(char* systemFolder, char* userFolder, char* iconFolder)
{
    if (Empty(systemFolder))
        return false;
    const juce::String system = presetfiles::FromNarrow(systemFolder);
    if (presetfiles::FileAt(system).createDirectory().wasOk())
        mSystemPresetPath = system;
    bool userOk = false;
    if (!Empty(userFolder))
    {
        const juce::String user = presetfiles::FromNarrow(userFolder);
        userOk = presetfiles::FileAt(user).createDirectory().wasOk();
        if (userOk)
            mUserPresetPath = user;
    }
    std::snprintf(mIconPath, sizeof(mIconPath), "%s", iconFolder ? iconFolder : "");
    return userOk;
}

int InstPresetManager::GetCategories(CStringList& list)
{
    list.DeleteStringList();
    int count = 0;
    for (const juce::File& folder : presetfiles::ListFolder(presetfiles::FileAt(mUserPresetPath), true))
    {
        const juce::String name = folder.getFileName();
        if (name.startsWithChar('.'))
            continue;
        list.AddSortedString(presetfiles::ToNarrow(DeconvertValidFileName(name)).c_str());
        ++count;
    }
    for (const juce::File& folder : presetfiles::ListFolder(presetfiles::FileAt(mSystemPresetPath), true))
    {
        const juce::String name = folder.getFileName();
        if (name.startsWithChar('.'))
            continue;
        const std::string shown = presetfiles::ToNarrow(DeconvertValidFileName(name));
        if (!list.ContainsString(shown.c_str()))
        {
            list.AddSortedString(shown.c_str());
            ++count;
        }
    }
    return count;
}

int InstPresetManager::GetPresets(char* category, CStringList& list)
{
    if (Empty(category))
        return 0;
    const juce::String e = ConvertToValidFileName(presetfiles::FromNarrow(category));
    if (!presetfiles::IsPlainFileName(e))
        return 0;
    const juce::File userFolder = presetfiles::FileAt(mUserPresetPath + e);
    const juce::File systemFolder = presetfiles::FileAt(mSystemPresetPath + e);
    const std::vector<juce::File> userFiles = presetfiles::ListFolder(userFolder, false);
    const std::vector<juce::File> systemFiles = presetfiles::ListFolder(systemFolder, false);

    int count = 0;
    for (const char* extension : {kCurrentFormat, kFirstFormat})
        for (const juce::File& file : userFiles)
        {
            const juce::String fileName = file.getFileName();
            if (!presetfiles::EndsWithIgnoringCase(fileName, extension))
                continue;
            juce::String name = CutExtension(fileName);
            // First-format user files are listed as their file names stand.
            if (extension == kCurrentFormat)
                name = DeconvertValidFileName(name);
            const std::string shown = presetfiles::ToNarrow(name);
            if (!list.ContainsString(shown.c_str()))
                list.AddSortedString(shown.c_str());
            ++count;
        }

    // System presets of both formats first, then the markers of both: a marker
    // hides the name, whichever format the system tree holds it in.
    for (const char* extension : {kFirstFormat, kCurrentFormat})
        for (const juce::File& file : systemFiles)
        {
            const juce::String fileName = file.getFileName();
            if (!presetfiles::EndsWithIgnoringCase(fileName, extension))
                continue;
            const std::string shown = presetfiles::ToNarrow(DeconvertValidFileName(CutExtension(fileName)));
            if (!list.ContainsString(shown.c_str()))
            {
                list.AddSortedString(shown.c_str());
                ++count;
            }
        }
    for (const char* extension : {kFirstFormat, kCurrentFormat})
    {
        const juce::String markerSuffix = juce::String(extension) + kMarker;
        for (const juce::File& file : userFiles)
        {
            const juce::String fileName = file.getFileName();
            if (!presetfiles::EndsWithIgnoringCase(fileName, markerSuffix))
                continue;
            const std::string hidden =
                presetfiles::ToNarrow(DeconvertValidFileName(CutExtension(CutExtension(fileName))));
            if (list.ContainsString(hidden.c_str()) && list.DeleteString(hidden.c_str()))
                --count;
        }
    }
    return count;
}

int InstPresetManager::GetNumPresets(char* category)
{
    CStringList list;
    GetPresets(category, list);
    const int count = static_cast<int>(list.Count());
    list.DeleteStringList();
    return count;
}

bool InstPresetManager::IsUserPreset(const char* category, const char* name) const
{
    if (Empty(category) || Empty(name) || mUserPresetPath.isEmpty())
        return false;
    return IsFile(UserPath(category, name, kFirstFormat)) || IsFile(UserPath(category, name, kCurrentFormat));
}

bool InstPresetManager::PresetFileExists(const char* category, const char* name) const
{
    if (Empty(category) || Empty(name))
        return false;
    return IsFile(UserPath(category, name, kFirstFormat)) || IsFile(UserPath(category, name, kCurrentFormat)) ||
           IsFile(SystemPath(category, name, kFirstFormat)) || IsFile(SystemPath(category, name, kCurrentFormat));
}

bool InstPresetManager::CreateUserCategoryFolder(const char* category) const
{
    if (Empty(category))
        return false;
    const juce::String escaped = ConvertToValidFileName(presetfiles::FromNarrow(category));
    const juce::String folder = mUserPresetPath + escaped + "/";
    if (!presetfiles::IsPlainFileName(escaped) || presetfiles::ToNarrow(folder).size() > 259 ||
        !presetfiles::FileAt(folder).createDirectory().wasOk())
    {
        LogFmtA("InstPresetManager::CreateUserCategoryFolder - Unable to create folder: %s",
                presetfiles::ToNarrow(folder).c_str());
        return false;
    }
    return true;
}

bool InstPresetManager::LoadPreset(char* category, char* name, CEffectChain* instruments, CEffectChain* effects,
                                   char* iconName, CPCMTrack* track, InstPresetControllerCallback callback)
{
    if (iconName)
        iconName[0] = 0;
    const juce::String candidates[] = {
        UserPath(category, name, kCurrentFormat),
        UserPath(category, name, kFirstFormat),
        SystemPath(category, name, kCurrentFormat),
        SystemPath(category, name, kFirstFormat),
    };
    for (const juce::String& path : candidates)
    {
        if (!IsFile(path))
            continue;
        if (path.endsWith(kCurrentFormat))
            return LoadPresetFileV2(path, category, name, instruments, effects, iconName, track, callback);
        const std::string narrow = Cut(presetfiles::FileAt(path).getFullPathName(), 779);
        return LoadPresetFileV1(narrow.c_str(), category, name, instruments, effects, iconName, track);
    }
    LogFmtA("Preset File '%s' does not exist!", Cut(candidates[3], 519).c_str());
    return false;
}

bool InstPresetManager::SavePreset(const juce::String& category, const juce::String& name,
                                   const juce::String& fileName, CEffectChain* instruments, CEffectChain* effects,
                                   juce::String iconName, bool embedIcon,
                                   juce::Array<juce::ValueTree>* controllerSets)
{
    const juce::String escapedCategory = ConvertToValidFileName(category);
    const juce::String escapedFile = ConvertToValidFileName(fileName);
    const juce::String folder = mUserPresetPath + escapedCategory + "/";
    if (!presetfiles::IsPlainFileName(escapedCategory) || !presetfiles::IsPlainFileName(escapedFile) ||
        !presetfiles::IsUsableName(name) || !presetfiles::FileAt(folder).createDirectory().wasOk())
    {
        LogFmtA("InstPresetManager::SavePreset - Unable to create folder: %s", presetfiles::ToNarrow(folder).c_str());
        return false;
    }
    const juce::String base =
        presetfiles::WithSeparator(presetfiles::WithSeparator(mUserPresetPath) + escapedCategory) + escapedFile;
    const bool saved = SavePresetToFile(base + kCurrentFormat, category, name, instruments, effects, iconName,
                                        embedIcon, controllerSets);
    const juce::File old = presetfiles::FileAt(base + kFirstFormat);
    if (saved && old.existsAsFile())
        old.deleteFile();
    return saved;
}

bool InstPresetManager::SavePresetV1(char* category, char* name, CEffectChain* instruments, CEffectChain* effects,
                                     const char* iconName, bool embedIcon)
{
    const juce::String escapedCategory = ConvertToValidFileName(presetfiles::FromNarrow(category));
    const juce::String folder = mUserPresetPath + escapedCategory + "/";
    const juce::String path = UserPath(category, name, kFirstFormat);
    if (Empty(category) || Empty(name) || path.isEmpty() || presetfiles::ToNarrow(path).size() > 259 ||
        !presetfiles::FileAt(folder).createDirectory().wasOk())
    {
        LogFmtA("InstPresetManager::SavePreset - Unable to create folder: %s", presetfiles::ToNarrow(folder).c_str());
        return false;
    }
    const std::string narrow = presetfiles::ToNarrow(presetfiles::FileAt(path).getFullPathName());
    return SavePresetV1(narrow.c_str(), category, name, instruments, effects, iconName, embedIcon);
}

bool InstPresetManager::DeletePreset(const char* category, const char* name)
{
    auto trash = [](const juce::String& path) {
        if (!IsFile(path))
            return false;
        const bool ok = presetfiles::MoveToTrash(presetfiles::FileAt(path));
        if (!ok)
            LogFmtA("delete preset failed for %s", Cut(path, 1299).c_str());
        return ok;
    };
    const bool a = trash(UserPath(category, name, kFirstFormat));
    bool b = trash(UserPath(category, name, kCurrentFormat));

    juce::String systemFile = SystemPath(category, name, kFirstFormat);
    juce::String marker = UserPath(category, name, kFirstFormat);
    if (!IsFile(systemFile))
    {
        systemFile = SystemPath(category, name, kCurrentFormat);
        marker = UserPath(category, name, kCurrentFormat);
    }
    if (IsFile(systemFile) && marker.isNotEmpty())
    {
        CreateUserCategoryFolder(category);
        // A marker that could not be written hides nothing: report that.
        b = presetfiles::FileAt(marker + kMarker).replaceWithText("Deleted System Preset\r\n", false, false, "\r\n");
    }
    return a || b;
}

bool InstPresetManager::MovePreset(const char* name, const char* sourceCategory, const char* targetCategory)
{
    if (Empty(name) || Empty(sourceCategory) || Empty(targetCategory))
        return false;
    const char* extension = kFirstFormat;
    juce::String source = UserPath(sourceCategory, name, kFirstFormat);
    if (!IsFile(source))
    {
        extension = kCurrentFormat;
        source = UserPath(sourceCategory, name, kCurrentFormat);
    }
    if (!IsFile(source))
    {
        LogFmtA("Preset File '%s' does not exist! Can't move it to <%s>", Cut(source, 519).c_str(), targetCategory);
        return false;
    }
    const juce::String destination = UserPath(targetCategory, name, extension);
    // Moving onto itself would delete the preset.
    if (destination.isEmpty() ||
        presetfiles::FileAt(destination).getParentDirectory() == presetfiles::FileAt(source).getParentDirectory())
        return false;
    if (!CreateUserCategoryFolder(targetCategory))
        return false;
    // The destination of the same format is replaced by the move itself; the
    // other format goes only once the move has worked.
    if (!MovePresetFile(presetfiles::FileAt(source), presetfiles::FileAt(destination)))
        return false;
    const juce::String other =
        UserPath(targetCategory, name, extension == kFirstFormat ? kCurrentFormat : kFirstFormat);
    if (IsFile(other))
        presetfiles::FileAt(other).deleteFile();
    DeletePreset(sourceCategory, name);
    return true;
}

bool InstPresetManager::RenamePreset(const char* category, const char* oldName, const char* newName)
{
    if (Empty(category) || Empty(oldName) || Empty(newName))
        return false;
    const std::pair<juce::String, const char*> candidates[] = {
        {UserPath(category, oldName, kFirstFormat), kFirstFormat},
        {UserPath(category, oldName, kCurrentFormat), kCurrentFormat},
        {SystemPath(category, oldName, kFirstFormat), kFirstFormat},
        {SystemPath(category, oldName, kCurrentFormat), kCurrentFormat},
    };
    const std::pair<juce::String, const char*>* source = nullptr;
    for (const auto& candidate : candidates)
        if (IsFile(candidate.first))
        {
            source = &candidate;
            break;
        }
    if (source == nullptr)
    {
        LogFmtA("Preset File '%s' does not exist! Can't rename it to <%s>", Cut(candidates[3].first, 519).c_str(),
                newName);
        return false;
    }
    const juce::String target = UserPath(category, newName, source->second);
    if (target.isEmpty())
        return false;
    if (IsFile(target))
    {
        LogFmtA("InstPresetManager::RenamePreset failed, target file <%s> already exists",
                presetfiles::ToNarrow(target).c_str());
        return false;
    }
    const bool userPreset = IsUserPreset(category, oldName);
    if (!userPreset)
        CreateUserCategoryFolder(category);
    if (!MovePresetFile(presetfiles::FileAt(source->first), presetfiles::FileAt(target)))
    {
        LogFmtA("Rename preset from <%s> to <%s> failed", Cut(source->first, 1299).c_str(), Cut(target, 1299).c_str());
        return false;
    }
    if (!userPreset)
        DeletePreset(category, oldName);
    return true;
}
