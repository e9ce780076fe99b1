#include "editorcontrols/GuiWavePlus.h"

#include "controls/GuiColorPanel.h"
#include "editorcontrols/EditorHosts.h"
#include "display/DisplayHelpers.h"
#include "skin/ToolkitSettings.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<TransientMarksFactory> gTransientFactory{nullptr};

int Near(double v) { return static_cast<int>(v + 0.5); }

juce::Colour SkinColour(const char* name) { return ColourFromCOLORREF(GetSkinElementColour(name, 0xFFFFFF)); }
} // namespace

void SetTransientMarksFactory(TransientMarksFactory factory) { gTransientFactory.store(factory); }
TransientMarksFactory GetTransientMarksFactory() { return gTransientFactory.load(); }

// --- Waveform layer --------------------------------------------------------------

GuiWaveForm::GuiWaveForm(int width, int height, juce::Colour waveColour)
    : KYRGuiObject(width, height), m_waveColour(waveColour)
{
    setName("GuiWaveForm");
}

void GuiWaveForm::SetTimePerPixel(double timePerPixel)
{
    m_timePerPixel = std::clamp(timePerPixel, kMinTimePerPixel, kMaxTimePerPixel);
}

void GuiWaveForm::SetSize(int width, int height)
{
    Invalidate();
    KYRGuiObject::SetSize(width, height);
}

void GuiWaveForm::paint(juce::Graphics& g)
{
    if (!m_clip)
        return;
    const auto local = GetLocalRectAlt();
    const auto visible = local.getIntersection(g.getClipBounds());
    if (visible.isEmpty())
        return;
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(visible);
    m_clip->DrawWaveform(g, local, m_timePerPixel, m_verticalScale, m_waveColour, {GetAbsX(), GetAbsY()});
}

// --- Wave view ---------------------------------------------------------------------

GuiWavePlus::GuiWavePlus(int width, int height, juce::Colour waveColour)
    : CResizableGuiTexture("waveplus-texture", juce::Colour(), 0, width, height, gGuiToolkit.imageManager,
                           &GetGlobalSkin(), 5)
{
    m_grabSize = 5;
    for (int i = 0; i < 4; ++i)
    {
        auto* overlay = new GuiColorPanel(0, height);
        overlay->m_filled = true;
        overlay->SetColorRef(GetSkinElementColour(i < 2 ? "sd-trimmed-color" : "sd-cropped-color", 0xFFFFFF));
        overlay->SetTransparent(true);
        overlay->setInterceptsMouseClicks(false, false);
        AddChild(overlay, 0, 0);
        overlay->Hide();
        m_overlays[i] = overlay;
    }
    m_waveForm = new GuiWaveForm(width, height, waveColour);
    m_waveForm->SetLayer(GetLayer() + 10);
    m_waveForm->SetTransparent(true);
    AddChild(m_waveForm, 0, 0);
    if (TransientMarksFactory factory = GetTransientMarksFactory())
    {
        m_transients = factory(width, height, SkinColour("transient-color"), SkinColour("beat-color"));
        if (m_transients && m_transients->GetObject())
        {
            m_transients->GetObject()->SetLayer(m_waveForm->GetLayer() - 1);
            AddChild(m_transients->GetObject(), 0, 0);
        }
    }
}

GuiWavePlus::~GuiWavePlus()
{
    if (m_transients && m_transients->GetObject())
        RemoveChild(m_transients->GetObject(), true);
    m_transients.reset();
    RemoveChild(m_waveForm, true);
    delete m_waveForm;
    for (GuiColorPanel*& overlay : m_overlays)
    {
        RemoveChild(overlay, true);
        delete overlay;
        overlay = nullptr;
    }
}

void GuiWavePlus::ApplyTransients()
{
    if (m_transients)
        m_transients->SetClip(m_showTransients ? m_clip : nullptr);
}

void GuiWavePlus::SetClip(IEditorClip* clip)
{
    m_clip = clip;
    m_waveForm->SetClip(clip);
    m_waveForm->SetSize(GetWidth(), GetHeight());
    ApplyTransients();
    SetSize(GetWidth(), GetHeight());
}

void GuiWavePlus::ShowTransients(bool show)
{
    m_showTransients = show;
    ApplyTransients();
}

void GuiWavePlus::SetTimePerPixel(double timePerPixel)
{
    m_timePerPixel = timePerPixel;
    m_waveForm->SetTimePerPixel(timePerPixel);
    if (m_transients)
        m_transients->SetTimePerPixel(timePerPixel);
    RepaintAll();
    m_waveForm->RepaintAll();
    UpdateOverlays();
}

void GuiWavePlus::SetSize(int width, int height)
{
    Invalidate();
    CResizableGuiTexture::SetSize(width, height);
    m_waveForm->SetSize(width, height);
    if (m_transients && m_transients->GetObject())
        m_transients->GetObject()->SetSize(width, height);
    UpdateOverlays();
}

void GuiWavePlus::Place(GuiColorPanel* overlay, int x, int width)
{
    overlay->SetPosition(x, 0);
    overlay->SetSize(width, GetHeight());
    overlay->Show();
}

void GuiWavePlus::UpdateOverlays()
{
    if (!m_clip || m_timePerPixel <= 0.0)
        return;
    const double tpp = m_timePerPixel;
    const int w = GetWidth();
    GuiColorPanel* leftTrim = m_overlays[0];
    GuiColorPanel* rightTrim = m_overlays[1];
    GuiColorPanel* leftCrop = m_overlays[2];
    GuiColorPanel* rightCrop = m_overlays[3];
    const double loopEnd = m_clip->GetLoopEnd();
    if (m_showLoopCrop)
    {
        const double s = m_clip->GetLoopStart();
        if (s > 0.0)
            Place(leftCrop, 0, std::max(Near(s / tpp), 1));
        else
            leftCrop->Hide();
        const int x = Near(loopEnd / tpp);
        if (w - x >= 1)
            Place(rightCrop, x, w - x);
        else
            rightCrop->Hide();
    }
    if (m_showTrimmed && m_clip->GetSoundLoopPointCount() <= 1)
    {
        int a = Near(m_clip->GetStartInSoundTime() / tpp);
        int from = 0;
        if (leftCrop->IsShown())
        {
            from = leftCrop->GetRight();
            a -= from;
        }
        if (a >= 1)
            Place(leftTrim, from, a);
        else
            leftTrim->Hide();
        const double u = m_clip->GetEndInSoundTime();
        const int width = Near((loopEnd - u) / tpp);
        if (loopEnd > u && width > 0)
            Place(rightTrim, Near(u / tpp), width);
        else
            rightTrim->Hide();
    }
    else
    {
        leftTrim->Hide();
        rightTrim->Hide();
    }
}
