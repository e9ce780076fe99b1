#include "skin/CSkin.h"

#include "display/DisplayHelpers.h"
#include "imagetools/CImage.h"
#include "imagetools/Gradients.h"
#include "skin/DataPaths.h"
#include "utilities/CIniSection.h"
#include "utilities/CIniValue.h"
#include "utilities/TextHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
std::string Trimmed(const std::string& text)
{
    size_t a = 0;
    size_t b = text.size();
    while (a < b && std::isspace(static_cast<unsigned char>(text[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1])))
        --b;
    return text.substr(a, b - a);
}

bool ReadNumber(const std::string& text, int& value)
{
    const std::string t = Trimmed(text);
    if (t.empty() || !StringIsNumericA(t.c_str()))
        return false;
    value = std::atoi(t.c_str());
    return true;
}

void CopyText(char* target, int size, const std::string& text)
{
    if (!target || size <= 0)
        return;
    std::snprintf(target, static_cast<size_t>(size), "%s", text.c_str());
}

TGradientLayer* CopyLayer(const TGradientLayer* layer)
{
    return layer ? new TGradientLayer(*layer) : nullptr;
}

juce::Image LoadImageFile(const char* path)
{
    std::string resolved = ResolveDataPath(path);
    juce::File file(resolved);
    if (!file.existsAsFile())
        file = FindProgramDataFile(path);
    if (!file.existsAsFile())
        return {};
    return juce::ImageFileFormat::loadFrom(file);
}

bool OpenCImageFile(CImage& image, const char* path)
{
    std::string resolved = ResolveDataPath(path);
    if (!juce::File(resolved).existsAsFile())
        resolved = FindProgramDataFile(path).getFullPathName().toStdString();
    if (!juce::File(resolved).existsAsFile())
        return false;
    return image.Open(resolved.c_str(), nullptr, true);
}
}

// --- TSkinElement ---------------------------------------------------------------

TSkinElement::TSkinElement() = default;

TSkinElement::TSkinElement(const TSkinElement& other)
{
    *this = other;
}

TSkinElement& TSkinElement::operator=(const TSkinElement& other)
{
    if (this == &other)
        return *this;
    ClearLayers();
    kind = other.kind;
    solidColour = other.solidColour;
    resourceId = other.resourceId;
    std::memcpy(path, other.path, sizeof(path));
    for (std::uint32_t i = 0; i < other.layers.GetCount(); ++i)
        if (auto* copy = CopyLayer(other.layers[i]))
            layers.Add(copy);
    return *this;
}

TSkinElement::~TSkinElement()
{
    ClearLayers();
}

void TSkinElement::ClearLayers()
{
    for (std::uint32_t i = 0; i < layers.GetCount(); ++i)
        delete layers[i];
    layers.Reset();
}

void TSkinElement::AddLayer(TGradientLayer* layer)
{
    if (layer)
        layers.Add(layer);
}

bool TSkinElement::RenderToCImage(CImage& image, const SIZE* size, HINSTANCE module) const
{
    switch (kind)
    {
    case kGradient:
    case kOwnerGradient:
        if (size && !image.SetSize(size->cx, size->cy, 24, true))
            return false;
        if (!image.IsValid())
            return false;
        image.MakeMultiLayerColorGradient(&layers, -1);
        return true;
    case kSolidColour:
        if (size && !image.SetSize(size->cx, size->cy, 24, true))
            return false;
        if (!image.IsValid())
            return false;
        image.ClearToColor(solidColour, false);
        return true;
    case kImageFile:
        if (!OpenCImageFile(image, path))
            return false;
        return !size || image.Scale(static_cast<unsigned short>(size->cx), static_cast<unsigned short>(size->cy),
                                    static_cast<TScaleAlgorithm>(0));
    case kImageResource:
        if (!image.LoadFromResource(static_cast<unsigned>(resourceId), module))
            return false;
        return !size || image.Scale(static_cast<unsigned short>(size->cx), static_cast<unsigned short>(size->cy),
                                    static_cast<TScaleAlgorithm>(0));
    case kTiledFile:
    {
        CImage tile;
        if (!OpenCImageFile(tile, path))
            return false;
        if (!size)
        {
            image = tile;
            return image.IsValid();
        }
        if (!image.SetSize(size->cx, size->cy, 24, true))
            return false;
        const int tw = tile.Width();
        const int th = tile.Height();
        if (tw <= 0 || th <= 0)
            return false;
        for (int y = 0; y < size->cy; y += th)
            for (int x = 0; x < size->cx; x += tw)
            {
                const RECT source{0, 0, std::min(tw, static_cast<int>(size->cx) - x),
                                  std::min(th, static_cast<int>(size->cy) - y)};
                image.CopySection(&tile, source, x, y, 100, false);
            }
        return true;
    }
    default:
        return false;
    }
}

bool TSkinElement::RenderToImage(juce::Image& image, const SIZE* size, HINSTANCE) const
{
    auto rescaled = [&](juce::Graphics::ResamplingQuality quality) {
        if (size && size->cx > 0 && size->cy > 0)
        {
            if (image.isValid())
                image = image.rescaled(size->cx, size->cy, quality);
            else
                image = juce::Image(juce::Image::ARGB, size->cx, size->cy, true);
        }
    };
    switch (kind)
    {
    case kGradient:
    case kOwnerGradient:
        rescaled(juce::Graphics::mediumResamplingQuality);
        if (!image.isValid())
            return false;
        return RenderGradientToImage(image, layers, 1);
    case kSolidColour:
        rescaled(juce::Graphics::mediumResamplingQuality);
        if (image.isValid())
            image.clear(image.getBounds(), ColourFromCOLORREF(solidColour));
        return image.isValid();
    case kImageFile:
    {
        juce::Image loaded = LoadImageFile(path);
        if (!loaded.isValid())
            return false;
        image = loaded;
        if (size && size->cx > 0 && size->cy > 0)
            image = image.rescaled(size->cx, size->cy, juce::Graphics::highResamplingQuality);
        return true;
    }
    case kImageResource:
        return true;
    case kTiledFile:
    {
        juce::Image tile = LoadImageFile(path);
        if (!tile.isValid())
            return false;
        if (!size)
        {
            image = tile;
            return true;
        }
        rescaled(juce::Graphics::mediumResamplingQuality);
        juce::Graphics g(image);
        for (int y = 0; y < size->cy; y += tile.getHeight())
            for (int x = 0; x < size->cx; x += tile.getWidth())
                g.drawImageAt(tile, x, y);
        return true;
    }
    default:
        return false;
    }
}

bool RenderGradientToImage(juce::Image& image, const CDynArray<TGradientLayer*>& layers, int mode)
{
    if (!image.isValid() || image.getFormat() == juce::Image::SingleChannel ||
        image.getFormat() == juce::Image::UnknownFormat)
        return false;
    CImage work;
    if (!work.SetSize(image.getWidth(), image.getHeight(), 24, true))
        return false;
    work.MakeMultiLayerColorGradient(&layers, mode);
    const juce::Image rendered = ImageFromCImage(work);
    if (!rendered.isValid())
        return false;
    juce::Image::BitmapData out(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            out.setPixelColour(x, y, rendered.getPixelAt(x, y).withAlpha(static_cast<juce::uint8>(255)));
    return true;
}

// --- CSkin ----------------------------------------------------------------------

CSkin::CSkin() = default;

CSkin::~CSkin() = default;

bool CSkin::LoadSkin(const char* path, HINSTANCE module)
{
    m_module = module;
    if (!path || !*path)
        return false;
    const std::string resolved = ResolveDataPath(path);
    m_loaded = m_reader.Init(resolved.c_str(), true);
    if (!m_loaded)
        return false;
    const std::string folder = juce::File(resolved).getParentDirectory().getFullPathName().toStdString();
    CopyText(m_folder, sizeof(m_folder), folder);
    ResolveReferences();
    return true;
}

void CSkin::ResolveReferences()
{
    for (unsigned s = 0; s < m_reader.NumSections(); ++s)
    {
        const unsigned count = m_reader.GetNumValues(static_cast<int>(s));
        for (unsigned v = 0; v < count; ++v)
        {
            const CIniValue* value = m_reader.GetValue(static_cast<int>(s), static_cast<int>(v));
            if (!value || !value->Value() || value->Value()[0] != '$')
                continue;
            std::string text = value->Value();
            bool resolved = false;
            for (int level = 0; level < 10 && !text.empty() && text[0] == '$'; ++level)
            {
                const size_t dot = text.find('.');
                if (dot == std::string::npos)
                    break;
                const std::string section = Trimmed(text.substr(1, dot - 1));
                const std::string key = Trimmed(text.substr(dot + 1));
                if (section.empty() || key.empty() || !m_reader.SectionExists(section.c_str()))
                    break;
                char buffer[512] = {};
                m_reader.GetString(section.c_str(), key.c_str(), "", buffer, sizeof(buffer));
                text = buffer;
                resolved = true;
            }
            // Still a reference after ten levels: left as written.
            if (resolved && !(text.size() > 0 && text[0] == '$' && text.find('.') != std::string::npos &&
                              m_reader.SectionExists(Trimmed(text.substr(1, text.find('.') - 1)).c_str())))
                m_reader.SetValue(static_cast<int>(s), static_cast<int>(v), text.substr(0, 511).c_str());
        }
    }
}

bool CSkin::GetString(const char* section, const char* key, const char* def, char* buffer, int length) const
{
    if (!buffer || length <= 0)
        return false;
    return m_reader.GetString(section, key, def ? def : "", buffer, static_cast<unsigned>(length));
}

int CSkin::GetInt(const char* section, const char* key, int def) const
{
    char buffer[128] = {};
    m_reader.GetString(section, key, "", buffer, sizeof(buffer));
    int value = def;
    if (buffer[0] && StringIsNumericA(buffer))
        std::sscanf(buffer, "%d", &value);
    return value;
}

int CSkin::GetInt(const juce::String& section, const juce::String& key, int def) const
{
    return GetInt(section.toRawUTF8(), key.toRawUTF8(), def);
}

double CSkin::GetDouble(const char* section, const char* key, double def) const
{
    char buffer[128] = {};
    m_reader.GetString(section, key, "", buffer, sizeof(buffer));
    double value = def;
    if (buffer[0] && StringIsFloatA(buffer))
        std::sscanf(buffer, "%lf", &value);
    return value;
}

double CSkin::GetDouble(const juce::String& section, const juce::String& key, double def) const
{
    return GetDouble(section.toRawUTF8(), key.toRawUTF8(), def);
}

bool CSkin::GetFilePath(const char* section, const char* key, char* buffer, int length) const
{
    if (!buffer || length <= 0)
        return false;
    buffer[0] = '\0';
    char value[260] = {};
    m_reader.GetString(section, key, "", value, sizeof(value));
    if (!value[0])
        return false;
    std::string joined = std::string(m_folder) + "/" + value;
    CopyText(buffer, length, ResolveDataPath(joined));
    return true;
}

bool CSkin::GetFilePath(const juce::String& section, const juce::String& key, char* buffer, int length) const
{
    return GetFilePath(section.toRawUTF8(), key.toRawUTF8(), buffer, length);
}

bool CSkin::GetFileElement(const char* section, const char* key, TSkinElement& element) const
{
    if (!section || !*section || !key || !*key)
        return false;
    char path[260];
    if (!GetFilePath(section, key, path, sizeof(path)))
        return false;
    element.kind = TSkinElement::kImageFile;
    CopyText(element.path, sizeof(element.path), path);
    return true;
}

juce::Colour CSkin::ReadColour(const char* section, const char* key, juce::Colour def) const
{
    if (!section || !*section || !key || !*key)
        return def;
    char buffer[256] = {};
    m_reader.GetString(section, key, "", buffer, sizeof(buffer));
    if (!buffer[0])
        return def;
    std::vector<int> numbers;
    size_t endOfThird = 0;
    const char* p = buffer;
    while (*p && numbers.size() < 4)
    {
        if (std::isdigit(static_cast<unsigned char>(*p)))
        {
            long value = 0;
            while (std::isdigit(static_cast<unsigned char>(*p)))
            {
                value = std::min(value * 10 + (*p - '0'), 100000L);
                ++p;
            }
            numbers.push_back(static_cast<int>(value));
            if (numbers.size() == 3)
                endOfThird = static_cast<size_t>(p - buffer);
        }
        else
        {
            ++p;
        }
    }
    if (numbers.size() == 1)
    {
        if (numbers[0] > 255)
            return def;
        const auto grey = static_cast<juce::uint8>(numbers[0]);
        return juce::Colour(grey, grey, grey);
    }
    if (numbers.size() < 3 || numbers[0] > 255 || numbers[1] > 255 || numbers[2] > 255)
        return def;
    if (numbers.size() == 3 && buffer[endOfThird] != '\0')
        return def;
    const int alpha = numbers.size() == 4 ? std::min(numbers[3], 255) : 255;
    return juce::Colour(static_cast<juce::uint8>(numbers[0]), static_cast<juce::uint8>(numbers[1]),
                        static_cast<juce::uint8>(numbers[2]), static_cast<juce::uint8>(alpha));
}

juce::Colour CSkin::ReadColour(const juce::String& section, const juce::String& key, juce::Colour def) const
{
    return ReadColour(section.toRawUTF8(), key.toRawUTF8(), def);
}

juce::Colour CSkin::GetColour(const char* section, const char* key, juce::Colour def) const
{
    return ReadColour(section, key, def);
}

juce::Colour CSkin::GetColour(const juce::String& section, const juce::String& key, juce::Colour def) const
{
    return ReadColour(section, key, def);
}

COLORREF CSkin::GetCOLORREF(const char* section, const char* key, COLORREF def) const
{
    const juce::Colour c = GetColour(section, key, ColourFromCOLORREF(def));
    return RGB(c.getRed(), c.getGreen(), c.getBlue());
}

bool CSkin::ReadSolidColour(const char* section, TSkinElement& element) const
{
    char buffer[256] = {};
    m_reader.GetString(section, "solid color", "", buffer, sizeof(buffer));
    if (buffer[0])
    {
        juce::StringArray parts;
        parts.addTokens(juce::String(buffer), ",", "");
        const int count = parts.size();
        int values[4] = {};
        bool ok = count == 1 || count == 3 || count == 4;
        for (int i = 0; ok && i < std::min(count, 3); ++i)
            ok = ReadNumber(parts[i].toStdString(), values[i]) && values[i] >= 0 && values[i] <= 255;
        if (ok)
        {
            element.kind = TSkinElement::kSolidColour;
            element.solidColour = count == 1 ? RGB(static_cast<BYTE>(values[0]), static_cast<BYTE>(values[0]),
                                                   static_cast<BYTE>(values[0]))
                                             : RGB(static_cast<BYTE>(values[0]), static_cast<BYTE>(values[1]),
                                                   static_cast<BYTE>(values[2]));
            return true;
        }
    }
    int rgb[3];
    const char* keys[3] = {"solid color.r", "solid color.g", "solid color.b"};
    for (int i = 0; i < 3; ++i)
    {
        char part[128] = {};
        m_reader.GetString(section, keys[i], "", part, sizeof(part));
        if (!ReadNumber(part, rgb[i]) || rgb[i] < 0 || rgb[i] > 255)
            return false;
    }
    element.kind = TSkinElement::kSolidColour;
    element.solidColour = RGB(static_cast<BYTE>(rgb[0]), static_cast<BYTE>(rgb[1]), static_cast<BYTE>(rgb[2]));
    return true;
}

bool CSkin::ReadGradient(const char* section, TSkinElement& element) const
{
    auto readInt = [&](const std::string& key, int& value) {
        char buffer[4096] = {};
        m_reader.GetString(section, key.c_str(), "", buffer, sizeof(buffer));
        return ReadNumber(buffer, value);
    };
    int layerCount = 0;
    if (!readInt("Num Layers", layerCount))
        return false;
    const std::string n;
    for (int layerNumber = 1; layerNumber <= layerCount; ++layerNumber)
    {
        const std::string u = std::to_string(layerNumber);
        auto layer = std::make_unique<TGradientLayer>();
        int value = 0;
        layer->opacity = readInt("Opacity." + u, value) ? (value < 1 ? 0 : value) : 100;
        int style = 0;
        if (!readInt("Style." + u, style) || style < 0 || style > 19)
            break;
        layer->gradient.options.type = static_cast<TGradientTypes>(style);
        if (layerNumber > 1)
        {
            int blend = 0;
            if (!readInt("Blend As Gradient." + u, blend))
                break;
            layer->blendAsGradient = blend != 0;
            int blendStyle = 0;
            if (!readInt("Blend Gradient Style." + u, blendStyle) || blendStyle < 0 || blendStyle > 19)
                break;
            layer->blendStyle = blendStyle;
        }
        else
        {
            int blendStyle = 20;
            layer->blendStyle = readInt("Blend Gradient Style." + u, blendStyle) ? blendStyle : 20;
        }
        int c[6];
        const char* names[6] = {"Start.R.", "Start.G.", "start.B.", "End.R.", "End.G.", "End.B."};
        bool ok = true;
        for (int i = 0; i < 6 && ok; ++i)
            ok = readInt(names[i] + u, c[i]) && c[i] >= 0 && c[i] <= 255;
        if (!ok)
            break;
        layer->gradient.startColour = RGB(static_cast<BYTE>(c[0]), static_cast<BYTE>(c[1]), static_cast<BYTE>(c[2]));
        layer->gradient.endColour = RGB(static_cast<BYTE>(c[3]), static_cast<BYTE>(c[4]), static_cast<BYTE>(c[5]));
        int extra = 0;
        if (!readInt("Num Extra Colors." + u, extra))
            break;
        for (int point = 1; point <= extra; ++point)
        {
            const std::string pu = std::to_string(point) + "." + u;
            int r, g, b, location;
            if (!readInt("Extra.R." + pu, r) || !readInt("Extra.G." + pu, g) || !readInt("Extra.B." + pu, b) ||
                !readInt("Extra Location." + pu, location) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 ||
                b > 255)
                break;
            TExtraGradientPoint stop;
            stop.colour = RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b));
            stop.position = location;
            layer->gradient.stops.Add(stop);
        }
        element.layers.Add(layer.release());
    }
    if (element.layers.GetCount() == 0)
        return false;
    element.kind = TSkinElement::kGradient;
    return true;
}

bool CSkin::GetElement(const char* name, TSkinElement& element, int depth) const
{
    if (!name || !*name)
        return false;
    element.ClearLayers();
    if (depth > m_maxDepth)
    {
        SetDefaultElement(name, element);
        return true;
    }
    char value[260] = {};
    m_reader.GetString(name, "use", "", value, sizeof(value));
    if (value[0])
    {
        const std::string other = value;
        return GetElement(other.c_str(), element, depth + 1);
    }
    if (ReadSolidColour(name, element))
        return true;
    for (const auto& [key, kind] : {std::pair<const char*, int>{"image fn", TSkinElement::kImageFile},
                                    std::pair<const char*, int>{"tiled fn", TSkinElement::kTiledFile}})
    {
        m_reader.GetString(name, key, "", value, sizeof(value));
        if (!value[0])
            continue;
        element.kind = kind;
        const std::string joined = ResolveDataPath(std::string(m_folder) + "/" + value);
        if (m_folder[0] && juce::File(joined).existsAsFile())
            CopyText(element.path, sizeof(element.path), joined);
        else
            CopyText(element.path, sizeof(element.path), value);
        return true;
    }
    m_reader.GetString(name, "image res ID", "", value, sizeof(value));
    int id = 0;
    if (ReadNumber(value, id) && id > 0)
    {
        element.kind = TSkinElement::kImageResource;
        element.resourceId = id;
        return true;
    }
    if (ReadGradient(name, element))
        return true;
    element.ClearLayers();
    SetDefaultElement(name, element);
    return false;
}

void CSkin::SetDefaultElement(const char*, TSkinElement& element) const
{
    element.ClearLayers();
    element.kind = TSkinElement::kGradient;
    auto* layer = new TGradientLayer();
    layer->opacity = 100;
    layer->gradient.options.type = kGradientTopToBottom;
    layer->gradient.startColour = RGB(102, 157, 240);
    layer->gradient.endColour = RGB(102, 157, 240);
    const struct
    {
        int location;
        COLORREF colour;
    } points[4] = {{390, RGB(231, 233, 254)}, {650, RGB(218, 236, 255)}, {230, RGB(194, 214, 251)},
                   {820, RGB(173, 204, 248)}};
    for (const auto& p : points)
    {
        TExtraGradientPoint stop;
        stop.colour = p.colour;
        stop.position = p.location;
        layer->gradient.stops.Add(stop);
    }
    element.layers.Add(layer);
}

bool CSkin::ElementNamesFile(const char* name) const
{
    TSkinElement element;
    return GetElement(name, element, 1) &&
           (element.kind == TSkinElement::kImageFile || element.kind == TSkinElement::kTiledFile) && element.path[0];
}

CSkin& GetGlobalSkin()
{
    static CSkin skin;
    return skin;
}

COLORREF GetSkinElementColour(const char* name, COLORREF def)
{
    TSkinElement element;
    if (GetGlobalSkin().GetElement(name, element, 1))
        return element.solidColour;
    return def;
}
