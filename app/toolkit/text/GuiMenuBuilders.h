// Menu items that several menus of the main program share: the "insert track"
// items and the mix-down formats, appended to a JUCE popup menu from tables.
#pragma once

namespace juce
{
class PopupMenu;
}

// One item of a shared menu: an application command, its text key and the
// skin element of its icon (null for none); command 0 is a separator.
struct SharedMenuEntry
{
    int commandId;
    const char* textKey;
    const char* iconElement;
};

// Hears the choice of a persistent item (the menu stays open).
class PersistentMenuItemListener
{
public:
    virtual ~PersistentMenuItemListener() = default;
    virtual void MenuItemChosen(int commandId) = 0;
};

// The tables as the menus show them.
const SharedMenuEntry* InsertTrackMenuEntries(int& count);
const SharedMenuEntry* MixDownMenuEntries(int& count);

// Appends the entries: application-command items of the program's command
// manager, or, with a listener, persistent text items that report to it.
void AddSharedMenuEntries(juce::PopupMenu& menu, const SharedMenuEntry* entries, int count,
                          PersistentMenuItemListener* listener);
// The insert-track commands (audio, MIDI, vocoder, video, send, submix, output).
void AddInsertTrackMenuItems(juce::PopupMenu& menu, PersistentMenuItemListener* listener);
// The mix-down formats (MP3, OGG, WMA, WAV, FLAC, a separator, H264, AVI, WMV).
void AddMixDownMenuItems(juce::PopupMenu& menu);
