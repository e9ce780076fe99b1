// One picture item of the image list control and the unit the thumbnail cache
// reads and writes: an image file path, its raster image or vector drawable,
// and the item's settings.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace juce
{
class Image;
class Drawable;
}

class CThumbnail
{
public:
    using RenderCallback = bool (*)(CThumbnail* thumbnail, std::uintptr_t userValue);

    enum TFileType
    {
        kFilePng = 0,
        kFileJpeg = 1,
        kFileGif = 2,
        kFileSvg = 3,
        kFileUnknown = 4,
    };

    CThumbnail();
    CThumbnail(const CThumbnail& other);
    virtual CThumbnail& operator=(const CThumbnail& other);
    virtual ~CThumbnail();

    bool LoadFromFile(const char* path);
    static int DetectFileType(const char* path);
    void ScaleTo(int width, int height);
    void CopyScaledFrom(int width, int height, const CThumbnail& source);
    void FlattenOnto(COLORREF background);
    bool FlipVertically();
    const char* GetDisplayName() const { return m_caption.empty() ? nullptr : m_caption.c_str(); }
    void SetCaption(const char* caption) { m_caption = caption != nullptr ? caption : ""; }
    void ReleaseImage();

    int GetWidth() const;
    int GetHeight() const;
    int GetBitsPerPixel() const;
    int GetRowStride() const;
    // Rows top-down as the image holds them; null without a valid image.
    const unsigned char* GetPixelData() const;

    bool HasValidImage() const;
    const juce::Image* GetImage() const { return m_image.get(); }
    const juce::Drawable* GetDrawable() const { return m_drawable.get(); }
    void SetImage(const juce::Image& image);

    const std::string& GetPath() const { return m_path; }
    void SetPath(const std::string& path) { m_path = path; }

    // Item settings (the image list control fills and reads these).
    std::uint8_t m_selected = 0;
    std::uint8_t m_checkState = 0;
    std::uint8_t m_ready = 0;
    std::int32_t m_tag = 1;
    std::string m_folder;
    RenderCallback m_renderCallback = nullptr;
    std::uintptr_t m_renderUserValue = 0;
    std::int32_t m_sourceWidth = 0;
    std::int32_t m_sourceHeight = 0;
    std::uint8_t m_replaceList = 0;
    std::int32_t m_userValue2 = 0;
    std::int32_t m_layout[14] = {4, 150, 0, 0, 0, 0, 0, 0, 12, 12, 100, 100, 0, 0};
    std::string m_extraTooltip;
    COLORREF m_backgroundColour;
    std::uint8_t m_fillBackground = 0;

private:
    std::string m_caption;
    std::unique_ptr<juce::Drawable> m_drawable;
    std::unique_ptr<juce::Image> m_image;
    std::string m_path;
};
