// The skin: every control's images, tiled textures, solid colours, multi-layer
// gradients, numbers and file names, looked up by element (section) name in one
// ini file. Lookups never fail: a missing element gives the default element, a
// missing value the caller's default.
#pragma once

#include "platform/win32/winuser.h"
#include "utilities/CDynArray.h"
#include "utilities/CIniFileReader.h"

class CImage;
struct TGradientLayer;

namespace juce
{
class Colour;
class Image;
class String;
}

// A skin element record that callers own and the skin fills.
struct TSkinElement
{
    enum Kind : int
    {
        kGradient = 0,
        kSolidColour = 1,
        kImageFile = 2,
        kImageResource = 3,
        kTiledFile = 4,
        // A gradient whose layers the owner fills itself (texture panels only).
        kOwnerGradient = 5,
    };

    TSkinElement();
    TSkinElement(const TSkinElement& other); // layers deep-copied
    TSkinElement& operator=(const TSkinElement& other);
    ~TSkinElement();

    void ClearLayers();
    // Takes ownership of the layer.
    void AddLayer(TGradientLayer* layer);
    int NumLayers() const { return layers.GetCount(); }

    bool RenderToCImage(CImage& image, const SIZE* size, HINSTANCE module) const;
    bool RenderToImage(juce::Image& image, const SIZE* size, HINSTANCE module) const;

    int kind = kSolidColour;
    CDynArray<TGradientLayer*> layers{8};
    COLORREF solidColour = RGB(243, 243, 240);
    int resourceId = 0;
    char path[260] = {};
};

// Renders gradient layers over the whole image (ARGB or RGB); false for other formats.
bool RenderGradientToImage(juce::Image& image, const CDynArray<TGradientLayer*>& layers, int mode);

class CSkin
{
public:
    CSkin();
    virtual ~CSkin();
    CSkin(const CSkin&) = delete;
    CSkin& operator=(const CSkin&) = delete;

    // Loads the skin file and resolves its "$section.key" references.
    bool LoadSkin(const char* path, HINSTANCE module);
    bool IsLoaded() const { return m_loaded; }
    const char* GetSkinFolder() const { return m_folder; }
    HINSTANCE GetModule() const { return m_module; }

    bool GetString(const char* section, const char* key, const char* def, char* buffer, int length) const;
    int GetInt(const char* section, const char* key, int def) const;
    int GetInt(const juce::String& section, const juce::String& key, int def) const;
    double GetDouble(const char* section, const char* key, double def) const;
    double GetDouble(const juce::String& section, const juce::String& key, double def) const;
    bool GetFilePath(const char* section, const char* key, char* buffer, int length) const;
    bool GetFilePath(const juce::String& section, const juce::String& key, char* buffer, int length) const;
    bool GetFileElement(const char* section, const char* key, TSkinElement& element) const;
    juce::Colour GetColour(const char* section, const char* key, juce::Colour def) const;
    juce::Colour GetColour(const juce::String& section, const juce::String& key, juce::Colour def) const;
    COLORREF GetCOLORREF(const char* section, const char* key, COLORREF def) const;
    // The colour in ARGB, or def when the value is not a colour.
    juce::Colour ReadColour(const char* section, const char* key, juce::Colour def) const;
    juce::Colour ReadColour(const juce::String& section, const juce::String& key, juce::Colour def) const;
    bool GetElement(const char* name, TSkinElement& element, int depth = 1) const;
    virtual void SetDefaultElement(const char* name, TSkinElement& element) const;
    // Whether the element exists and names an image file (kinds 2 and 4).
    bool ElementNamesFile(const char* name) const;

    static constexpr int kMaxUseDepth = 10;

private:
    void ResolveReferences();
    bool ReadSolidColour(const char* section, TSkinElement& element) const;
    bool ReadGradient(const char* section, TSkinElement& element) const;

    CIniFileReader m_reader;
    int m_maxDepth = kMaxUseDepth;
    char m_folder[260] = {};
    HINSTANCE m_module = nullptr;
    bool m_loaded = false;
};

// The program's skin.
CSkin& GetGlobalSkin();
// The solid colour of an element of the global skin, else def.
COLORREF GetSkinElementColour(const char* name, COLORREF def);
