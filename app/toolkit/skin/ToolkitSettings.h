// The process-wide settings of the toolkit's controls, written once at
// start-up by InitGuiToolkit (right after the skin is loaded) and only read
// afterwards, on the message thread.
#pragma once

#include "platform/win32/wingdi.h"

#include <juce_graphics/juce_graphics.h>

class CImageManager;
class CSkin;
class CursorManager;

namespace juce
{
class ApplicationCommandManager;
}

struct TGuiToolkitSettings
{
    HINSTANCE resourceModule = nullptr;
    CImageManager* imageManager = nullptr;
    CSkin* skin = nullptr;
    void* listBoxList1 = nullptr;
    void* listBoxList2 = nullptr;
    juce::ApplicationCommandManager* commandManager = nullptr;
    CursorManager* cursorManager = nullptr;
    juce::Font controlFont;
    juce::Font editFont;
    juce::Colour defaultTextColour;
    juce::Colour editTextColour;
    juce::Colour editBackgroundColour;
    HFONT measuringFont = nullptr;
};

// Readers take the fields directly.
extern TGuiToolkitSettings gGuiToolkit;

void InitGuiToolkit(HINSTANCE resourceModule, CImageManager* imageManager, CSkin* skin, void* listBoxList1,
                    void* listBoxList2, juce::ApplicationCommandManager* commandManager, const juce::Font& controlFont,
                    const juce::Font& editFont, juce::Colour defaultTextColour, juce::Colour editTextColour,
                    juce::Colour editBackgroundColour, CursorManager* cursorManager);

// The colours InitGuiToolkit expects, read from the skin's "mdgeneric-textColor",
// "mdgeneric-edittextColor" and "mdgeneric-edittextBgColor" elements.
void ReadToolkitColoursFromSkin(const CSkin& skin, juce::Colour& text, juce::Colour& editText,
                                juce::Colour& editBackground);

// Loads skinFile into the global skin, then sets up the toolkit with the skin's colours and
// 13-pixel control and edit fonts (also when the skin could not be read). False when it could not.
bool InitGuiToolkitFromSkinFile(const juce::File& skinFile, CImageManager* imageManager,
                                juce::ApplicationCommandManager* commandManager, CursorManager* cursorManager);
