// The track colour palette and the program's font set: which face key, size
// and style each of the nine interface fonts takes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pvstart
{
// The 38 track colours, 0xRRGGBB, in palette order.
const std::vector<std::uint32_t>& TrackColourPalette();

struct GuiFontSpec
{
    const char* name;    // the global it fills
    const char* faceKey; // string-table key of the face
    int baseHeight;      // plus the font adjustment
    bool boldUnlessFaceSaysBold;
    bool italicUnlessFaceSaysItalic;
};
extern const GuiFontSpec kGuiFonts[9];

struct GuiFont
{
    std::string face;
    int height = 0;
    bool bold = false;
    bool italic = false;
};
// A font of the set for its face text and the adjustment.
GuiFont MakeGuiFont(const GuiFontSpec& spec, const std::string& face, int fontAdjust);
}
