// The picture chosen by the user (a track's image, an instrument's picture),
// at most 240 x 240 pixels, with a small change button over it while the mouse
// is on it. The change button, and a click or double-click when the owner asks
// for it, send notification 1006; two optional arrow buttons step through a
// list of image files. CacheImage keeps small PNG copies of picked pictures.
#pragma once

#include "object/KYRGuiObject.h"
#include "utilities/Observable.h"
#include "utilities/Observer.h"

#include <memory>

class GuiButton;

// The folder of the open project; the project document implements it.
class IImageProjectFolder
{
public:
    virtual ~IImageProjectFolder() = default;
    virtual juce::String GetProjectFolder() = 0;
};

class KYRGuiImage : public KYRGuiObject, public Observable, public Observer
{
public:
    static constexpr int kMaxSize = 240;
    static constexpr int kChangeButtonId = 18;
    static constexpr int kPreviousButtonId = 539;
    static constexpr int kNextButtonId = 540;
    static constexpr int kButtonClick = 1001;
    static constexpr int kChangeImage = 1006;

    KYRGuiImage(int width, int height);
    ~KYRGuiImage() override;

    // The folder cached copies are written to and the folder searched first
    // (set by the start-up); the project folder source (set by the project).
    static void SetImageFolders(const juce::String& cacheFolder, const juce::String& searchFirstFolder);
    static void SetProjectFolderSource(IImageProjectFolder* source);

    bool SetImageFile(const char* path);
    // A small PNG copy of the image in the cache folder; out receives the
    // copy's file name. A copy's name carries the source's whole path, so two
    // sources of one name never share a copy.
    static bool CacheImage(const char* sourcePath, char* out, int outSize);
    void StepImage(int direction);
    virtual void ShowImage();

    // Owned from now on.
    void SetArrowButtons(KYRGuiObject* previous, KYRGuiObject* next);
    void SetImageList(const juce::StringArray& files) { m_imageList = files; }

    void SetSize(int width, int height) override;
    void SetOwnerObject(void* owner) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    GuiButton* GetChangeButton() const { return m_changeButton; }
    const juce::String& GetPicturePath() const { return m_picturePath; }
    const juce::Drawable* GetPicture() const { return m_picture.get(); }
    // The area the picture is drawn within.
    juce::Rectangle<float> GetPictureArea() const;

    bool revealChangeButton = true;
    bool topChangeButton = false;
    bool notifyOnClick = false;
    bool notifyOnDoubleClick = true;
    bool centrePicture = false;
    bool revealArrows = false;
    bool noRevealWhilePressed = false;

private:
    bool TryLoad(const juce::String& candidate);
    void SendChangeImage();
    void ShowButtons(bool show);

    GuiButton* m_changeButton = nullptr;
    KYRGuiObject* m_previous = nullptr;
    KYRGuiObject* m_next = nullptr;
    juce::StringArray m_imageList;
    std::unique_ptr<juce::Drawable> m_picture;
    juce::String m_picturePath;
};
