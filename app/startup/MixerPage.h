// The mixer page of the details panel: a channel strip per track with an
// audio path (name, pan, volume fader, mute and solo), the ordinary tracks'
// strips in a horizontally scrolling area and the busses' (send, output bus,
// master, preview) in an area of their own at the right. A strip belongs to
// its track (the track's mixer strip); the page only places and sizes it.
// Message thread only.
#pragma once

#include "MixerPageLayout.h"
#include "TrackEngineStrip.h"

#include "tabpages/CGuiTabPage.h"
#include "utilities/Observer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CAllTracks;
class CPCMAudTrack;
class CTrack;
class Observable;

class CMixerPageStrip : public juce::Component, public TrackEngineStrip
{
public:
    static constexpr int kWidth = 84;
    static constexpr int kVolumeControlId = 151;

    explicit CMixerPageStrip(CPCMAudTrack& owner);
    ~CMixerPageStrip() override;

    CPCMAudTrack& Track() const { return track; }
    // Reads name, volume, pan, mute and solo from the track.
    void RefreshFromTrack();

    // ITrackMixerStrip: the track shows its values here.
    void Refresh() override;
    void ShowPan(double pan) override;
    void ShowVolume(double volume) override;
    void ShowMute(bool muted) override;
    void ShowSolo(bool soloed) override;
    bool IsInMixerView() const override { return getParentComponent() != nullptr; }
    void RemoveFromMixerView() override;

    void resized() override;
    void paint(juce::Graphics& g) override;

    // ---- for tests ----
    juce::Slider& Fader() { return m_fader; }
    juce::Slider& PanKnob() { return m_pan; }
    juce::TextButton& MuteButton() { return m_mute; }
    juce::TextButton& SoloButton() { return m_solo; }
    juce::Label& NameLabel() { return m_name; }

private:
    void WireGesture(juce::Slider& slider, bool& dragging, std::function<void(int phase)> send);
    void SendVolume(int phase);
    void SendPan(int phase);

    juce::Label m_name;
    juce::Slider m_pan;
    juce::Slider m_fader;
    juce::TextButton m_mute, m_solo;
    bool m_showing = false;
    bool m_faderDragging = false;
    bool m_panDragging = false;
};

class CMixerDetails : public CDockableGuiTabPage, public Observer, public ITrackMixerView
{
public:
    // tracks: the project's track list (null while there is none); project:
    // the observable announcing track changes (may be null).
    CMixerDetails(std::function<CAllTracks*()> tracks, Observable* project);
    ~CMixerDetails() override;

    bool Create(int x, int y, int width, int height) override;
    void Resize(int width, int height) override;
    void Update(bool force) override;
    juce::String GetDockName() override { return "mixer"; }
    juce::String GetDockTitle() override;
    juce::String GetHelpPage() const override { return "mixer-tab"; }
    bool ContainsWheelPoint(POINT screenPoint) override;
    bool HandleMouseWheel(POINT screenPoint, int delta, int modifierFlags) override;
    void paint(juce::Graphics& g) override;

    void SetSectionLayout(const std::uint8_t* shown, const std::int32_t* order, bool update, int count,
                          const std::int32_t* preferenceOrder);
    const pvmixer::SectionLayout& Sections() const { return m_sections; }
    void SetUpdatesSuspended(bool suspended);

    void AddStrip(CMixerPageStrip* strip);
    void RemoveStrip(CMixerPageStrip* strip);
    void RemoveAllStrips();
    void LayoutStrips(int width, int height, bool force, bool keepBussesWidth, bool keepStripsWidth);
    CMixerPageStrip* GetStripAt(int index) const;
    bool ContainsStrip(const CMixerPageStrip* strip) const;
    // The place of a track's strip on the page; -1 for none, the master and the preview track.
    int IndexOfTrack(const CTrack* track) const;
    int GetBussesWidth() const;
    int GetStripsWidth() const { return m_stripsWidth; }
    int ListedCount() const { return static_cast<int>(m_stripTrackIDs.size()); }
    void ScrollStripsBy(int pixels);
    // ITrackMixerView: a selected track's strip comes into view.
    bool BringStripForward(ITrackMixerStrip& strip) override;

    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    juce::Component& StripsArea() { return *m_stripsViewport; }
    juce::Component& BussesArea() { return *m_bussesViewport; }
    juce::Component& ShowPanel();
    // The show panel's box of a track (null none).
    juce::ToggleButton* ShowBoxOf(const CTrack* track) const;

private:
    class ShowPanelView;
    // The track's page strip, given to the track when it has none yet.
    CMixerPageStrip* StripOf(CTrack* track);
    CTrack* TrackOfID(std::uint32_t id) const;

    std::function<CAllTracks*()> m_tracks;
    Observable* m_project;
    std::vector<std::uint32_t> m_stripTrackIDs;
    std::unique_ptr<ShowPanelView> m_showPanel;
    std::unique_ptr<juce::Viewport> m_stripsViewport, m_bussesViewport;
    std::unique_ptr<juce::Component> m_stripsContainer, m_bussesContainer;
    pvmixer::SectionLayout m_sections;
    int m_stripsWidth = 0;
    int m_stripsAreaWidth = 0;
    int m_bussesAreaWidth = 150;
    bool m_suspended = false;
};
