// A thumbnail cache made by the cache itself, shared by its fuzz target and
// the seed maker: two pictures in a folder, their thumbnails stored, and the
// cache's four files by the kind byte the target gives them.
#pragma once

#include "imagebrowser/CThumbnail.h"
#include "imagebrowser/CThumbnailCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace fuzz
{
constexpr int kThumbSize = 32;
constexpr const char* kThumbPrefix = "fz";

// The cache's files in kind-byte order: directory table, entries, pixels, free-block log.
inline std::vector<std::string> ThumbnailFiles(const CThumbnailCache& cache)
{
    return {cache.DirectoryTablePath(), cache.EntryFilePath(0), cache.PixelFilePath(0), cache.FreeLogPath()};
}

// Pictures on disk: a gradient (stored raw), a solid block (run-length) and one never stored.
inline std::vector<std::string> ThumbnailPictures(const std::string& folder)
{
    juce::File(juce::String::fromUTF8(folder.c_str())).createDirectory();
    std::vector<std::string> paths;
    for (int n = 0; n < 3; ++n)
    {
        const std::string path = folder + "/picture" + std::to_string(n) + ".png";
        paths.push_back(path);
        juce::File file(juce::String::fromUTF8(path.c_str()));
        if (file.existsAsFile())
            continue;
        juce::Image image(juce::Image::RGB, 12 + n, 9 + n, true);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt(x, y, n == 1 ? juce::Colours::orange
                                              : juce::Colour(static_cast<juce::uint8>(x * 20),
                                                             static_cast<juce::uint8>(y * 25), 90));
        juce::FileOutputStream out(file);
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream(image, out);
    }
    return paths;
}

inline bool StoreThumbnail(CThumbnailCache& cache, const std::string& path)
{
    juce::Image image = juce::ImageFileFormat::loadFrom(juce::File(juce::String::fromUTF8(path.c_str())));
    if (!image.isValid())
        return false;
    CThumbnail thumbnail;
    thumbnail.SetPath(path);
    thumbnail.SetImage(image);
    return cache.AddThumbnail(&thumbnail, image.getWidth() * 4, image.getHeight() * 4);
}

// Makes the cache in folder with the three pictures stored and the last
// removed again (so the free-block log has a record). Its files' names in
// kind-byte order; empty when it could not be made.
inline std::vector<std::string> MakeThumbnailCache(const std::string& folder, const std::vector<std::string>& pictures)
{
    juce::File(juce::String::fromUTF8(folder.c_str())).deleteRecursively();
    CThumbnailCache cache;
    if (!cache.SetFolder(folder.c_str()) || !cache.Open(kThumbSize, kThumbSize, kThumbPrefix))
        return {};
    if (!StoreThumbnail(cache, pictures[0]) || !StoreThumbnail(cache, pictures[1]) ||
        !StoreThumbnail(cache, pictures[2]))
        return {};
    cache.RemoveThumbnail(pictures[2].c_str());
    std::vector<std::string> names;
    for (const std::string& path : ThumbnailFiles(cache))
        names.push_back(juce::File(juce::String::fromUTF8(path.c_str())).getFileName().toStdString());
    return names;
}
}
