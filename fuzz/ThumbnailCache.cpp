// The thumbnail disk cache: the first byte picks which of its four files
// (directory table, entries, pixels, free-block log) the rest replaces in a
// cache the cache made itself; then it is opened, read, written and trimmed
// as the image browser does.
#include "FuzzSupport.h"
#include "ThumbnailWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct World
{
    std::string base, work;
    std::vector<std::string> pictures;
    // The cache's file names in kind-byte order.
    std::vector<std::string> files;
};

World& TheWorld()
{
    static World* world = [] {
        auto* w = new World();
        w->base = fuzz::Scratch() + "/thumbs-base";
        w->work = fuzz::Scratch() + "/thumbs";
        w->pictures = fuzz::ThumbnailPictures(fuzz::Scratch() + "/pictures");
        w->files = fuzz::MakeThumbnailCache(w->base, w->pictures);
        if (w->files.empty())
            std::fprintf(stderr, "the base thumbnail cache was not made\n");
        return w;
    }();
    return *world;
}
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = TheWorld();
    const int kind = fuzz::TakeKind(data, size, 4);
    if (kind < 0 || w.files.empty())
        return 0;
    std::error_code ec;
    std::filesystem::remove_all(w.work, ec);
    std::filesystem::copy(w.base, w.work, ec);
    const std::string target = w.work + "/" + w.files[static_cast<std::size_t>(kind)];
    if (std::FILE* f = std::fopen(target.c_str(), "wb"))
    {
        if (size > 0)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CThumbnailCache cache;
    if (!cache.SetFolder(w.work.c_str()) || !cache.Open(fuzz::kThumbSize, fuzz::kThumbSize, fuzz::kThumbPrefix))
        return 0;
    for (const std::string& path : w.pictures)
    {
        CThumbnailCache::TThumbHeader header;
        cache.GetEntryInfo(path.c_str(), header);
        CThumbnail thumbnail;
        thumbnail.SetPath(path);
        cache.ReadThumbnail(thumbnail);
    }
    fuzz::StoreThumbnail(cache, w.pictures[2]);
    cache.RemoveThumbnail(w.pictures[0].c_str());
    cache.FreeBlockCount(thumbcache::kFreePixelBlock);
    return 0;
}
