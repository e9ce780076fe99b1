#include "editorcontrols/KYRGuiImage.h"

#include "controls/GuiButton.h"
#include "controls/KYRGuiControl.h"
#include "fileutil/Log.h"
#include "imagetools/CImage.h"
#include "imagetools/CImageManager.h"

#include <algorithm>

namespace
{
juce::String gCacheFolder;
juce::String gSearchFirstFolder;
IImageProjectFolder* gProjectFolder = nullptr;

juce::String Slashes(const juce::String& path) { return path.replace("\\", "/"); }

juce::String Join(const juce::String& folder, const juce::String& name)
{
    if (folder.isEmpty())
        return {};
    return juce::File(Slashes(folder)).getChildFile(Slashes(name)).getFullPathName();
}

juce::String FileNameOf(const juce::String& path) { return Slashes(path).fromLastOccurrenceOf("/", false, false); }

bool IsInFolder(const juce::File& file, const juce::String& folder)
{
    return folder.isNotEmpty() && file.getParentDirectory() == juce::File(Slashes(folder));
}

// "<name>-<hash of the whole source path>.png": two sources of one name get two copies.
juce::String CacheNameFor(const juce::File& source)
{
    const juce::String hash = juce::String::toHexString(source.getFullPathName().hashCode64());
    return source.getFileNameWithoutExtension() + "-" + hash.paddedLeft('0', 16) + ".png";
}
} // namespace

KYRGuiImage::KYRGuiImage(int width, int height) : KYRGuiObject(width, height)
{
    m_changeButton = new GuiButton(kChangeButtonId, "image-sel", nullptr, "T_TT_ImageSel", kButtonClick, 0, -1, true);
    m_changeButton->SetName("guiImage change button");
    m_changeButton->SetTransparent(true);
    AddChild(m_changeButton, 0, 0);
    m_changeButton->Hide();
    m_changeButton->SetOwnerObject(this);
    m_changeButton->addMouseListener(this, false);
    m_changeButton->AddObserver(this);
    SetTransparent(true);
}

KYRGuiImage::~KYRGuiImage()
{
    for (KYRGuiObject* arrow : {m_previous, m_next})
        if (arrow)
        {
            if (auto* control = dynamic_cast<Observable*>(arrow))
                control->RemoveObserver(this);
            RemoveChild(arrow, false);
            delete arrow;
        }
    m_changeButton->RemoveObserver(this);
    m_changeButton->removeMouseListener(this);
    RemoveChild(m_changeButton, false);
    delete m_changeButton;
}

void KYRGuiImage::SetImageFolders(const juce::String& cacheFolder, const juce::String& searchFirstFolder)
{
    gCacheFolder = cacheFolder;
    gSearchFirstFolder = searchFirstFolder;
}

void KYRGuiImage::SetProjectFolderSource(IImageProjectFolder* source) { gProjectFolder = source; }

void KYRGuiImage::SetArrowButtons(KYRGuiObject* previous, KYRGuiObject* next)
{
    m_previous = previous;
    m_next = next;
    for (KYRGuiObject* arrow : {previous, next})
        if (arrow)
        {
            if (!arrow->GetParent())
                AddChild(arrow, arrow->GetX(), arrow->GetY());
            arrow->Hide();
            if (auto* control = dynamic_cast<Observable*>(arrow))
                control->AddObserver(this);
        }
}

bool KYRGuiImage::TryLoad(const juce::String& candidate)
{
    if (candidate.isEmpty() || !juce::File(candidate).existsAsFile())
        return false;
    CImageManager* images = GetControlImageManager();
    juce::Drawable* shared = images ? images->AddJuceImage(candidate) : CImageManager::LoadDrawableFile(juce::File(candidate));
    if (!shared)
        return false;
    std::unique_ptr<juce::Drawable> copy;
    if (shared->getWidth() > 0)
    {
        shared->setTransform({});
        if (dynamic_cast<juce::DrawableComposite*>(shared) || dynamic_cast<juce::DrawableImage*>(shared))
            copy = shared->createCopy();
    }
    const bool found = shared->getWidth() > 0;
    if (images)
        images->RemoveJuceImage(shared);
    else
        delete shared;
    if (!found)
        return false;
    m_picture = std::move(copy);
    m_picturePath = candidate;
    return true;
}

bool KYRGuiImage::SetImageFile(const char* path)
{
    if (!path || !*path)
        return false;
    const juce::String full = juce::String::fromUTF8(path);
    const bool drivePath = full.length() > 1 && full[1] == ':';
    const juce::String name = drivePath ? FileNameOf(full) : full;
    const juce::String first = Join(gSearchFirstFolder, name);
    if (m_picture && m_picture->getWidth() > 0 && first.equalsIgnoreCase(m_picturePath))
        return true;

    juce::StringArray tries{first, Join(gCacheFolder, name)};
    const bool hasColon = full.containsChar(':');
    tries.add(hasColon ? full : juce::File::getCurrentWorkingDirectory().getChildFile(Slashes(full)).getFullPathName());
    if (!hasColon && gProjectFolder)
        tries.add(Join(gProjectFolder->GetProjectFolder(), full));
    // A picture shipped as SVG under a raster name.
    const juce::File inSearchFolder(Join(gSearchFirstFolder, full));
    if (inSearchFolder.hasFileExtension(".jpg;.png") && inSearchFolder.withFileExtension(".svg").existsAsFile())
        tries.add(inSearchFolder.withFileExtension(".svg").getFullPathName());
    else
    {
        const juce::File itself = juce::File::getCurrentWorkingDirectory().getChildFile(Slashes(full));
        if (!itself.existsAsFile() && itself.withFileExtension(".svg").existsAsFile())
            tries.add(itself.withFileExtension(".svg").getFullPathName());
    }

    for (const juce::String& candidate : tries)
        if (TryLoad(candidate))
        {
            if (topChangeButton)
                m_changeButton->SetPosition(m_changeButton->GetX(), 0);
            Invalidate();
            return true;
        }
    m_picturePath.clear();
    return false;
}

bool KYRGuiImage::CacheImage(const char* sourcePath, char* out, int outSize)
{
    if (out && outSize > 0)
        out[0] = 0;
    if (!sourcePath || !*sourcePath)
        return false;
    const juce::File source(Slashes(juce::String::fromUTF8(sourcePath)));
    if (!source.existsAsFile() || gCacheFolder.isEmpty())
        return false;
    // A picture that already lies in one of the two folders is used as it is.
    if (IsInFolder(source, gSearchFirstFolder) || IsInFolder(source, gCacheFolder))
    {
        CopyTextCut(out, outSize, source.getFileName().toRawUTF8());
        return true;
    }
    const juce::File folder(Slashes(gCacheFolder));
    const juce::String cacheName = CacheNameFor(source);
    const juce::File target = folder.getChildFile(cacheName);
    if (target.existsAsFile())
    {
        CopyTextCut(out, outSize, cacheName.toRawUTF8());
        return true;
    }

    CImage image;
    if (!image.Open(source.getFullPathName().toRawUTF8(), nullptr, false) || !image.IsValid())
        return false;
    int w = image.Width(), h = image.Height();
    if (w > kMaxSize || h > kMaxSize)
    {
        const int bpp = image.BitsPerPixel();
        if ((bpp < 32 || bpp > 39) && w != h)
        {
            const int side = std::min(w, h);
            const RECT square{(w - side) / 2, (h - side) / 2, (w - side) / 2 + side, (h - side) / 2 + side};
            if (!image.Crop(square))
                return false;
            w = h = side;
        }
        const int larger = std::max(w, h);
        if (larger > kMaxSize)
        {
            const double factor = static_cast<double>(kMaxSize) / larger;
            const auto nw = static_cast<unsigned short>(std::max(1, static_cast<int>(w * factor + 0.5)));
            const auto nh = static_cast<unsigned short>(std::max(1, static_cast<int>(h * factor + 0.5)));
            if (!image.Scale(nw, nh, kScaleHighQualityCubic))
            {
                LogFmtA("KYRGuiImage::CacheImage - failed to scale '%s'", sourcePath);
                return false;
            }
        }
    }
    if (!folder.isDirectory() && !folder.createDirectory())
        return false;
    // Written beside its final name, then renamed into place.
    const juce::File partial = folder.getChildFile("." + cacheName + ".partial.png");
    if (!image.SaveAs(partial.getFullPathName().toRawUTF8(), 90, 0) || !partial.moveFileTo(target))
    {
        partial.deleteFile();
        return false;
    }
    CopyTextCut(out, outSize, cacheName.toRawUTF8());
    return true;
}

void KYRGuiImage::StepImage(int direction)
{
    const int count = m_imageList.size();
    if (count == 0)
        return;
    int index = 0;
    for (int i = 0; i < count; ++i)
    {
        const juce::String entry = Slashes(m_imageList[i]);
        if (entry.equalsIgnoreCase(m_picturePath) || Slashes(m_picturePath).endsWithIgnoreCase("/" + entry))
        {
            index = i;
            break;
        }
    }
    const int next = direction > 0 ? (index + 1) % count : (index + count - 1) % count;
    SetImageFile(m_imageList[next].toRawUTF8());
}

void KYRGuiImage::ShowImage() { Show(false); }

void KYRGuiImage::SetSize(int width, int height)
{
    if (m_changeButton->IsShown())
        m_changeButton->Hide();
    KYRGuiObject::SetSize(width, height);
}

void KYRGuiImage::SetOwnerObject(void* owner)
{
    KYRGuiObject::SetOwnerObject(owner);
    if (!owner)
        for (KYRGuiObject* child : {static_cast<KYRGuiObject*>(m_changeButton), m_previous, m_next})
            if (child)
                child->SetOwnerObject(nullptr);
}

void KYRGuiImage::ShowButtons(bool show)
{
    if (show)
    {
        if (revealChangeButton && !m_changeButton->IsShown())
            m_changeButton->Show();
        if (revealArrows)
            for (KYRGuiObject* arrow : {m_previous, m_next})
                if (arrow && !arrow->IsShown())
                    arrow->Show();
        return;
    }
    for (KYRGuiObject* child : {static_cast<KYRGuiObject*>(m_changeButton), m_previous, m_next})
        if (child && child->IsShown())
            child->Hide();
}

void KYRGuiImage::SendChangeImage()
{
    SendNotification(kChangeImage, nullptr);
    m_changeButton->Hide();
}

bool KYRGuiImage::OnMouse(int code, POINT, int, const juce::MouseEvent& event)
{
    switch (code)
    {
    case kGuiMouseEnter:
        if (!(noRevealWhilePressed && event.mods.isLeftButtonDown()))
            ShowButtons(true);
        break;
    case kGuiMouseExit:
        ShowButtons(false);
        break;
    case kGuiMouseLeftUp:
        if (notifyOnClick)
            SendChangeImage();
        break;
    case kGuiMouseLeftDoubleClick:
        if (notifyOnDoubleClick)
            SendChangeImage();
        break;
    default:
        break;
    }
    return false;
}

void KYRGuiImage::mouseExit(const juce::MouseEvent& e)
{
    KYRGuiObject::mouseExit(e);
    if (!m_changeButton->IsShown())
        return;
    // Moving from the picture onto the change button keeps it shown.
    const juce::Point<int> at = e.getEventRelativeTo(this).getPosition();
    const juce::Rectangle<int> area = e.eventComponent == m_changeButton ? getLocalBounds()
                                                                          : m_changeButton->getBoundsInParent();
    if (!area.contains(at))
        m_changeButton->Hide();
}

juce::Rectangle<float> KYRGuiImage::GetPictureArea() const
{
    return getLocalBounds().toFloat().getIntersection({0.0f, 0.0f, float(kMaxSize), float(kMaxSize)});
}

void KYRGuiImage::paint(juce::Graphics& g)
{
    if (!m_picture || m_picture->getWidth() <= 0)
        return;
    const juce::RectanglePlacement placement(centrePicture ? juce::RectanglePlacement::centred
                                                           : juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop);
    m_picture->drawWithin(g, GetPictureArea(), placement, 1.0f);
}

void KYRGuiImage::NotificationsWanted(Observable* from) { from->RegisterObservations(this, kButtonClick, -1); }

void KYRGuiImage::Notify(int message, void* data, Observable*)
{
    if (message != kButtonClick)
        return;
    switch (static_cast<int>(reinterpret_cast<std::intptr_t>(data)))
    {
    case kChangeButtonId:
        SendChangeImage();
        break;
    case kPreviousButtonId:
        StepImage(-1);
        break;
    case kNextButtonId:
        StepImage(1);
        break;
    default:
        break;
    }
}
