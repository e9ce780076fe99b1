// The shared, reference-counted cache of the images the GUI draws: images of
// the library's own readers, JUCE drawables, SVG drawables and rasterized SVG
// images, each looked up by the path it was loaded from. What it returns
// belongs to it: holders give references back and never delete.
#pragma once

#include "platform/winsync.h"

class CImage;
class CHashTable;
namespace juce
{
class Drawable;
class DrawableComposite;
class File;
class Image;
class String;
}

class CImageManager
{
public:
    CImageManager();
    ~CImageManager();
    CImageManager(const CImageManager&) = delete;
    CImageManager& operator=(const CImageManager&) = delete;

    CImage* AddImage(const char* path);
    juce::Drawable* AddJuceImage(const char* path);
    juce::Drawable* AddJuceImage(const juce::String& path);
    juce::DrawableComposite* AddSVGImage(const char* path);

    // A drawable of the image file, not kept by any manager; an SVG is sized
    // by its viewBox. Null when the file cannot be read.
    static juce::Drawable* LoadDrawableFile(const juce::File& file);
    juce::Image* AddRasterizedSVGImage(const char* path, int width, int height);
    juce::Image* AddRasterizedSVGImage(const juce::String& path, int width, int height);

    // Counted lookups: delta is added to the reference count (0 looks only; -1 gives one back).
    CImage* FindImage(const char* name, int delta);
    juce::Drawable* FindJuceImage(const char* name, int delta);
    juce::DrawableComposite* FindSVGImage(const char* name, int delta);
    juce::Image* FindRasterizedSVGImage(const char* path, int width, int height, int delta);

    CImage* FindImage(const char* name) { return FindImage(name, 0); }
    juce::Drawable* FindJuceImage(const char* name) { return FindJuceImage(name, 0); }
    juce::DrawableComposite* FindSVGImage(const char* name) { return FindSVGImage(name, 0); }
    juce::Image* FindRasterizedSVGImage(const char* path, int width, int height)
    {
        return FindRasterizedSVGImage(path, width, height, 1);
    }

    CImage* RemoveImage(const char* name) { return FindImage(name, -1); }
    void RemoveJuceImage(juce::Drawable* drawable);
    juce::DrawableComposite* RemoveSVGImage(const char* name) { return FindSVGImage(name, -1); }
    juce::DrawableComposite* RemoveSVGImage(const juce::String& name);
    juce::Image* RemoveRasterizedSVGImage(const char* path, int width, int height)
    {
        return FindRasterizedSVGImage(path, width, height, -1);
    }
    juce::Image* RemoveRasterizedSVGImage(const juce::String& path, int width, int height);

protected:
    juce::Drawable* RemoveJuceImage(const char* name) { return FindJuceImage(name, -1); }
    juce::Drawable* RemoveJuceImage(const juce::String& name);
    static juce::String CreateRasterizedName(const char* path, int width, int height);
    void Lock() { EnterCriticalSection(&m_lock); }
    void Unlock() { LeaveCriticalSection(&m_lock); }

private:
    struct DrawableMap;

    CHashTable* m_images;
    CHashTable* m_svgs;
    CHashTable* m_rasterized;
    CHashTable* m_drawables;
    CRITICAL_SECTION m_lock;
    DrawableMap* m_drawableMap;
};
