#include "skin/CursorManager.h"

#include "imagetools/CImageManager.h"
#include "skin/DataPaths.h"
#include "skin/ToolkitSettings.h"

#include <map>
#include <mutex>

namespace
{
struct ImageCursor
{
    juce::Image image;
    int hotspotX;
    int hotspotY;
    float scale;
    juce::MouseCursor cursor; // made once, shown on every move
};

std::mutex gImageCursorMutex;
// Outlives every cursor manager, the global one included (never destroyed).
std::map<HCURSOR, std::unique_ptr<ImageCursor>>& ImageCursors()
{
    static auto* cursors = new std::map<HCURSOR, std::unique_ptr<ImageCursor>>();
    return *cursors;
}

// The size of a vector image: its view box, else the bounds of what it draws.
juce::Rectangle<float> DrawableBox(const juce::Drawable& drawable)
{
    if (auto* composite = dynamic_cast<const juce::DrawableComposite*>(&drawable))
    {
        const auto box = composite->getContentArea();
        if (!box.isEmpty())
            return box;
    }
    return drawable.getDrawableBounds();
}

juce::Image RenderDrawable(const juce::Drawable& drawable, int width, int height)
{
    juce::Image image(juce::Image::ARGB, std::max(1, width), std::max(1, height), true);
    juce::Graphics g(image);
    const juce::Rectangle<float> target(0.0f, 0.0f, static_cast<float>(image.getWidth()),
                                        static_cast<float>(image.getHeight()));
    drawable.draw(g, 1.0f,
                  juce::RectanglePlacement(juce::RectanglePlacement::stretchToFit).getTransformToFit(DrawableBox(drawable),
                                                                                                      target));
    return image;
}
}

HCURSOR CreateImageCursor(const juce::Image& image, int hotspotX, int hotspotY, float scale)
{
    const float s = scale > 0.0f ? scale : 1.0f;
    // A hotspot outside the picture is refused by the X server: keep it inside.
    hotspotX = juce::jlimit(0, std::max(0, image.getWidth() - 1), hotspotX);
    hotspotY = juce::jlimit(0, std::max(0, image.getHeight() - 1), hotspotY);
    auto cursor = std::make_unique<ImageCursor>(ImageCursor{
        image, hotspotX, hotspotY, s,
        juce::MouseCursor(juce::ScaledImage(image, s),
                          {static_cast<int>(static_cast<float>(hotspotX) / s), static_cast<int>(static_cast<float>(hotspotY) / s)})});
    const HCURSOR handle = reinterpret_cast<HCURSOR>(cursor.get());
    std::lock_guard<std::mutex> lock(gImageCursorMutex);
    ImageCursors()[handle] = std::move(cursor);
    return handle;
}

bool DestroyImageCursor(HCURSOR cursor)
{
    std::lock_guard<std::mutex> lock(gImageCursorMutex);
    return ImageCursors().erase(cursor) > 0;
}

bool IsImageCursor(HCURSOR cursor)
{
    std::lock_guard<std::mutex> lock(gImageCursorMutex);
    return ImageCursors().count(cursor) > 0;
}

bool GetImageCursorHotspot(HCURSOR cursor, POINT& hotspot)
{
    std::lock_guard<std::mutex> lock(gImageCursorMutex);
    auto it = ImageCursors().find(cursor);
    if (it == ImageCursors().end())
        return false;
    hotspot = POINT{it->second->hotspotX, it->second->hotspotY};
    return true;
}

juce::Image GetImageCursorImage(HCURSOR cursor)
{
    std::lock_guard<std::mutex> lock(gImageCursorMutex);
    auto it = ImageCursors().find(cursor);
    return it == ImageCursors().end() ? juce::Image() : it->second->image;
}

juce::MouseCursor MouseCursorOfImageCursor(HCURSOR cursor)
{
    std::lock_guard<std::mutex> lock(gImageCursorMutex);
    auto it = ImageCursors().find(cursor);
    if (it == ImageCursors().end())
        return juce::MouseCursor::NormalCursor;
    return it->second->cursor;
}

const TCursorTableRow CursorManager::kCursorTable[CursorManager::kNumCursors] = {
    {0, "palrez\\cursors\\cursor-play.svg", 7.0f, 2.0f},
    {1, "palrez\\cursors\\cursor-stop.svg", 7.0f, 2.0f},
    {2, "palrez\\cursors\\cursor-point-hand.svg", 7.0f, 2.0f},
    {3, "palrez\\cursors\\pencil1.svg", 0.0f, 21.0f},
    {4, "palrez\\cursors\\pencil-invalid.svg", 0.0f, 21.0f},
    {5, "palrez\\cursors\\drag.svg", 0.0f, 0.0f},
    {6, "palrez\\cursors\\cursor-flexaudio.svg", 12.5f, 7.8f},
    {7, "palrez\\cursors\\cursor-hand.svg", 8.5f, 3.0f},
    {8, "palrez\\cursors\\cursor-resize-sound.svg", 5.5f, 10.0f},
    {9, "palrez\\cursors\\cursor-line-move.svg", 9.5f, 5.5f},
    {10, "palrez\\cursors\\cursor-resize.svg", 11.5f, 12.5f},
    {11, "palrez\\cursors\\eraser.svg", 5.5f, 15.0f},
    {12, "palrez\\cursors\\sharp.svg", 0.0f, 0.0f},
    {13, "palrez\\cursors\\flat.svg", 0.0f, 0.0f},
    {14, "palrez\\cursors\\scissors.svg", 9.5f, 0.0f},
    {15, "palrez\\cursors\\nodrag.svg", 0.0f, 0.0f},
    {16, "palrez\\cursors\\cursor-ibeam.svg", 7.0f, 10.5f},
    {17, "palrez\\cursors\\cursor-move-pt.svg", 9.5f, 9.5f},
    {18, "palrez\\cursors\\resizetrackheader.svg", 10.5f, 11.5f},
    {19, "palrez\\cursors\\cursor-add-pt.svg", 10.5f, 10.5f},
    {20, "palrez\\cursors\\cursor-bend-pt.svg", 9.5f, 9.5f},
    {21, "palrez\\cursors\\cursor-pt-lift-lower.svg", 11.5f, 11.5f},
    {22, "palrez\\cursors\\adjust-controller.svg", 0.0f, 0.0f},
    {23, "palrez\\cursors\\cursor-brush.svg", 2.5f, 21.0f},
    {24, "palrez\\cursors\\cursor-delete-pt.svg", 9.5f, 9.5f},
    {25, "palrez\\cursors\\cursor-arrow.svg", 0.0f, 0.0f},
    {26, "palrez\\cursors\\cursor-resize-left.svg", 14.0f, 6.0f},
    {27, "palrez\\cursors\\cursor-resize-right.svg", 14.0f, 6.0f},
    {28, "palrez\\cursors\\cursor-flexaudio-left.svg", 13.0f, 8.0f},
    {29, "palrez\\cursors\\cursor-flexaudio-right.svg", 13.0f, 8.0f},
    {30, "palrez\\cursors\\cursor-resize-both.svg", 14.0f, 6.0f},
    {31, "palrez\\cursors\\drag-left-right.svg", 0.0f, 0.0f},
    {32, "palrez\\cursors\\drag-up-down.svg", 0.0f, 0.0f},
};

CursorManager::CursorManager() = default;

CursorManager::~CursorManager()
{
    for (juce::HashMap<int, TCursorEntry*>::Iterator it(m_entries); it.next();)
    {
        TCursorEntry* entry = it.getValue();
        if (entry->drawableBased && entry->id >= 0 && entry->id < kNumCursors && entry->handle)
            DestroyImageCursor(entry->handle);
        delete entry;
    }
    m_entries.clear();
}

float CursorManager::GetScaleUnderMouse() const
{
    if (m_scaleSource)
        return m_scaleSource();
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (auto* display = displays.getDisplayForPoint(juce::Desktop::getMousePosition()))
        return static_cast<float>(display->scale);
    return 1.0f;
}

int CursorManager::LoadCursors()
{
    return LoadCursorsFrom(juce::File(GetProgramFolder()));
}

int CursorManager::LoadCursorsFrom(const juce::File& programFolder)
{
    int loaded = 0;
    for (const auto& row : kCursorTable)
    {
        const juce::String relative = juce::String(row.file).replaceCharacter('\\', '/');
        const juce::File file(ResolveDataPath(programFolder.getChildFile(relative).getFullPathName().toStdString()));
        std::unique_ptr<juce::Drawable> copy;
        if (auto* images = gGuiToolkit.imageManager)
        {
            if (auto* shared = images->AddJuceImage(file.getFullPathName()))
                copy = shared->createCopy();
        }
        else if (file.existsAsFile())
        {
            copy = juce::Drawable::createFromImageFile(file);
        }
        if (!copy)
            continue;
        auto* entry = new TCursorEntry();
        entry->id = row.id;
        entry->drawableBased = true;
        entry->drawable = std::move(copy);
        entry->hotspotX = row.hotspotX;
        entry->hotspotY = row.hotspotY;
        RenderCursor(*entry, GetScaleUnderMouse());
        if (auto* old = m_entries[row.id])
        {
            if (old->handle)
                DestroyImageCursor(old->handle);
            delete old;
        }
        m_entries.set(row.id, entry);
        ++loaded;
    }
    return loaded;
}

void CursorManager::RenderCursor(TCursorEntry& entry, float scale)
{
    if (entry.handle)
        DestroyImageCursor(entry.handle);
    entry.handle = nullptr;
    if (!entry.drawable)
        return;
    const auto bounds = DrawableBox(*entry.drawable);
    const int width = static_cast<int>(bounds.getWidth() * scale);
    const int height = static_cast<int>(bounds.getHeight() * scale);
    entry.image = RenderDrawable(*entry.drawable, width, height);
    entry.handle = CreateImageCursor(entry.image, static_cast<int>(scale * entry.hotspotX),
                                     static_cast<int>(scale * entry.hotspotY), scale);
    entry.scale = scale;
    ++m_renderCount;
}

void CursorManager::EnsureRendered(TCursorEntry& entry)
{
    if (!entry.drawableBased)
        return;
    const float scale = GetScaleUnderMouse();
    if (scale != entry.scale || !entry.handle)
        RenderCursor(entry, scale);
}

const TCursorEntry* CursorManager::GetEntry(int id) const
{
    return m_entries.contains(id) ? m_entries[id] : nullptr;
}

bool CursorManager::HasCursor(int id) const
{
    return m_entries.contains(id);
}

HCURSOR CursorManager::GetCursor(int id)
{
    if (!m_entries.contains(id))
        return LoadCursorA(nullptr, IDC_ARROW);
    TCursorEntry* entry = m_entries[id];
    EnsureRendered(*entry);
    return entry->handle ? entry->handle : LoadCursorA(nullptr, IDC_ARROW);
}

juce::MouseCursor CursorManager::GetMouseCursor(int id)
{
    if (!m_entries.contains(id))
        return juce::MouseCursor();
    TCursorEntry* entry = m_entries[id];
    EnsureRendered(*entry);
    if (!entry->image.isValid())
        return juce::MouseCursor();
    return juce::MouseCursor(juce::ScaledImage(entry->image, entry->scale > 0.0f ? entry->scale : 1.0f),
                             {static_cast<int>(entry->hotspotX), static_cast<int>(entry->hotspotY)});
}

CursorManager& GetCursorManager()
{
    static CursorManager manager;
    return manager;
}
