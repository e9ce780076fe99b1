// The pure decisions of a clip's look: its colours from its state, the title
// bar's button and caption places, and the x positions of loop repetitions.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// The skin colours a clip reads once (each "solid color" of its element).
struct TClipSkinColours
{
    juce::Colour baseData{0xffffffff};
    juce::Colour text{0xffffffff};
    juce::Colour recordingBody{0xffffffff};
    juce::Colour recordingData{0xffffffff};
    juce::Colour playCursor{0xffffffff};
    juce::Colour splitLine{0xffffffff};
    juce::Colour performanceMutedData{0xffffffff};
    juce::Colour snapLine{0xffffffff};
    juce::Colour selectedBorder{0xffffffff};
    juce::Colour inactiveSelectedBorder{0xffffffff};
    juce::Colour frozenBody{0xffffffff};
    juce::Colour frozenTitle{0xffffffff};
    juce::Colour frozenData{0xffffffff};
    juce::Colour frozenMutedData{0xffffffff};
    juce::Colour mutedData{0xffffffff};
    juce::Colour mutedBody{0xffffffff};
    juce::Colour mutedTitle{0xffffffff};
    juce::Colour selectedData{0xffffffff};
    float titleDarkening = 0.5f;
};

// Reads them from the program's skin.
TClipSkinColours ReadClipSkinColours();

struct TClipColourState
{
    juce::Colour palette;
    bool recording = false;
    bool frozen = false;
    bool silencedOrMuted = false;
    bool slotNotPlaying = false;
    bool selected = false;
    bool invert = false;
};

struct TClipColours
{
    juce::Colour body;
    juce::Colour outline;
    juce::Colour title;
    juce::Colour data;
    juce::Colour selectedData;
    juce::Colour text;
};

TClipColours DecideClipColours(const TClipColourState& state, const TClipSkinColours& skin);

// The palette colour of an index: palette[index] inside the palette, else the
// first colour, or transparent black with no palette.
juce::Colour ClipPaletteColour(const std::vector<juce::Colour>& palette, int index);

// Title-bar buttons in the order they are placed.
enum TClipTitleButton : int
{
    kTitlePlay = 0,
    kTitleMute = 1,
    kTitleUnlink = 2,
    kTitleLoop = 3,
    kTitleButtonCount = 4,
};

struct TTitleBarInput
{
    int width = 0;
    bool recording = false;
    bool onTrack = false;
    bool showClipButtons = true;
    bool frozen = false;
    // The button exists and its condition holds (play: HasPlayButton; mute:
    // made; unlink: in a group; loop: HasLoopButton).
    bool wanted[kTitleButtonCount] = {};
    int buttonWidth[kTitleButtonCount] = {};
};

struct TTitleBarLayout
{
    bool shown[kTitleButtonCount] = {};
    int x[kTitleButtonCount] = {};
    int captionX = 0;
    int captionWidth = 0;
    bool captionShown = false;
};

TTitleBarLayout LayoutClipTitleBar(const TTitleBarInput& input);

// Step between the loop points considered for n points over a width.
int LoopPointStep(int count, int width);

// The x positions (pixels from the clip's left) of loop repetitions inside
// the visible range widened by 10 pixels each side.
int ComputeLoopPointPixels(int count, int width, double timePerPixel, const std::function<double(int)>& loopPoint,
                           int visibleLeft, int visibleRight, std::vector<int>& out);

// The body pieces between loop repetitions: pieces of 15 pixels or less join
// the next one. Returns (left, right) pairs.
std::vector<std::pair<int, int>> ClipBodyPieces(const std::vector<int>& loopPixels, int width);

// The two triangles of a fade in or out inside a rectangle.
struct TFadeTriangles
{
    juce::Point<float> a[3];
    juce::Point<float> b[3];
};
TFadeTriangles FadeInTriangles(juce::Rectangle<int> rect, double fadeMs, double timePerPixel);
TFadeTriangles FadeOutTriangles(juce::Rectangle<int> rect, double fadeMs, double timePerPixel);
