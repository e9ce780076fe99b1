#include "imagetools/CImageManager.h"

#include "imagetools/CImage.h"
#include "utilities/CHashTable.h"
#include "utilities/CMyArrayList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
constexpr size_t kNameSize = 4096;

struct ImageRecord
{
    CImage* image = nullptr;
    int32_t count = 0;
};

struct DrawableRecord
{
    juce::Drawable* drawable = nullptr;
    int32_t count = 0;
    char name[kNameSize] = {};
};

struct SvgRecord
{
    juce::DrawableComposite* composite = nullptr;
    int32_t count = 0;
    char name[kNameSize] = {};
};

struct RasterRecord
{
    juce::Image* image = nullptr;
    int32_t count = 0;
    juce::String name;
};

template <class Record>
Record* AsRecord(std::int64_t value)
{
    return reinterpret_cast<Record*>(static_cast<std::intptr_t>(value));
}

template <class Record>
std::int64_t AsValue(Record* record)
{
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(record));
}

// The file for a path: relative paths are taken against the current folder.
juce::File FileOf(const char* path)
{
    const juce::String text = juce::String::fromUTF8(path);
    return juce::File::isAbsolutePath(text) ? juce::File(text)
                                            : juce::File::getCurrentWorkingDirectory().getChildFile(text);
}

// Every record of a table, for destruction.
template <class Fn>
void ForEachEntry(CHashTable* table, Fn fn)
{
    for (unsigned b = 0; b < table->GetNumTables(); ++b)
    {
        CMyArrayList* bucket = table->GetTable(b);
        for (int i = 0; bucket && i < bucket->NumNodes(); ++i)
        {
            std::int64_t value = 0;
            bucket->Index(i, &value);
            fn(value);
        }
    }
}
}

struct CImageManager::DrawableMap
{
    juce::HashMap<juce::Drawable*, void*> map{101};
};

namespace
{
class ManagerLock
{
public:
    explicit ManagerLock(CRITICAL_SECTION& section) : m_section(section) { EnterCriticalSection(&m_section); }
    ~ManagerLock() { LeaveCriticalSection(&m_section); }
    ManagerLock(const ManagerLock&) = delete;
    ManagerLock& operator=(const ManagerLock&) = delete;

private:
    CRITICAL_SECTION& m_section;
};
}

CImageManager::CImageManager()
    : m_images(new CHashTable(25)),
      m_svgs(new CHashTable(25)),
      m_rasterized(new CHashTable(25)),
      m_drawables(new CHashTable(25)),
      m_drawableMap(new DrawableMap())
{
    InitializeCriticalSection(&m_lock);
}

CImageManager::~CImageManager()
{
    ForEachEntry(m_images, [](std::int64_t v) {
        ImageRecord* r = AsRecord<ImageRecord>(v);
        delete r->image;
        delete r;
    });
    ForEachEntry(m_svgs, [](std::int64_t v) {
        SvgRecord* r = AsRecord<SvgRecord>(v);
        delete r->composite;
        delete r;
    });
    ForEachEntry(m_rasterized, [](std::int64_t v) {
        RasterRecord* r = AsRecord<RasterRecord>(v);
        delete r->image;
        delete r;
    });
    // Drawables still registered are left alone: the GUI has shut down by now.
    ForEachEntry(m_drawables, [](std::int64_t v) { delete AsRecord<DrawableRecord>(v); });
    m_images->RemoveAll();
    m_svgs->RemoveAll();
    m_rasterized->RemoveAll();
    m_drawables->RemoveAll();
    delete m_images;
    delete m_svgs;
    delete m_rasterized;
    delete m_drawables;
    DeleteCriticalSection(&m_lock);
    delete m_drawableMap;
}

CImage* CImageManager::FindImage(const char* name, int delta)
{
    if (!name || !*name)
        return nullptr;
    ManagerLock lock(m_lock);
    std::int64_t value = 0;
    if (!m_images->Find(name, value))
        return nullptr;
    ImageRecord* r = AsRecord<ImageRecord>(value);
    r->count += delta;
    if (r->count > 0)
        return r->image;
    m_images->Remove(const_cast<char*>(r->image->FileName()), value);
    delete r->image;
    delete r;
    return nullptr;
}

juce::Drawable* CImageManager::FindJuceImage(const char* name, int delta)
{
    if (!name || !*name)
        return nullptr;
    ManagerLock lock(m_lock);
    std::int64_t value = 0;
    if (!m_drawables->Find(name, value))
        return nullptr;
    DrawableRecord* r = AsRecord<DrawableRecord>(value);
    r->count += delta;
    if (r->count > 0)
        return r->drawable;
    m_drawables->Remove(r->name, value);
    m_drawableMap->map.remove(r->drawable);
    delete r->drawable;
    delete r;
    return nullptr;
}

juce::DrawableComposite* CImageManager::FindSVGImage(const char* name, int delta)
{
    if (!name || !*name)
        return nullptr;
    ManagerLock lock(m_lock);
    std::int64_t value = 0;
    if (!m_svgs->Find(name, value))
        return nullptr;
    SvgRecord* r = AsRecord<SvgRecord>(value);
    r->count += delta;
    if (r->count > 0)
        return r->composite;
    m_svgs->Remove(r->name, value);
    delete r->composite;
    delete r;
    return nullptr;
}

juce::Image* CImageManager::FindRasterizedSVGImage(const char* path, int width, int height, int delta)
{
    if (!path)
        return nullptr;
    const juce::String name = CreateRasterizedName(path, width, height);
    ManagerLock lock(m_lock);
    std::int64_t value = 0;
    if (!m_rasterized->Find(name.toRawUTF8(), value))
        return nullptr;
    RasterRecord* r = AsRecord<RasterRecord>(value);
    r->count += delta;
    if (r->count > 0)
        return r->image;
    m_rasterized->Remove(const_cast<char*>(r->name.toRawUTF8()), value);
    delete r->image;
    delete r;
    return nullptr;
}

juce::String CImageManager::CreateRasterizedName(const char* path, int width, int height)
{
    if (!path)
        return {};
    return juce::String::fromUTF8(path) + "&width=" + juce::String(width) + "&height=" + juce::String(height);
}

CImage* CImageManager::AddImage(const char* path)
{
    ManagerLock lock(m_lock);
    if (CImage* hit = FindImage(path, 1))
        return hit;
    if (!path || !*path)
        return nullptr;
    auto image = std::make_unique<CImage>();
    if (!image->Open(path, nullptr, true) || !image->IsValid() || !image->FileName())
        return nullptr;
    auto* record = new ImageRecord{image.release(), 1};
    m_images->AddEntry(const_cast<char*>(record->image->FileName()), AsValue(record));
    return record->image;
}

juce::Drawable* CImageManager::AddJuceImage(const juce::String& path)
{
    return AddJuceImage(path.toRawUTF8());
}

juce::Drawable* CImageManager::LoadDrawableFile(const juce::File& file)
{
    std::unique_ptr<juce::Drawable> drawable = juce::Drawable::createFromImageFile(file);
    if (!drawable)
        return nullptr;
    if (file.getFileExtension().equalsIgnoreCase(".svg"))
    {
        const juce::String text = file.loadFileAsString();
        const int at = text.indexOf("viewBox");
        if (at >= 0)
        {
            const int open = text.indexOfChar(at + 7, '"');
            const int close = open >= 0 ? text.indexOfChar(open + 1, '"') : -1;
            if (open >= 0 && close > open + 1)
            {
                const juce::StringArray tokens =
                    juce::StringArray::fromTokens(text.substring(open + 1, close), " ", "");
                if (tokens.size() == 4)
                    drawable->setBounds(0, 0, tokens[2].getIntValue(), tokens[3].getIntValue());
            }
        }
    }
    return drawable.release();
}

juce::Drawable* CImageManager::AddJuceImage(const char* path)
{
    ManagerLock lock(m_lock);
    if (juce::Drawable* hit = FindJuceImage(path, 1))
        return hit;
    if (!path || !*path || std::strlen(path) >= kNameSize)
        return nullptr;
    const juce::File file = FileOf(path);
    if (!file.existsAsFile())
        return nullptr;
    std::unique_ptr<juce::Drawable> drawable(LoadDrawableFile(file));
    if (!drawable)
        return nullptr;
    auto* record = new DrawableRecord();
    record->drawable = drawable.release();
    record->count = 1;
    std::strncpy(record->name, path, kNameSize - 1);
    m_drawables->AddEntry(record->name, AsValue(record));
    m_drawableMap->map.set(record->drawable, record);
    return record->drawable;
}

juce::DrawableComposite* CImageManager::AddSVGImage(const char* path)
{
    ManagerLock lock(m_lock);
    if (juce::DrawableComposite* hit = FindSVGImage(path, 1))
        return hit;
    if (!path || !*path || std::strlen(path) >= kNameSize)
        return nullptr;
    const juce::File file = FileOf(path);
    if (!file.existsAsFile())
        return nullptr;
    std::unique_ptr<juce::Drawable> drawable = juce::Drawable::createFromSVGFile(file);
    auto* composite = dynamic_cast<juce::DrawableComposite*>(drawable.get());
    if (!composite)
        return nullptr;
    drawable.release();
    auto* record = new SvgRecord();
    record->composite = composite;
    record->count = 1;
    std::strncpy(record->name, path, kNameSize - 1);
    m_svgs->AddEntry(record->name, AsValue(record));
    return composite;
}

juce::Image* CImageManager::AddRasterizedSVGImage(const juce::String& path, int width, int height)
{
    return AddRasterizedSVGImage(path.toRawUTF8(), width, height);
}

juce::Image* CImageManager::AddRasterizedSVGImage(const char* path, int width, int height)
{
    if (!path || width < 1 || height < 1)
        return nullptr;
    ManagerLock lock(m_lock);
    if (juce::Image* hit = FindRasterizedSVGImage(path, width, height, 1))
        return hit;
    const juce::File file = FileOf(path);
    if (!file.existsAsFile())
        return nullptr;
    std::unique_ptr<juce::Drawable> drawable = juce::Drawable::createFromSVGFile(file);
    if (!drawable)
        return nullptr;
    // The drawable's own size; a drawable without one cannot be scaled to the target.
    float dw = static_cast<float>(drawable->getWidth()), dh = static_cast<float>(drawable->getHeight());
    if (dw <= 0 || dh <= 0)
    {
        const auto bounds = drawable->getDrawableBounds();
        dw = bounds.getWidth();
        dh = bounds.getHeight();
    }
    if (dw <= 0 || dh <= 0)
        return nullptr;
    auto image = std::make_unique<juce::Image>(juce::Image::ARGB, width, height, true);
    if (!image->isValid())
        return nullptr;
    {
        juce::Graphics g(*image);
        drawable->draw(g, 1.0f,
                       juce::AffineTransform::scale(static_cast<float>(width) / dw, static_cast<float>(height) / dh));
    }
    drawable.reset();
    auto* record = new RasterRecord();
    record->image = image.release();
    record->count = 1;
    record->name = CreateRasterizedName(path, width, height);
    m_rasterized->AddEntry(const_cast<char*>(record->name.toRawUTF8()), AsValue(record));
    return record->image;
}

void CImageManager::RemoveJuceImage(juce::Drawable* drawable)
{
    if (!drawable)
        return;
    ManagerLock lock(m_lock);
    if (!m_drawableMap->map.contains(drawable))
        return;
    auto* record = static_cast<DrawableRecord*>(m_drawableMap->map[drawable]);
    FindJuceImage(record->name, -1);
}

juce::Drawable* CImageManager::RemoveJuceImage(const juce::String& name)
{
    return FindJuceImage(name.toRawUTF8(), -1);
}

juce::DrawableComposite* CImageManager::RemoveSVGImage(const juce::String& name)
{
    return FindSVGImage(name.toRawUTF8(), -1);
}

juce::Image* CImageManager::RemoveRasterizedSVGImage(const juce::String& path, int width, int height)
{
    return FindRasterizedSVGImage(path.toRawUTF8(), width, height, -1);
}
