#include "valuecontrols/GuiAnimation.h"

#include "skin/CSkin.h"
#include "skin/DataPaths.h"
#include "skin/ToolkitSettings.h"
#include "valuecontrols/GifFrameDecoder.h"

#include "imagetools/CImageManager.h"

#include <cstdio>

GuiAnimation::GuiAnimation(bool animated, const juce::String& componentName) : KYRGuiObject(0, 0), m_animated(animated)
{
    setName(componentName);
    setInterceptsMouseClicks(false, false);
}

GuiAnimation::~GuiAnimation()
{
    ClearFrames();
    masterReference.clear();
}

void GuiAnimation::ClearFrames()
{
    for (const Frame& f : m_frames)
    {
        if (f.owned)
            delete f.drawable;
        else if (gGuiToolkit.imageManager)
            gGuiToolkit.imageManager->RemoveJuceImage(f.drawable);
    }
    m_frames.clear();
}

void GuiAnimation::LoadFramesFromSkin(const char* section)
{
    CSkin& skin = GetGlobalSkin();
    CImageManager* images = gGuiToolkit.imageManager;
    if (!images)
        return;
    const int count = skin.GetInt(section, "num frames", 0);
    for (int i = 1; i <= count; ++i)
    {
        char key[16], name[260];
        std::snprintf(key, sizeof key, "f%d", i);
        if (!skin.GetString(section, key, "", name, sizeof name) || name[0] == '\0')
            continue;
        const std::string path = ResolveDataPath(std::string(skin.GetSkinFolder()) + "/" + name);
        if (!juce::File(path).existsAsFile())
            continue;
        if (juce::Drawable* d = images->AddJuceImage(path.c_str()))
        {
            d->setInterceptsMouseClicks(false, false);
            m_frames.add({d, false});
        }
    }
}

void GuiAnimation::LoadImageElement(const char* elementName)
{
    ClearFrames();
    TSkinElement element;
    if (!GetGlobalSkin().GetElement(elementName, element) || element.path[0] == '\0')
        return;
    LoadImageFile(juce::File(ResolveDataPath(element.path)));
}

void GuiAnimation::LoadImageFile(const juce::File& file)
{
    juce::FileInputStream in(file);
    if (!in.openedOk())
        return;
    if (GifFrameDecoder::IsGif(in))
    {
        juce::Array<juce::Image> images;
        GifFrameDecoder decoder(in);
        decoder.DecodeAllFrames(images);
        for (const juce::Image& image : images)
        {
            if (!image.isValid())
                continue;
            auto* d = new juce::DrawableImage(image);
            d->setInterceptsMouseClicks(false, false);
            m_frames.add({d, true});
        }
        return;
    }
    in.setPosition(0);
    juce::MemoryBlock data;
    in.readIntoMemoryBlock(data);
    if (data.getSize() == 0)
        return;
    if (std::unique_ptr<juce::Drawable> d = juce::Drawable::createFromImageData(data.getData(), data.getSize()))
        m_frames.add({d.release(), true});
}

void GuiAnimation::SetFrame(int index)
{
    m_current = index < 0 ? 0 : std::min(index, std::max(m_frames.size() - 1, 0));
    repaint();
}

juce::Drawable* GuiAnimation::GetShownFrame() const
{
    if (m_frames.isEmpty())
        return nullptr;
    if (m_current >= 0 && m_current < m_frames.size())
        return m_frames[m_current].drawable;
    return m_animated ? nullptr : m_frames[0].drawable;
}

void GuiAnimation::paint(juce::Graphics& g)
{
    if (juce::Drawable* d = GetShownFrame())
        d->drawWithin(g, getLocalBounds().toFloat(), m_placement, 1.0f);
}
