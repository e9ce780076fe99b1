#include "skin/ToolkitSettings.h"

#include "skin/CSkin.h"

TGuiToolkitSettings gGuiToolkit;

void InitGuiToolkit(HINSTANCE resourceModule, CImageManager* imageManager, CSkin* skin, void* listBoxList1,
                    void* listBoxList2, juce::ApplicationCommandManager* commandManager, const juce::Font& controlFont,
                    const juce::Font& editFont, juce::Colour defaultTextColour, juce::Colour editTextColour,
                    juce::Colour editBackgroundColour, CursorManager* cursorManager)
{
    gGuiToolkit.resourceModule = resourceModule;
    gGuiToolkit.imageManager = imageManager;
    gGuiToolkit.skin = skin;
    gGuiToolkit.listBoxList1 = listBoxList1;
    gGuiToolkit.listBoxList2 = listBoxList2;
    gGuiToolkit.commandManager = commandManager;
    gGuiToolkit.controlFont = controlFont;
    gGuiToolkit.editFont = editFont;
    gGuiToolkit.defaultTextColour = defaultTextColour;
    gGuiToolkit.editTextColour = editTextColour;
    gGuiToolkit.editBackgroundColour = editBackgroundColour;
    gGuiToolkit.cursorManager = cursorManager;
    gGuiToolkit.measuringFont = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

void ReadToolkitColoursFromSkin(const CSkin& skin, juce::Colour& text, juce::Colour& editText,
                                juce::Colour& editBackground)
{
    auto solid = [&skin](const char* name, juce::Colour def) {
        TSkinElement element;
        if (!skin.GetElement(name, element, 1) || element.kind != TSkinElement::kSolidColour)
            return def;
        return juce::Colour(GetRValue(element.solidColour), GetGValue(element.solidColour),
                            GetBValue(element.solidColour));
    };
    text = solid("mdgeneric-textColor", juce::Colours::black);
    editText = solid("mdgeneric-edittextColor", juce::Colours::black);
    editBackground = solid("mdgeneric-edittextBgColor", juce::Colours::white);
}

bool InitGuiToolkitFromSkinFile(const juce::File& skinFile, CImageManager* imageManager,
                                juce::ApplicationCommandManager* commandManager, CursorManager* cursorManager)
{
    CSkin& skin = GetGlobalSkin();
    const bool loaded = skin.LoadSkin(skinFile.getFullPathName().toRawUTF8(), nullptr);
    juce::Colour text, editText, editBackground;
    ReadToolkitColoursFromSkin(skin, text, editText, editBackground);
    InitGuiToolkit(nullptr, imageManager, &skin, nullptr, nullptr, commandManager, juce::Font(13.0f), juce::Font(13.0f),
                   text, editText, editBackground, cursorManager);
    return loaded;
}
