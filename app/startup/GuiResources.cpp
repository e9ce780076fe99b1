#include "GuiResources.h"

#include "StartupHelpers.h"

namespace pvstart
{
const std::vector<std::uint32_t>& TrackColourPalette()
{
    static const std::vector<std::uint32_t> palette = {
        0x296265, 0x2A6356, 0x2B654A, 0x2C663C, 0x41924D, 0x386E48, 0x304943, 0x27263E, 0x21549F, 0x4281B4,
        0x64AFC9, 0x85DCDE, 0xA2FCDD, 0xB2E2E7, 0xC4C7F0, 0xD5ADFA, 0xAD94E9, 0x857BD8, 0x5E62C7, 0x6238BC,
        0x592F96, 0x502671, 0x471D4B, 0x703090, 0x7E2963, 0x8C2037, 0x9E3A51, 0xC26C86, 0xCB3F4D, 0xCC0000,
        0x9D2935, 0xAE3134, 0xCF472C, 0xF05926, 0xF59220, 0xF9BF43, 0xFDF151, 0xF7D38D};
    return palette;
}

const GuiFontSpec kGuiFonts[9] = {
    {"g_fontSmall", "DefaultSmallFont", 11, false, false},
    {"g_fontSmallBold", "DefaultSmallFontBold", 11, true, false},
    {"g_fontSmallBoldItalic", "DefaultSmallFontBoldItalic", 12, true, true},
    {"g_fontRegular11", "DefaultFont", 11, false, false},
    {"g_fontBold11", "DefaultFontBold", 11, true, false},
    {"g_fontRegular13", "DefaultFont", 13, false, false},
    {"g_fontBold13", "DefaultFontBold", 13, true, false},
    {"g_fontRegular14", "DefaultFont", 14, false, false},
    {"g_fontBold14", "DefaultFontBold", 14, true, false},
};

GuiFont MakeGuiFont(const GuiFontSpec& spec, const std::string& face, int fontAdjust)
{
    GuiFont font;
    font.face = face;
    font.height = AdjustedFontHeight(spec.baseHeight, fontAdjust);
    font.bold = spec.boldUnlessFaceSaysBold && !FaceSays(face, "bold");
    font.italic = spec.italicUnlessFaceSaysItalic && !FaceSays(face, "italic");
    return font;
}
}
