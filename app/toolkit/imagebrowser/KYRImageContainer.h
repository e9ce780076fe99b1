// The toolkit's picture component: one drawable at its top left, optionally
// under a translucent overlay and inside a one-pixel border. Pictures from the
// image manager are shared and given back; pictures it made itself it deletes.
#pragma once

#include "object/KYRGuiObject.h"

class KYRGuiWindowBase;

class KYRImageContainer : public KYRGuiObject
{
public:
    KYRImageContainer(int width, int height);
    KYRImageContainer(const char* element, CImageManager* images, CSkin* skin, int width, int height, BYTE fit);
    ~KYRImageContainer() override;

    void ReleaseImage();
    bool SetImage(const juce::Image& image);
    bool SetImageFromSkin(const char* element, BYTE fit);
    bool SetImageFromFile(const char* path, BYTE fit);
    bool SetImageFromWindowSnapshot(KYRGuiWindowBase* window, RECT rect);
    bool SetImageFromResource(unsigned int id, BYTE fit);
    bool LoadImageFile(const char* path, BYTE keepScaled);
    bool SetSizeWithin(int maxWidth, int maxHeight);
    std::pair<int, int> CalcFitSize(int maxWidth, int maxHeight) const;
    bool UpdateScaledImage();
    void SetBorder(BYTE shown, COLORREF colour);
    void SetFlip(BYTE vertical, BYTE invert, BYTE resize);
    void Rotate(int degrees, BYTE refit);
    void SetSize(int width, int height) override;
    void paint(juce::Graphics& g) override;

    juce::Drawable* GetPicture() const { return m_picture; }
    bool OwnsPicture() const { return m_owned != 0; }
    const juce::AffineTransform& GetKeptTransform() const { return m_transform; }

    BYTE m_overlayShown = 0;
    COLORREF m_overlayColour = 0;
    int m_overlayOpacity = 0;

private:
    bool FitOwnedCopy();

    CImageManager* m_images = nullptr;
    juce::Drawable* m_picture = nullptr;
    juce::Drawable* m_source = nullptr;
    CSkin* m_skin = nullptr;
    juce::AffineTransform m_transform;
    BYTE m_borderShown = 0;
    COLORREF m_borderColour = 0;
    BYTE m_owned = 0;
    BYTE m_keepScaled = 0;
};
