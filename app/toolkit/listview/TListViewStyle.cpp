#include "listview/TListViewStyle.h"

#include "platform/win32/winuser.h"
#include "skin/CSkin.h"

TTextButtonStyle::TTextButtonStyle()
{
    for (int s = 0; s < 4; ++s)
    {
        background[s] = border[s] = toggledBackground[s] = toggledBorder[s] = juce::Colours::black;
        text[s] = toggledText[s] = juce::Colours::black;
    }
    text[3] = toggledText[3] = juce::Colour(192, 192, 192);
}

TListViewStyle::TListViewStyle(CSkin* skinArg, const char* section)
    : defaultBackground(GetSysColor(COLOR_WINDOW)), noRowsBackground(GetSysColor(COLOR_WINDOW))
{
    font = juce::Font(13.0f);
    CSkin* source = skinArg != nullptr ? skinArg : &GetGlobalSkin();
    if (source->IsLoaded())
        LoadColors(*this, source, section);
}

void TListViewStyle::LoadColors(TListViewStyle& style, CSkin* skin, const char* sectionArg)
{
    if (skin == nullptr)
        return;
    const char* section = sectionArg != nullptr && sectionArg[0] != '\0' ? sectionArg : "mdgeneric-listview";
    const juce::Colour window = ColourFromCOLORREF(GetSysColor(COLOR_WINDOW));
    style.oddRowColour = skin->GetCOLORREF(section, "odd-row-color", 0xFFFFFF);
    style.evenRowColour = skin->GetCOLORREF(section, "even-row-color", 0xFFFFFF);
    style.oddRowTextColour = skin->GetCOLORREF(section, "odd-row-text-color", 0);
    style.evenRowTextColour = skin->GetCOLORREF(section, "even-row-text-color", 0);
    style.disabledTextColour = skin->GetCOLORREF(section, "disabled-text-color", 0);
    style.cellHoverColour = skin->GetCOLORREF(section, "cell-hover-color", 0x3C3C3C);
    style.rowHoverBackground = skin->ReadColour(section, "row-hover-bg-color", juce::Colours::white);
    style.rowHoverText = skin->ReadColour(section, "row-hover-text-color", juce::Colours::black);
    style.defaultBackground = skin->GetCOLORREF(section, "default-background-color", GetSysColor(COLOR_WINDOW));
    style.noRowsBackground = skin->GetCOLORREF(section, "no-rows-background-color", GetSysColor(COLOR_WINDOW));
    style.selectedRowFrame = skin->ReadColour(section, "listview-selected-row-frame-color", window);
    style.selectedRowFrameInactive = skin->ReadColour(section, "listview-selected-row-frame-color-inactive", window);
    style.selectedRowText = skin->ReadColour(section, "listview-selected-row-text-color", juce::Colours::black);
    style.selectedRowTextInactive =
        skin->ReadColour(section, "listview-selected-row-text-color-inactive", juce::Colours::black);
    style.header = skin->ReadColour(section, "header-color", window);
    style.headerText = skin->ReadColour(section, "header-text-color", juce::Colours::black);
    style.headerSeparator = skin->ReadColour(section, "header-column-separator-color", juce::Colours::black);
    style.headerPressed = skin->ReadColour(section, "listview-header-pressed-column-color", juce::Colours::black);
    style.searchMatchBackground = skin->ReadColour(section, "search-match-bg", juce::Colour(0, 0, 255));
    style.searchMatchText = skin->ReadColour(section, "search-match-text", juce::Colours::white);
    style.editModeBorder = skin->ReadColour(section, "edit-mode-cell-border-color", juce::Colours::white);
    style.altTextColours.clear();
    for (int n = 1;; ++n)
    {
        const juce::Colour c = skin->ReadColour(juce::String(section), "alt-text-color." + juce::String(n),
                                                juce::Colour(0x00000000));
        if (c.getARGB() == 0)
            break;
        style.altTextColours.add(c);
    }
}
