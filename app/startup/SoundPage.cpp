#include "SoundPage.h"

#include "AutomationLaneBody.h"
#include "CAudioClip.h"
#include "CClip.h"
#include "CMIDIClip.h"
#include "CTrack.h"

#include "text/GuiTextHelpers.h"

#include <cstdio>

namespace
{
constexpr int kHeaderHeight = 28;

juce::String Seconds(double ms)
{
    return juce::String(ms / 1000.0, 3) + " s";
}
} // namespace

CSoundTab2::CSoundTab2(std::function<CClip*()> editorClip)
    : CDockableGuiTabPage("sound"), m_editorClip(std::move(editorClip))
{
    std::snprintf(m_szCaption, sizeof m_szCaption, "%s", LoadLocalString("Details_Sound").toRawUTF8());
    m_nMinHeight = 160;
    m_nLastHeight = 300;
}

juce::String CSoundTab2::GetDockTitle() { return LoadLocalString("Details_Sound"); }

bool CSoundTab2::Create(int x, int y, int width, int height)
{
    if (!CGuiTabPage::Create(x, y, width, height))
        return false;
    setName("sound");
    m_nWidth = 300;
    return true;
}

void CSoundTab2::Resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    CGuiTabPage::Resize(width, height);
    repaint();
}

void CSoundTab2::Update(bool)
{
    CClip* clip = m_editorClip ? m_editorClip() : nullptr;
    m_clipID = clip != nullptr ? clip->GetClipID() : 0;
    if (clip == nullptr)
        m_description = LoadLocalString("SoundTab_NoClip");
    else
    {
        const CTrack* track = clip->GetTrack();
        m_description = juce::String::fromUTF8(clip->GetClipName());
        if (track != nullptr)
            m_description << "  |  " << juce::String::fromUTF8(track->GetName());
        m_description << "  |  " << Seconds(clip->GetStartTime(false)) << " + " << Seconds(clip->GetLength());
        if (auto* audio = dynamic_cast<CAudioClip*>(clip); audio != nullptr && audio->GetFilePath() != nullptr)
            m_description << "  |  " << juce::String::fromUTF8(audio->GetFilePath());
        else if (auto* midi = dynamic_cast<CMIDIClip*>(clip))
            m_description << "  |  " << juce::String(midi->GetNumNotes()) << " " << LoadLocalString("SoundTab_Notes");
    }
    repaint();
}

void CSoundTab2::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xFF1F2124));
    g.setColour(juce::Colour(0xFF2B2E33));
    g.fillRect(0, 0, getWidth(), kHeaderHeight);
    g.setColour(juce::Colour(0xFFE4DEDC));
    g.setFont(13.0f);
    g.drawText(m_description, 8, 0, getWidth() - 16, kHeaderHeight, juce::Justification::centredLeft, true);
    CClip* clip = m_editorClip ? m_editorClip() : nullptr;
    if (clip == nullptr || clip->GetClipID() != m_clipID)
        return;
    const juce::Rectangle<int> area(8, kHeaderHeight + 8, getWidth() - 16, getHeight() - kHeaderHeight - 16);
    if (area.isEmpty())
        return;
    const juce::Colour colour(0xFF8EC3E6);
    g.setColour(colour.withAlpha(0.15f));
    g.fillRect(area);
    if (IGhostClipPainter* painter = GhostClipPainter())
        painter->DrawGhostClip(g, *clip, area, colour);
}
