#include "imagebrowser/KYRImageContainer.h"

#include "display/DisplayHelpers.h"
#include "imagetools/CImage.h"
#include "imagetools/CImageManager.h"
#include "listview/TListViewStyle.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"
#include "windows/KYRGuiWindowBase.h"

#include <cmath>

KYRImageContainer::KYRImageContainer(int width, int height)
    : KYRGuiObject(width, height), m_images(gGuiToolkit.imageManager), m_skin(gGuiToolkit.skin)
{
}

KYRImageContainer::KYRImageContainer(const char* element, CImageManager* images, CSkin* skin, int width, int height,
                                     BYTE fit)
    : KYRGuiObject(width, height), m_images(images), m_skin(skin)
{
    setName(element != nullptr ? element : "");
    TSkinElement e;
    if (m_skin != nullptr && element != nullptr && m_skin->GetElement(element, e, 1) &&
        (e.kind == TSkinElement::kImageFile || e.kind == TSkinElement::kTiledFile) && m_images != nullptr)
    {
        m_picture = m_images->AddJuceImage(e.path);
        if (m_picture != nullptr && fit != 0)
            FitDrawableToSize(*m_picture, width, height);
    }
    if (m_picture != nullptr && (width == 0 || height == 0))
        KYRGuiObject::SetSize(juce::roundToInt(m_picture->getDrawableBounds().getWidth()),
                              juce::roundToInt(m_picture->getDrawableBounds().getHeight()));
}

KYRImageContainer::~KYRImageContainer()
{
    ReleaseImage();
    delete m_source;
}

void KYRImageContainer::ReleaseImage()
{
    if (m_picture == nullptr)
        return;
    if (m_owned != 0)
        delete m_picture;
    else if (m_images != nullptr)
        m_images->RemoveJuceImage(m_picture);
    m_owned = 0;
    m_picture = nullptr;
}

bool KYRImageContainer::SetImage(const juce::Image& image)
{
    ReleaseImage();
    auto* d = new juce::DrawableImage();
    d->setImage(image);
    m_picture = d;
    m_owned = 1;
    repaint();
    return m_picture != nullptr;
}

bool KYRImageContainer::FitOwnedCopy()
{
    std::unique_ptr<juce::Drawable> copy = m_picture->createCopy();
    if (m_images != nullptr)
        m_images->RemoveJuceImage(m_picture);
    m_picture = copy.release();
    m_owned = 1;
    FitDrawableToSize(*m_picture, GetWidth(), GetHeight());
    return true;
}

bool KYRImageContainer::SetImageFromSkin(const char* element, BYTE fit)
{
    TSkinElement e;
    if (m_skin == nullptr || element == nullptr || !m_skin->GetElement(element, e, 1) ||
        (e.kind != TSkinElement::kImageFile && e.kind != TSkinElement::kTiledFile) || m_images == nullptr)
        return m_picture != nullptr;
    ReleaseImage();
    m_picture = m_images->AddJuceImage(e.path);
    if (m_picture != nullptr && fit != 0)
        FitOwnedCopy();
    repaint();
    return m_picture != nullptr;
}

bool KYRImageContainer::SetImageFromFile(const char* path, BYTE fit)
{
    if (m_images != nullptr && path != nullptr)
    {
        ReleaseImage();
        m_picture = m_images->AddJuceImage(path);
        if (m_picture != nullptr && fit != 0)
            FitOwnedCopy();
    }
    repaint();
    return m_picture != nullptr;
}

bool KYRImageContainer::SetImageFromWindowSnapshot(KYRGuiWindowBase* window, RECT rect)
{
    if (window == nullptr)
        return false;
    ReleaseImage();
    if (rect.left < 0 || rect.right < 0)
        return false;
    const juce::Image shot = window->CreateSnapshot({rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top});
    if (shot.isValid())
    {
        auto* d = new juce::DrawableImage();
        d->setImage(shot);
        m_picture = d;
        m_owned = 1;
        FitDrawableToSize(*m_picture, GetWidth(), GetHeight());
    }
    repaint();
    return m_picture != nullptr;
}

bool KYRImageContainer::SetImageFromResource(unsigned int id, BYTE fit)
{
    ReleaseImage();
    CImage image;
    if (image.LoadFromResource(id, static_cast<HINSTANCE>(gGuiToolkit.resourceModule)))
    {
        auto* d = new juce::DrawableImage();
        d->setImage(ImageFromCImage(image));
        m_picture = d;
        m_owned = 1;
        if (fit != 0)
            FitDrawableToSize(*m_picture, GetWidth(), GetHeight());
    }
    repaint();
    return m_picture != nullptr;
}

bool KYRImageContainer::LoadImageFile(const char* path, BYTE keepScaled)
{
    m_keepScaled = keepScaled;
    if (m_source != nullptr && m_source->getDrawableBounds().getWidth() > 0)
        return true;
    if (path == nullptr || !juce::File(juce::String::fromUTF8(path)).existsAsFile())
        return false;
    delete m_source;
    m_source = nullptr;
    ReleaseImage();
    if (m_images != nullptr)
        m_picture = m_images->AddJuceImage(path);
    if (m_picture != nullptr)
        m_source = m_picture->createCopy().release();
    return m_source != nullptr ? UpdateScaledImage() : false;
}

std::pair<int, int> KYRImageContainer::CalcFitSize(int maxW, int maxH) const
{
    const int W = GetWidth(), H = GetHeight();
    if (W <= 0 || maxW <= 0 || maxH <= 0)
        return {0, 0};
    if (maxW >= W && maxH >= H)
        return {W, H};
    std::pair<int, int> a{W, H}, b{W, H};
    if (maxH < H)
        a = {std::max(1, juce::roundToInt(static_cast<double>(W) * maxH / H)), maxH};
    if (maxW < W)
        b = {maxW, std::max(1, juce::roundToInt(static_cast<double>(H) * maxW / W))};
    return b.first < a.first ? b : a;
}

bool KYRImageContainer::UpdateScaledImage()
{
    if (m_keepScaled == 0 || m_source == nullptr || m_source->getDrawableBounds().getWidth() <= 0)
        return false;
    if (m_picture == nullptr)
    {
        m_picture = new juce::DrawableImage();
        m_owned = 1;
    }
    if (GetWidth() < 1 || GetHeight() < 1)
        return true;
    const auto [w, h] = CalcFitSize(GetWidth(), GetHeight());
    if (w > 0 && h > 0)
    {
        const auto bounds = m_picture->getDrawableBounds();
        const int bh = static_cast<int>(bounds.getHeight());
        if (bh > 0)
        {
            FitDrawableToSize(*m_picture, static_cast<int>(bounds.getWidth()) / bh * h, h);
            return true;
        }
    }
    ReleaseImage();
    return false;
}

bool KYRImageContainer::SetSizeWithin(int maxW, int maxH)
{
    if (maxW <= 0 || maxH <= 0 || m_source == nullptr || m_source->getDrawableBounds().getWidth() <= 0)
        return false;
    const auto [w, h] = CalcFitSize(maxW, maxH);
    if (w <= 0 || h <= 0)
        return false;
    if (w != GetWidth() || h != GetHeight())
    {
        SetSize(w, h);
        UpdateScaledImage();
    }
    return true;
}

void KYRImageContainer::SetBorder(BYTE shown, COLORREF colour)
{
    m_borderShown = shown;
    if (shown != 0)
        m_borderColour = colour;
    repaint();
}

void KYRImageContainer::SetFlip(BYTE vertical, BYTE invert, BYTE resize)
{
    if (vertical != 0)
        m_transform = juce::AffineTransform::verticalFlip(static_cast<float>(GetHeight()));
    if (invert != 0)
        m_transform = m_transform.inverted();
    if (resize != 0 && m_picture != nullptr)
        SetSize(m_picture->getWidth(), m_picture->getHeight());
}

void KYRImageContainer::Rotate(int degrees, BYTE refit)
{
    if (degrees == 0)
        return;
    const auto centre = m_picture != nullptr ? m_picture->getDrawableBounds().getCentre() : juce::Point<float>();
    m_transform = m_transform.rotated(static_cast<float>(degrees * 0.017453292), centre.x, centre.y);
    if (refit != 0 && m_picture != nullptr)
        FitDrawableToSize(*m_picture, GetWidth(), GetHeight());
}

void KYRImageContainer::SetSize(int width, int height)
{
    if (width == GetWidth() && height == GetHeight())
        return;
    KYRGuiObject::SetSize(width, height);
    UpdateScaledImage();
}

void KYRImageContainer::paint(juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState save(g);
    ClipToShape(g);
    if (m_picture != nullptr)
    {
        DrawDrawableAt(m_picture, m_picture, 0.0f, 0.0f, 1.0f, &g, false);
        if (m_overlayShown != 0)
        {
            g.setColour(ColourFromCOLORREF(m_overlayColour).withAlpha(static_cast<float>(m_overlayOpacity) / 255.0f));
            g.fillRect(g.getClipBounds());
        }
    }
    if (m_borderShown != 0)
    {
        g.setColour(ColourFromCOLORREF(m_borderColour));
        g.drawRect(GetLocalRectAlt(), 1);
    }
}
