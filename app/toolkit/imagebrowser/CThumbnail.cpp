#include "imagebrowser/CThumbnail.h"

#include "display/DisplayHelpers.h"
#include "platform/picturesides.h"
#include "platform/win32/winuser.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

CThumbnail::CThumbnail() : m_backgroundColour(GetSysColor(COLOR_WINDOW)) {}

CThumbnail::CThumbnail(const CThumbnail& other) : CThumbnail()
{
    *this = other;
}

CThumbnail::~CThumbnail() = default;

CThumbnail& CThumbnail::operator=(const CThumbnail& other)
{
    if (this == &other)
        return *this;
    m_selected = 0;
    m_checkState = other.m_checkState;
    m_ready = other.m_ready;
    m_tag = other.m_tag;
    m_folder = other.m_folder;
    m_renderCallback = other.m_renderCallback;
    m_renderUserValue = other.m_renderUserValue;
    m_sourceWidth = other.m_sourceWidth;
    m_sourceHeight = other.m_sourceHeight;
    m_replaceList = other.m_replaceList;
    m_userValue2 = other.m_userValue2;
    std::memcpy(m_layout, other.m_layout, sizeof(m_layout));
    m_extraTooltip = other.m_extraTooltip;
    m_backgroundColour = other.m_backgroundColour;
    m_fillBackground = other.m_fillBackground;
    m_caption = other.m_caption;
    m_path = other.m_path;
    m_image.reset(other.m_image ? new juce::Image(other.m_image->createCopy()) : nullptr);
    m_drawable = other.m_drawable ? other.m_drawable->createCopy() : nullptr;
    return *this;
}

int CThumbnail::DetectFileType(const char* path)
{
    if (path == nullptr)
        return kFileUnknown;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return kFileUnknown;
    unsigned char head[512] = {};
    const size_t got = std::fread(head, 1, sizeof(head), file);
    std::fclose(file);
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (got >= 8 && std::memcmp(head, png, 8) == 0)
        return kFilePng;
    if (got >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return kFileJpeg;
    if (got >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
        return kFileGif;
    const std::string text(reinterpret_cast<const char*>(head), got);
    if (text.find("<svg") != std::string::npos)
        return kFileSvg;
    return kFileUnknown;
}

bool CThumbnail::LoadFromFile(const char* path)
{
    struct stat info {};
    if (path == nullptr || ::stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const int type = DetectFileType(path);
    if (type == kFileUnknown)
        return false;
    const juce::File file(juce::String::fromUTF8(path));
    if (type == kFileSvg)
    {
        const juce::MessageManagerLock lock;
        m_image.reset();
        std::unique_ptr<juce::Drawable> drawable(LoadDrawableFromFile(file));
        m_drawable.reset();
        if (drawable != nullptr && dynamic_cast<juce::DrawableComposite*>(drawable.get()) != nullptr)
            m_drawable = drawable->createCopy();
        if (m_drawable == nullptr)
            return false;
        m_path = path;
        return true;
    }
    m_drawable.reset();
    // The decoder allocates what the header claims: pictures beyond these
    // sides or this many pixels (256 MB as ARGB) are not read.
    constexpr std::uint32_t kMaxSide = 1u << 15;
    constexpr std::uint64_t kMaxPixels = 1ull << 26;
    std::uint32_t width = 0, height = 0;
    if (!pv::ReadPictureFileSides(path, width, height) || !pv::PictureSidesWithin(width, height, kMaxSide, kMaxPixels))
    {
        m_image.reset();
        return false;
    }
    juce::Image loaded = juce::ImageFileFormat::loadFrom(file);
    if (!loaded.isValid())
    {
        m_image.reset();
        return false;
    }
    m_image = std::make_unique<juce::Image>(loaded);
    return true;
}

void CThumbnail::ScaleTo(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    if (HasValidImage())
    {
        m_image = std::make_unique<juce::Image>(
            m_image->rescaled(width, height, juce::Graphics::highResamplingQuality));
        return;
    }
    if (m_drawable == nullptr)
        return;
    juce::Image out(juce::Image::RGB, width, height, true);
    {
        juce::Graphics g(out);
        if (m_fillBackground != 0)
            g.fillAll(ColourFromCOLORREF(m_backgroundColour));
        m_drawable->drawWithin(g, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)),
                               juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop |
                                   juce::RectanglePlacement::onlyReduceInSize,
                               1.0f);
    }
    m_image = std::make_unique<juce::Image>(out);
}

void CThumbnail::CopyScaledFrom(int width, int height, const CThumbnail& source)
{
    if (source.m_drawable != nullptr)
    {
        const juce::MessageManagerLock lock;
        m_drawable = source.m_drawable->createCopy();
        m_image.reset();
    }
    else if (source.HasValidImage())
    {
        m_drawable.reset();
        m_image = std::make_unique<juce::Image>(source.m_image->createCopy());
    }
    else
    {
        return;
    }
    m_backgroundColour = source.m_backgroundColour;
    m_fillBackground = source.m_fillBackground;
    ScaleTo(width, height);
}

void CThumbnail::FlattenOnto(COLORREF background)
{
    if (!HasValidImage() || m_image->getFormat() != juce::Image::ARGB)
        return;
    const int width = m_image->getWidth();
    const int height = m_image->getHeight();
    juce::Image out(juce::Image::RGB, width, height, false);
    const juce::Image::BitmapData from(*m_image, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to(out, juce::Image::BitmapData::writeOnly);
    const int backRed = GetRValue(background);
    const int backGreen = GetGValue(background);
    const int backBlue = GetBValue(background);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const juce::Colour c = from.getPixelColour(x, y);
            const int a = c.getAlpha();
            const auto mix = [a](int colour, int back) {
                return static_cast<juce::uint8>((colour * a + back * (255 - a)) / 255);
            };
            to.setPixelColour(x, y, juce::Colour(mix(c.getRed(), backRed), mix(c.getGreen(), backGreen),
                                                 mix(c.getBlue(), backBlue)));
        }
    m_image = std::make_unique<juce::Image>(out);
}

bool CThumbnail::FlipVertically()
{
    if (!HasValidImage())
        return false;
    juce::Image::BitmapData data(*m_image, juce::Image::BitmapData::readWrite);
    const int rowBytes = data.width * data.pixelStride;
    std::vector<unsigned char> swap(static_cast<size_t>(rowBytes));
    for (int top = 0, bottom = data.height - 1; top < bottom; ++top, --bottom)
    {
        std::memcpy(swap.data(), data.getLinePointer(top), swap.size());
        std::memcpy(data.getLinePointer(top), data.getLinePointer(bottom), swap.size());
        std::memcpy(data.getLinePointer(bottom), swap.data(), swap.size());
    }
    return true;
}

void CThumbnail::ReleaseImage()
{
    m_image.reset();
    m_drawable.reset();
}

bool CThumbnail::HasValidImage() const
{
    return m_image != nullptr && m_image->isValid();
}

void CThumbnail::SetImage(const juce::Image& image)
{
    m_image = std::make_unique<juce::Image>(image);
}

int CThumbnail::GetWidth() const
{
    if (HasValidImage())
        return m_image->getWidth();
    if (m_drawable != nullptr)
        return static_cast<int>(m_drawable->getDrawableBounds().getWidth());
    return 0;
}

int CThumbnail::GetHeight() const
{
    if (HasValidImage())
        return m_image->getHeight();
    if (m_drawable != nullptr)
        return static_cast<int>(m_drawable->getDrawableBounds().getHeight());
    return 0;
}

int CThumbnail::GetBitsPerPixel() const
{
    if (!HasValidImage())
        return 0;
    switch (m_image->getFormat())
    {
    case juce::Image::SingleChannel: return 8;
    case juce::Image::ARGB: return 32;
    default: return 24;
    }
}

int CThumbnail::GetRowStride() const
{
    if (!HasValidImage())
        return 0;
    const juce::Image::BitmapData data(*m_image, juce::Image::BitmapData::readOnly);
    return data.lineStride;
}

const unsigned char* CThumbnail::GetPixelData() const
{
    if (!HasValidImage())
        return nullptr;
    const juce::Image::BitmapData data(*m_image, juce::Image::BitmapData::readOnly);
    return data.data;
}
