// The store of instrument presets: a system tree (presets that come with the
// installation) and a user tree (saved, renamed or moved presets, and the
// ".DELETED" markers that hide system presets), each a folder per category.
// It lists, loads, saves, deletes, moves and renames presets; the ".instv2"
// (ValueTree) and ".instrument" (RIFF "MIPR") files hold the instrument chain,
// the instrument effects chain, plug-in settings and an optional icon.
#pragma once

#include <juce_data_structures/juce_data_structures.h>

class CAudioEffect;
class CAudioEffectV2;
class CEffectChain;
class CPCMTrack;
class CStringList;

// Restores the plug-in parameter controllers that a preset stored for one
// effect; the result is not used.
using InstPresetControllerCallback = bool (*)(CAudioEffectV2* effect, CPCMTrack* track,
                                              const juce::ValueTree& controllers);

// The escaping of user text in file and folder names: each of / \ : * ? " < > |
// becomes "[0x00XX]" and back.
juce::String ConvertToValidFileName(const juce::String& text);
juce::String DeconvertValidFileName(const juce::String& text);

class InstPresetManager
{
public:
    InstPresetManager();
    ~InstPresetManager();
    InstPresetManager(const InstPresetManager&) = default;
    InstPresetManager& operator=(const InstPresetManager&) = default;

    // The roots and the icon folder are prefixes: each ends with a separator.
    // True when the user folder exists or was made.
    bool Init(char* systemFolder, char* userFolder, char* iconFolder);

    int GetCategories(CStringList& list);
    // Adds the category's preset names (user and system merged, hidden ones
    // left out) to the list; the count is that of files found (see the docs).
    int GetPresets(char* category, CStringList& list);
    int GetNumPresets(char* category);
    bool IsUserPreset(const char* category, const char* name) const;
    bool PresetFileExists(const char* category, const char* name) const;
    bool CreateUserCategoryFolder(const char* category) const;

    // iconName receives the preset's icon file name (260 bytes).
    bool LoadPreset(char* category, char* name, CEffectChain* instruments, CEffectChain* effects, char* iconName,
                    CPCMTrack* track, InstPresetControllerCallback callback);
    bool SavePreset(const juce::String& category, const juce::String& name, const juce::String& fileName,
                    CEffectChain* instruments, CEffectChain* effects, juce::String iconName, bool embedIcon,
                    juce::Array<juce::ValueTree>* controllerSets);
    bool SavePresetV1(char* category, char* name, CEffectChain* instruments, CEffectChain* effects,
                      const char* iconName, bool embedIcon);
    bool DeletePreset(const char* category, const char* name);
    bool MovePreset(const char* name, const char* sourceCategory, const char* targetCategory);
    bool RenamePreset(const char* category, const char* oldName, const char* newName);

    // The file writers.
    bool SavePresetToFile(const juce::String& path, const juce::String& category, const juce::String& name,
                          CEffectChain* instruments, CEffectChain* effects, juce::String iconName, bool embedIcon,
                          juce::Array<juce::ValueTree>* controllerSets);
    bool SavePlugin(CAudioEffect* effect, juce::ValueTree& pluginTree, juce::ValueTree* controllers);
    bool SavePresetV1(const char* path, const char* category, char* name, CEffectChain* instruments,
                      CEffectChain* effects, const char* iconName, bool embedIcon);

    const char* GetIconPath() const { return mIconPath; }
    const juce::String& GetUserPresetPath() const { return mUserPresetPath; }
    const juce::String& GetSystemPresetPath() const { return mSystemPresetPath; }

protected:
    bool LoadPresetFileV2(juce::String path, const char* category, const char* name, CEffectChain* instruments,
                          CEffectChain* effects, char* iconName, CPCMTrack* track,
                          InstPresetControllerCallback callback);
    bool LoadPresetFileV1(const char* path, const char* category, const char* name, CEffectChain* instruments,
                          CEffectChain* effects, char* iconName, CPCMTrack* track);

private:
    // root + escaped category + separator + escaped name + extension; empty
    // when a name is empty or would step out of the tree ("." or "..").
    static juce::String PresetPath(const juce::String& root, const juce::String& category, const juce::String& name,
                                   const char* extension);
    juce::String UserPath(const char* category, const char* name, const char* extension) const;
    juce::String SystemPath(const char* category, const char* name, const char* extension) const;
    // The icon file inside the icon folder; an invalid File when the name is
    // not a plain file name or the path does not fit in 260 bytes.
    juce::File IconFile(const juce::String& iconName) const;
    // Writes an embedded icon into the icon folder (replacing a file of that name).
    void WriteIcon(const juce::String& iconName, const void* data, size_t size) const;
    void RemoveHidingMarkers(const juce::String& category, const juce::String& name) const;

    char mIconPath[260] = {};
    juce::String mUserPresetPath;
    juce::String mSystemPresetPath;
};
