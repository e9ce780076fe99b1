// An image file of one kind (its extension set by the build) opened as the
// program opens pictures; JPEG, PNG and metafiles also from memory.
#include "FuzzSupport.h"

#include "imagetools/CImage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::WriteInput("input" FUZZ_IMAGE_EXTENSION, data, size);
    {
        CImage image;
        if (image.Open(path.c_str(), nullptr, false) && image.Width() > 0 && image.Height() > 0)
            image.GetRGBA(static_cast<unsigned>(image.Width() - 1), static_cast<unsigned>(image.Height() - 1));
    }
    std::vector<unsigned char> bytes(data, data + size);
    const std::string ext = FUZZ_IMAGE_EXTENSION;
    if (ext == ".jpg")
    {
        CImage full;
        full.LoadJpegFromMemoryBuffer(bytes.data(), static_cast<int>(bytes.size()), nullptr);
        CImage scaled;
        POINT limit{64, 48};
        scaled.LoadJpegFromMemoryBuffer(bytes.data(), static_cast<int>(bytes.size()), &limit);
    }
    else if (ext == ".png")
    {
        CImage image;
        image.LoadPNGFromMemoryBuffer(bytes.data(), static_cast<int>(bytes.size()));
    }
    else if (ext == ".wmf")
    {
        CImage image;
        image.LoadWMFFromMemoryBuffer(bytes.data(), static_cast<int>(bytes.size()));
    }
    return 0;
}
