// The track colour palette and the program's font set: which face key, size
// and style each of the nine interface fonts takes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pvstart
{
// The 38 track colours, 0xRRGGBB, in palette order.
const std::vector<std::uint32_t>& TrackColourPalette();

struct GuiFontRecipe
{
    const char* name;    // the global it fills
    const char* faceKey; // string-table key of the face
    int baseHeight;      // plus the font adjustment
    bool boldUnlessFaceSaysBold;
    bool italicUnlessFaceSaysItalic;
};
extern const GuiFontRecipe kGuiFonts[9];

struct GuiFont
{
    std::string face;
    int height = 0;
    bool bold = false;
    bool italic = false;
};
// A font of the set for its face text and the adjustment.
GuiFont MakeGuiFont(const GuiFontRecipe& recipe, const std::string& face, int fontAdjust);

// The cursor table the cursor manager loads: the id is the row number, the
// file is relative to the program folder, the hot spot in the image's units.
struct CursorEntry
{
    int id;
    const char* file;
    float hotX;
    float hotY;
};
constexpr int kNumCursors = 33;
extern const CursorEntry kCursorTable[kNumCursors];

// The DPI-awareness switch: Linux has no per-process DPI awareness to turn
// off, so a set switch is reported as not applied (false) with its log line.
bool ApplyDpiAwarenessPreference(bool disableRequested, const std::function<void(const char*)>& log);
}
