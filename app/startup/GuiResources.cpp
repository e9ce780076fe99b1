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

const GuiFontRecipe kGuiFonts[9] = {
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

GuiFont MakeGuiFont(const GuiFontRecipe& recipe, const std::string& face, int fontAdjust)
{
    GuiFont font;
    font.face = face;
    font.height = AdjustedFontHeight(recipe.baseHeight, fontAdjust);
    font.bold = recipe.boldUnlessFaceSaysBold && !FaceSays(face, "bold");
    font.italic = recipe.italicUnlessFaceSaysItalic && !FaceSays(face, "italic");
    return font;
}
}

namespace pvstart
{
const CursorEntry kCursorTable[kNumCursors] = {
    {0, "palrez\\cursors\\cursor-play.svg", 7, 2},
    {1, "palrez\\cursors\\cursor-stop.svg", 7, 2},
    {2, "palrez\\cursors\\cursor-point-hand.svg", 7, 2},
    {3, "palrez\\cursors\\pencil1.svg", 0, 21},
    {4, "palrez\\cursors\\pencil-invalid.svg", 0, 21},
    {5, "palrez\\cursors\\drag.svg", 0, 0},
    {6, "palrez\\cursors\\cursor-flexaudio.svg", 12.5f, 7.8f},
    {7, "palrez\\cursors\\cursor-hand.svg", 8.5f, 3},
    {8, "palrez\\cursors\\cursor-resize-sound.svg", 5.5f, 10},
    {9, "palrez\\cursors\\cursor-line-move.svg", 9.5f, 5.5f},
    {10, "palrez\\cursors\\cursor-resize.svg", 11.5f, 12.5f},
    {11, "palrez\\cursors\\eraser.svg", 5.5f, 15},
    {12, "palrez\\cursors\\sharp.svg", 0, 0},
    {13, "palrez\\cursors\\flat.svg", 0, 0},
    {14, "palrez\\cursors\\scissors.svg", 9.5f, 0},
    {15, "palrez\\cursors\\nodrag.svg", 0, 0},
    {16, "palrez\\cursors\\cursor-ibeam.svg", 7, 10.5f},
    {17, "palrez\\cursors\\cursor-move-pt.svg", 9.5f, 9.5f},
    {18, "palrez\\cursors\\resizetrackheader.svg", 10.5f, 11.5f},
    {19, "palrez\\cursors\\cursor-add-pt.svg", 10.5f, 10.5f},
    {20, "palrez\\cursors\\cursor-bend-pt.svg", 9.5f, 9.5f},
    {21, "palrez\\cursors\\cursor-pt-lift-lower.svg", 11.5f, 11.5f},
    {22, "palrez\\cursors\\adjust-controller.svg", 0, 0},
    {23, "palrez\\cursors\\cursor-brush.svg", 2.5f, 21},
    {24, "palrez\\cursors\\cursor-delete-pt.svg", 9.5f, 9.5f},
    {25, "palrez\\cursors\\cursor-arrow.svg", 0, 0},
    {26, "palrez\\cursors\\cursor-resize-left.svg", 14, 6},
    {27, "palrez\\cursors\\cursor-resize-right.svg", 14, 6},
    {28, "palrez\\cursors\\cursor-flexaudio-left.svg", 13, 8},
    {29, "palrez\\cursors\\cursor-flexaudio-right.svg", 13, 8},
    {30, "palrez\\cursors\\cursor-resize-both.svg", 14, 6},
    {31, "palrez\\cursors\\drag-left-right.svg", 0, 0},
    {32, "palrez\\cursors\\drag-up-down.svg", 0, 0},
};

bool ApplyDpiAwarenessPreference(bool disableRequested, const std::function<void(const char*)>& log)
{
    if (!disableRequested)
    {
        log("Preference to disable DPI awareness not set");
        return true;
    }
    log("Disabling DPI awareness: unable to load SetProcessDpiAwarenessContext");
    return false;
}
}
