#include "ClipDrawLayout.h"

#include "skin/CSkin.h"

#include <algorithm>
#include <cmath>

namespace
{
juce::Colour SkinColour(const char* element)
{
    return GetGlobalSkin().GetColour(element, "solid color", juce::Colours::white);
}
}

TClipSkinColours ReadClipSkinColours()
{
    TClipSkinColours c;
    c.baseData = SkinColour("clip-data color");
    c.text = SkinColour("clip-text color");
    c.recordingBody = SkinColour("clip-recording color");
    c.recordingData = SkinColour("clip-recording-data color");
    c.playCursor = SkinColour("clip-recording-text color");
    c.splitLine = SkinColour("clip-split-line-color");
    c.performanceMutedData = SkinColour("clip-pp-muted-data color");
    c.titleDarkening = static_cast<float>(GetGlobalSkin().GetDouble("clip-title-selected-darkening", "percent", 0.5));
    c.snapLine = SkinColour("snap-line");
    c.selectedBorder = SkinColour("clip-selected-border color");
    c.inactiveSelectedBorder = SkinColour("clip-selected-border-color-unactive");
    c.frozenBody = SkinColour("clip-frozen body color");
    c.frozenTitle = SkinColour("clip-frozen title color");
    c.frozenData = SkinColour("clip-frozen data color");
    c.frozenMutedData = SkinColour("clip-frozen muted data color");
    c.mutedData = SkinColour("clip-muted data color");
    c.mutedBody = SkinColour("clip-muted body color");
    c.mutedTitle = SkinColour("clip-muted title color");
    c.selectedData = SkinColour("clip-selected-data-color");
    return c;
}

juce::Colour ClipPaletteColour(const std::vector<juce::Colour>& palette, int index)
{
    if (index >= 0 && index < static_cast<int>(palette.size()))
        return palette[static_cast<size_t>(index)];
    return palette.empty() ? juce::Colour(0x00000000) : palette.front();
}

TClipColours DecideClipColours(const TClipColourState& state, const TClipSkinColours& skin)
{
    TClipColours c;
    c.body = state.palette;
    c.title = state.palette;
    c.data = skin.baseData;
    c.selectedData = skin.baseData;
    c.text = skin.text;
    bool plain = false;
    if (state.recording)
    {
        c.body = skin.recordingBody;
        c.data = skin.recordingData;
        c.selectedData = juce::Colour(200, 200, 200);
        c.text = skin.inactiveSelectedBorder;
    }
    else if (state.frozen)
    {
        c.body = skin.frozenBody;
        c.title = skin.frozenTitle;
        c.data = state.silencedOrMuted ? skin.frozenMutedData : skin.frozenData;
        c.selectedData = c.data;
        c.text = skin.inactiveSelectedBorder;
    }
    else if (state.silencedOrMuted)
    {
        c.data = skin.mutedData;
        c.selectedData = skin.selectedData;
        c.body = skin.mutedBody;
        c.title = skin.mutedTitle;
        c.text = skin.text;
    }
    else if (state.slotNotPlaying && !state.invert)
    {
        c.body = c.body.darker(1.0f);
        c.title = c.title.darker(1.0f);
        c.data = skin.performanceMutedData;
        c.selectedData = c.body.interpolatedWith(skin.selectedBorder, 0.25f);
        plain = true;
    }
    else
    {
        c.data = skin.baseData.interpolatedWith(c.body, 0.2f);
        if (std::abs(c.body.getPerceivedBrightness() - skin.baseData.getPerceivedBrightness()) < 0.13f)
            c.data = c.body.interpolatedWith(juce::Colour(128, 128, 128), 0.6f);
        c.selectedData = skin.selectedData;
        plain = true;
    }
    if (state.selected)
        c.title = c.title.darker(skin.titleDarkening);
    c.outline = c.body.darker(0.8f);
    if (plain)
    {
        if (state.invert)
            std::swap(c.body, c.data);
        c.text = c.title.contrasting(state.selected ? 1.0f : 0.7f).withAlpha(1.0f);
    }
    return c;
}

TTitleBarLayout LayoutClipTitleBar(const TTitleBarInput& in)
{
    TTitleBarLayout out;
    if (in.recording || (in.onTrack && !in.showClipButtons))
    {
        out.captionX = 4;
        out.captionShown = in.width > 5;
        out.captionWidth = out.captionShown ? in.width - 4 - 1 : 0;
        return out;
    }
    int room = in.width - 26;
    int x = 1;
    for (int b = 0; b < kTitleButtonCount; ++b)
    {
        const bool allowedHere = in.onTrack || b == kTitlePlay || b == kTitleUnlink;
        if (!in.wanted[b] || in.frozen || !allowedHere || in.buttonWidth[b] >= room)
            continue;
        out.shown[b] = true;
        out.x[b] = x;
        x += in.buttonWidth[b];
        room -= in.buttonWidth[b];
    }
    out.captionX = x + 4;
    const int rest = in.width - out.captionX - 1;
    out.captionShown = rest >= 1;
    out.captionWidth = out.captionShown ? rest : 0;
    return out;
}

int LoopPointStep(int count, int width)
{
    if (count < 1)
        return 1;
    if (static_cast<double>(width) / count > 7.0)
        return 1;
    const double f = static_cast<double>(count) / std::max(width / 8, 1);
    int step = 1;
    while (step < f)
        step *= 2;
    return step;
}

int ComputeLoopPointPixels(int count, int width, double timePerPixel, const std::function<double(int)>& loopPoint,
                           int visibleLeft, int visibleRight, std::vector<int>& out)
{
    out.clear();
    if (count < 1 || !(timePerPixel > 0.0))
        return 0;
    const int step = LoopPointStep(count, width);
    int lastRetained = 0;
    for (int m = 0; m < count; m += step)
    {
        const double x = (loopPoint(m) + 0.5) / timePerPixel + 0.5;
        const bool last = m + step >= count;
        if (last ? x > width - 16 : x < lastRetained + 16)
            continue;
        lastRetained = static_cast<int>(x);
        if (lastRetained >= visibleLeft - 10 && lastRetained <= visibleRight + 10)
            out.push_back(lastRetained);
    }
    return static_cast<int>(out.size());
}

std::vector<std::pair<int, int>> ClipBodyPieces(const std::vector<int>& loopPixels, int width)
{
    std::vector<std::pair<int, int>> pieces;
    int left = 0;
    std::vector<int> edges(loopPixels);
    edges.push_back(width);
    for (int edge : edges)
    {
        if (edge <= left)
            continue;
        if (edge - left <= 15 && edge != width)
            continue; // joins the next piece
        pieces.emplace_back(left, edge);
        left = edge;
    }
    if (left < width && (pieces.empty() || pieces.back().second != width))
        pieces.emplace_back(left, width);
    return pieces;
}

TFadeTriangles FadeInTriangles(juce::Rectangle<int> r, double fadeMs, double timePerPixel)
{
    const float left = static_cast<float>(r.getX());
    const float top = static_cast<float>(r.getY());
    const float bottom = static_cast<float>(r.getBottom());
    const float xf = static_cast<float>(std::trunc(fadeMs / timePerPixel + r.getX() - 1));
    TFadeTriangles t;
    t.a[0] = {left, top};
    t.a[1] = {xf, bottom};
    t.a[2] = {left, bottom};
    t.b[0] = {xf, top};
    t.b[1] = {xf, bottom};
    t.b[2] = {left, bottom};
    return t;
}

TFadeTriangles FadeOutTriangles(juce::Rectangle<int> r, double fadeMs, double timePerPixel)
{
    const float right = static_cast<float>(r.getRight());
    const float top = static_cast<float>(r.getY());
    const float bottom = static_cast<float>(r.getBottom() - 2);
    const float xs = static_cast<float>(std::trunc(r.getRight() - fadeMs / timePerPixel + 1));
    TFadeTriangles t;
    t.a[0] = {xs, top};
    t.a[1] = {right, bottom};
    t.a[2] = {xs, bottom};
    t.b[0] = {right, top};
    t.b[1] = {right, bottom};
    t.b[2] = {xs, bottom};
    return t;
}
