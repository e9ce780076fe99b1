#include "valuecontrols/ValueControlSupport.h"

#include "imagetools/CImageManager.h"
#include "skin/CSkin.h"
#include "skin/CursorManager.h"
#include "skin/DataPaths.h"
#include "windows/KYRGuiWindowBase.h"

#include <cmath>
#include <cstdio>

namespace
{
std::atomic<bool> gDecibelDisplay{true};
std::atomic<IMidiMappingService*> gMappingService{nullptr};
constexpr int kPressTooltipDelayMs = 1;
constexpr int kTooltipDelayMs = 500;
} // namespace

bool GetDecibelDisplayPreference() { return gDecibelDisplay.load(std::memory_order_relaxed); }
void SetDecibelDisplayPreference(bool on) { gDecibelDisplay.store(on, std::memory_order_relaxed); }

// --- SkinDrawable -------------------------------------------------------------------

bool SkinDrawable::LoadElement(const char* format, const char* baseName)
{
    Release();
    char name[300];
    std::snprintf(name, sizeof name, format, baseName ? baseName : "");
    TSkinElement element;
    if (!GetGlobalSkin().GetElement(name, element))
        return false;
    if (element.kind != TSkinElement::kImageFile && element.kind != TSkinElement::kTiledFile)
        return false;
    return LoadFile(element.path);
}

bool SkinDrawable::LoadFile(const char* path)
{
    Release();
    CImageManager* images = GetControlImageManager();
    if (!images || !path || !*path)
        return false;
    m_drawable = images->AddJuceImage(juce::String(ResolveDataPath(path)));
    return m_drawable != nullptr;
}

void SkinDrawable::Release()
{
    if (!m_drawable)
        return;
    if (CImageManager* images = GetControlImageManager())
        images->RemoveJuceImage(m_drawable);
    m_drawable = nullptr;
}

int SkinDrawable::Width() const { return m_drawable ? m_drawable->getWidth() : 0; }
int SkinDrawable::Height() const { return m_drawable ? m_drawable->getHeight() : 0; }

// --- Drawing ------------------------------------------------------------------------

void DrawSkinImage(juce::Graphics& g, const juce::Drawable* drawable, float x, float y, float opacity)
{
    if (drawable)
        drawable->draw(g, opacity, juce::AffineTransform::translation(x, y));
}

void DrawSkinImageStretched(juce::Graphics& g, const juce::Drawable* drawable, juce::Rectangle<float> area,
                            float opacity)
{
    if (!drawable || drawable->getWidth() <= 0 || drawable->getHeight() <= 0 || area.isEmpty())
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(area.getSmallestIntegerContainer());
    const auto transform = juce::AffineTransform::scale(area.getWidth() / static_cast<float>(drawable->getWidth()),
                                                        area.getHeight() / static_cast<float>(drawable->getHeight()))
                               .translated(area.getX(), area.getY());
    drawable->draw(g, opacity, transform);
}

void DrawSkinImageClipped(juce::Graphics& g, const juce::Drawable* drawable, float x, float y,
                          juce::Rectangle<int> clip, float yScale)
{
    if (!drawable || clip.isEmpty())
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(clip);
    drawable->draw(g, 1.0f, juce::AffineTransform::scale(1.0f, yScale).translated(x, y));
}

// --- Input --------------------------------------------------------------------------

bool IsFineDragKeyDown(int keyFlags)
{
    if (keyFlags & (kGuiKeyShift | kGuiKeyCtrl | kGuiKeyAlt))
        return true;
    const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    return mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown();
}

void ShowPressTooltip(KYRGuiObject& control)
{
    if (auto* window = control.GetWindow())
    {
        window->SetTooltipDelay(kPressTooltipDelayMs);
        window->ShowTooltip();
    }
}

void EndPressTooltip(KYRGuiObject& control)
{
    if (auto* window = control.GetWindow())
        window->SetTooltipDelay(kTooltipDelayMs);
}

void ShowTooltipNow(KYRGuiObject& control)
{
    if (auto* window = control.GetWindow())
        window->ShowTooltip();
}

HCURSOR ValueControlCursor(int id) { return GetCursorManager().GetCursor(id); }

// --- MIDI learn ---------------------------------------------------------------------

void SetMidiMappingService(IMidiMappingService* service) { gMappingService.store(service); }
IMidiMappingService* GetMidiMappingService() { return gMappingService.load(); }

void MidiLearnControl::SetLearnHighlight(int state)
{
    if (state == m_highlight)
        return;
    m_highlight = state;
    RepaintForLearn();
}

int MidiLearnControl::GetMappingId(int part) const
{
    if (part != 1)
        return mappingIdentity;
    return m_owner ? m_owner->GetMappingTrackIndex() : -1;
}

bool MidiLearnControl::HandleLearnMouse(KYRGuiObject& self, int code)
{
    if (m_highlight == 0)
        return false;
    IMidiMappingService* service = GetMidiMappingService();
    switch (code)
    {
    case kGuiMouseEnter:
        SetLearnHighlight(2);
        break;
    case kGuiMouseExit:
        SetLearnHighlight(1);
        break;
    case kGuiMouseLeftDown:
        self.SetCapture();
        SetLearnHighlight(3);
        break;
    case kGuiMouseLeftUp:
        if (self.HasCapture())
        {
            self.ReleaseCapture();
            SetLearnHighlight(2);
            if (service)
                service->SelectMapping(this);
        }
        break;
    case kGuiMouseRightUp:
        if (service && service->IsLearnMode())
            service->ShowUnlearnMenu(this);
        break;
    default:
        break;
    }
    return true;
}

void MidiLearnControl::PaintLearnOverlay(juce::Graphics& g, juce::Rectangle<int> area)
{
    if (m_highlight == 0)
        return;
    if (m_owner && m_owner->GetMappingTrackIndex() < 0)
        return;
    if (IMidiMappingService* service = GetMidiMappingService())
        service->PaintMappingOverlay(this, g, area);
}
