// The program's own mouse cursors, drawn from vector images in the program's
// resource folder ("palrez/cursors") and rendered again whenever the display
// under the mouse has another scale than the one a cursor was rendered for.
// Cursors are asked for by id, as a Win32 cursor handle or a juce::MouseCursor.
// Message thread only.
#pragma once

#include "platform/win32/winuser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

struct TCursorEntry
{
    int id = -1;
    float scale = 0.0f;
    bool drawableBased = false;
    HCURSOR handle = nullptr;
    std::unique_ptr<juce::Drawable> drawable;
    juce::Image image;
    float hotspotX = 0.0f;
    float hotspotY = 0.0f;
};

struct TCursorTableRow
{
    int id;
    const char* file; // below the program folder, Windows notation
    float hotspotX;
    float hotspotY;
};

class CursorManager
{
public:
    static constexpr int kNumCursors = 33;
    static const TCursorTableRow kCursorTable[kNumCursors];

    CursorManager();
    virtual ~CursorManager();
    CursorManager(const CursorManager&) = delete;
    CursorManager& operator=(const CursorManager&) = delete;

    // Loads every cursor of the table from the program folder (files that do not
    // load leave their id without an entry); answers how many loaded.
    int LoadCursors();
    // The same with another folder in place of the program folder.
    int LoadCursorsFrom(const juce::File& programFolder);

    HCURSOR GetCursor(int id);
    juce::MouseCursor GetMouseCursor(int id);
    const TCursorEntry* GetEntry(int id) const;
    bool HasCursor(int id) const;

    // The scale of the display under the mouse; replaceable for tests.
    void SetScaleSource(std::function<float()> source) { m_scaleSource = std::move(source); }
    float GetScaleUnderMouse() const;
    // Number of renderings so far (every entry counts).
    int GetRenderCount() const { return m_renderCount; }

private:
    void RenderCursor(TCursorEntry& entry, float scale);
    void EnsureRendered(TCursorEntry& entry);

    juce::HashMap<int, TCursorEntry*> m_entries{101};
    std::function<float()> m_scaleSource;
    int m_renderCount = 0;
};

// The program's cursor manager.
CursorManager& GetCursorManager();

// Cursor handles made from images (hotspot in pixels of the image); destroyed
// with DestroyImageCursor. MouseCursorFromHandle (KYRGuiWindowBase.h) answers
// their juce::MouseCursor.
// The image is drawn at scale (pixels per logical pixel); the hotspot is in image pixels.
HCURSOR CreateImageCursor(const juce::Image& image, int hotspotX, int hotspotY, float scale = 1.0f);
bool GetImageCursorHotspot(HCURSOR cursor, POINT& hotspot);
juce::Image GetImageCursorImage(HCURSOR cursor);
bool DestroyImageCursor(HCURSOR cursor);
bool IsImageCursor(HCURSOR cursor);
juce::MouseCursor MouseCursorOfImageCursor(HCURSOR cursor);
