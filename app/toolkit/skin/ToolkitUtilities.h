// Small shared services of the toolkit: key texts of application commands, a
// record of four images kept by file name, the fixed-width timestamp reader
// and a synthetic mouse-leave for the object under the pointer.
#pragma once

#include "platform/wintypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class CImage;

// The key presses the command manager's key mappings give the command; empty
// without a manager, without mappings or for an id that is not positive.
juce::Array<juce::KeyPress> GetCommandKeyPresses(int commandId);
// Their descriptions joined with ", " (only the one at index when index >= 0).
juce::String GetCommandKeyText(int commandId, int index);
// The text shown beside a menu item.
juce::String GetCommandHotKeyMenuText(int commandId);
// The toolkit's look-and-feel installs its key-text replacement here; it is
// applied to key descriptions while that look-and-feel is the default one.
void SetKeyTextFilter(juce::LookAndFeel* lookAndFeel, std::function<juce::String(const juce::String&)> filter);

// Four image slots kept by file name; the images are shared entries of the
// toolkit's image manager and are released there.
class GuiImageSlots
{
public:
    struct Slot
    {
        CImage* raster = nullptr;
        juce::Drawable* drawable = nullptr;
        bool hasDrawable = false;
        juce::String path;
    };

    ~GuiImageSlots();
    bool Load(const juce::String& path, int slot, bool raster);
    void Clear(int slot);
    // The slot, or slot 0 when it holds neither image.
    const Slot& Get(int slot) const;

private:
    Slot m_slots[4];
};

// "YYYYY-MM-DD hh:mm:ss.mmm" (24 characters; separators not read) into time;
// false, time unchanged, for another length or a field that is not numeric.
// The day of the week is kept.
bool ParseTimestamp(SYSTEMTIME* time, const char* text);

// Sends a mouse-leave to the hover object of the toolkit window under the pointer.
void RefreshMouseUnderCursor();
