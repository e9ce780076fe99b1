#include "MixerPage.h"

#include "CAllTracks.h"
#include "CPCMAudTrack.h"
#include "CTrack.h"
#include "DetailsPageRules.h"
#include "TrackNotices.h"

#include "text/GuiTextHelpers.h"
#include "utilities/Observable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int kNameHeight = 20;
constexpr int kPanHeight = 22;
constexpr int kButtonsHeight = 22;
constexpr int kScrollBarThickness = 10;
constexpr int kMinLayoutHeight = 150;
constexpr int kStripsFrame = 2;
constexpr int kBussesFrame = 2;
// Project notifications the page follows.
constexpr int kTrackNameSet = 1017;
constexpr int kTracksRearranged = 1018;
constexpr int kSoloChanged = 1141;
constexpr int kTrackInserted = 1152;
constexpr int kTrackRemoved = 1153;

const juce::Colour kStripColour(0xFF2E3136);
const juce::Colour kBusStripColour(0xFF34302E);
} // namespace

// ---- one channel strip ---------------------------------------------------------------------

CMixerPageStrip::CMixerPageStrip(CPCMAudTrack& owner) : TrackEngineStrip(owner)
{
    setName("mixer strip");
    m_name.setJustificationType(juce::Justification::centred);
    m_name.setColour(juce::Label::textColourId, juce::Colour(0xFFE4DEDC));
    m_pan.setSliderStyle(juce::Slider::LinearHorizontal);
    m_pan.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    m_pan.setRange(-1.0, 1.0, 0.0);
    m_pan.setDoubleClickReturnValue(true, 0.0);
    m_fader.setSliderStyle(juce::Slider::LinearVertical);
    m_fader.setTextBoxStyle(juce::Slider::TextBoxBelow, true, kWidth - 8, 18);
    m_fader.setRange(0.0, 2.0, 0.0);
    m_fader.setSkewFactorFromMidPoint(0.5);
    m_fader.setDoubleClickReturnValue(true, 1.0);
    m_fader.textFromValueFunction = [](double gain) {
        if (gain <= 0.0)
            return juce::String("-inf dB");
        return juce::String(20.0 * std::log10(gain), 1) + " dB";
    };
    m_mute.setButtonText("M");
    m_solo.setButtonText("S");
    m_mute.setClickingTogglesState(false);
    m_solo.setClickingTogglesState(false);

    WireGesture(m_fader, m_faderDragging, [this](int phase) { SendVolume(phase); });
    WireGesture(m_pan, m_panDragging, [this](int phase) { SendPan(phase); });
    m_mute.onClick = [this] {
        track.ToggleMute(true);
        RefreshFromTrack();
    };
    m_solo.onClick = [this] {
        track.ToggleSolo(true);
        RefreshFromTrack();
    };
    for (juce::Component* c : std::initializer_list<juce::Component*>{&m_name, &m_pan, &m_fader, &m_mute, &m_solo})
        addAndMakeVisible(c);
    setSize(kWidth, 300);
    RefreshFromTrack();
}

CMixerPageStrip::~CMixerPageStrip() = default;

void CMixerPageStrip::WireGesture(juce::Slider& slider, bool& dragging, std::function<void(int phase)> send)
{
    // A drag is one gesture: begins (1), steps (2), ends (3); the track makes one undo step of it.
    // A change without a drag (keys, double-click) is a gesture of its own.
    slider.onDragStart = [&dragging, send] {
        dragging = true;
        send(1);
    };
    slider.onValueChange = [this, &dragging, send] {
        if (m_showing)
            return;
        if (dragging)
            send(2);
        else
        {
            send(1);
            send(3);
        }
    };
    slider.onDragEnd = [&dragging, send] {
        dragging = false;
        send(3);
    };
}

void CMixerPageStrip::SendVolume(int phase)
{
    SliderNotice notice{kVolumeControlId, m_fader.getValue(), phase};
    track.Notify(1007, &notice, nullptr);
}

void CMixerPageStrip::SendPan(int phase)
{
    SliderNotice notice{0, m_pan.getValue(), phase};
    track.Notify(1008, &notice, nullptr);
}

void CMixerPageStrip::RefreshFromTrack()
{
    m_showing = true;
    m_name.setText(juce::String::fromUTF8(track.GetName()), juce::dontSendNotification);
    m_fader.setValue(track.GetVolume(), juce::dontSendNotification);
    m_pan.setValue(track.GetPan(), juce::dontSendNotification);
    m_showing = false;
    ShowMute(track.IsMute());
    ShowSolo(track.IsSolo());
}

void CMixerPageStrip::Refresh()
{
    if (GetUpdateCount() > 0)
        return;
    RefreshFromTrack();
}

void CMixerPageStrip::ShowPan(double pan)
{
    m_showing = true;
    m_pan.setValue(pan, juce::dontSendNotification);
    m_showing = false;
}

void CMixerPageStrip::ShowVolume(double volume)
{
    m_showing = true;
    m_fader.setValue(volume, juce::dontSendNotification);
    m_showing = false;
}

void CMixerPageStrip::ShowMute(bool muted)
{
    m_mute.setToggleState(muted, juce::dontSendNotification);
    m_mute.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFFB0603A));
}

void CMixerPageStrip::ShowSolo(bool soloed)
{
    m_solo.setToggleState(soloed, juce::dontSendNotification);
    m_solo.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xFFC9B13A));
}

void CMixerPageStrip::RemoveFromMixerView()
{
    if (juce::Component* parent = getParentComponent())
        parent->removeChildComponent(this);
}

void CMixerPageStrip::resized()
{
    const int w = getWidth();
    m_name.setBounds(2, 2, w - 4, kNameHeight);
    m_pan.setBounds(6, m_name.getBottom() + 2, w - 12, kPanHeight);
    const int buttonsTop = getHeight() - kButtonsHeight - 4;
    m_mute.setBounds(6, buttonsTop, (w - 16) / 2, kButtonsHeight);
    m_solo.setBounds(m_mute.getRight() + 4, buttonsTop, (w - 16) / 2, kButtonsHeight);
    m_fader.setBounds(6, m_pan.getBottom() + 4, w - 12, std::max(0, buttonsTop - m_pan.getBottom() - 8));
}

void CMixerPageStrip::paint(juce::Graphics& g)
{
    g.fillAll(pvdetails::IsBusStripKind(track.GetKind()) ? kBusStripColour : kStripColour);
    g.setColour(juce::Colour(0xFF15171A));
    g.drawVerticalLine(getWidth() - 1, 0.0f, static_cast<float>(getHeight()));
}

// ---- the show panel: which tracks the mixer shows ---------------------------------------------

class CMixerDetails::ShowPanelView : public juce::Component
{
public:
    explicit ShowPanelView(CMixerDetails& owner) : m_owner(owner)
    {
        setName("mixer show panel");
        m_title.setText(LoadLocalString("Mixer_ShowTracks"), juce::dontSendNotification);
        m_title.setColour(juce::Label::textColourId, juce::Colour(0xFFE4DEDC));
        addAndMakeVisible(m_title);
    }

    void Rebuild(const std::vector<CTrack*>& tracks)
    {
        m_boxes.clear();
        m_tracks = tracks;
        for (CTrack* track : tracks)
        {
            auto box = std::make_unique<juce::ToggleButton>(juce::String::fromUTF8(track->GetName()));
            box->setToggleState(!track->hiddenInMixer, juce::dontSendNotification);
            box->setColour(juce::ToggleButton::textColourId, juce::Colour(0xFFE4DEDC));
            const std::uint32_t id = track->GetTrackID();
            box->onClick = [this, id, b = box.get()] {
                const bool show = b->getToggleState();
                for (CTrack* t : m_tracks)
                    if (t->GetTrackID() == id)
                        t->SetHiddenInMixer(!show, true);
                // The list changes after the click returns.
                juce::Component::SafePointer<ShowPanelView> self(this);
                juce::MessageManager::callAsync([self] {
                    if (self != nullptr)
                        self->m_owner.Update(true);
                });
            };
            addAndMakeVisible(*box);
            m_boxes.push_back(std::move(box));
        }
        resized();
    }

    void resized() override
    {
        m_title.setBounds(8, 4, getWidth() - 16, 20);
        int y = 28;
        for (auto& box : m_boxes)
        {
            box->setBounds(8, y, getWidth() - 16, 20);
            y += 22;
        }
    }

    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF24262A)); }

    juce::ToggleButton* BoxOf(const CTrack* track) const
    {
        for (std::size_t i = 0; i < m_tracks.size(); ++i)
            if (m_tracks[i] == track)
                return m_boxes[i].get();
        return nullptr;
    }

private:
    CMixerDetails& m_owner;
    juce::Label m_title;
    std::vector<CTrack*> m_tracks;
    std::vector<std::unique_ptr<juce::ToggleButton>> m_boxes;
};

// ---- the page ----------------------------------------------------------------------------------

CMixerDetails::CMixerDetails(std::function<CAllTracks*()> tracks, Observable* project)
    : CDockableGuiTabPage("mixer"), m_tracks(std::move(tracks)), m_project(project)
{
    std::snprintf(m_szCaption, sizeof m_szCaption, "%s", LoadLocalString("TAB_MD").toRawUTF8());
    m_nMinHeight = 160;
    m_nLastHeight = 300;
    if (TrackMixerView() == nullptr)
        TrackMixerView() = this;
}

CMixerDetails::~CMixerDetails()
{
    if (TrackMixerView() == this)
        TrackMixerView() = nullptr;
    if (m_project != nullptr)
        m_project->RemoveObserver(this);
    // The strips belong to their tracks.
    if (m_stripsContainer != nullptr)
        m_stripsContainer->removeAllChildren();
    if (m_bussesContainer != nullptr)
        m_bussesContainer->removeAllChildren();
}

juce::String CMixerDetails::GetDockTitle() { return LoadLocalString("TAB_MD"); }

bool CMixerDetails::Create(int x, int y, int width, int height)
{
    if (!CGuiTabPage::Create(x, y, width, height))
        return false;
    setName("mixer");
    m_nWidth = pvmixer::kShowPanelWidth + 119 + 114;
    m_showPanel = std::make_unique<ShowPanelView>(*this);
    addAndMakeVisible(*m_showPanel);
    m_stripsContainer = std::make_unique<juce::Component>("mixer container");
    m_bussesContainer = std::make_unique<juce::Component>("busses container");
    m_stripsViewport = std::make_unique<juce::Viewport>("mixer strips area");
    m_bussesViewport = std::make_unique<juce::Viewport>("mixer busses area");
    for (juce::Viewport* v : {m_stripsViewport.get(), m_bussesViewport.get()})
    {
        v->setScrollBarsShown(false, true);
        v->setScrollBarThickness(kScrollBarThickness);
        addAndMakeVisible(*v);
    }
    m_stripsViewport->setViewedComponent(m_stripsContainer.get(), false);
    m_bussesViewport->setViewedComponent(m_bussesContainer.get(), false);
    m_stripsAreaWidth = std::max(0, width - 357);
    m_nLastHeight = std::max(m_nLastHeight, 300);
    if (m_project != nullptr)
        m_project->AddObserver(this);
    return true;
}

void CMixerDetails::Resize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    LayoutStrips(width, height, true, false, false);
}

void CMixerDetails::SetUpdatesSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    setEnabled(!suspended);
    if (!suspended)
        Update(false);
}

CTrack* CMixerDetails::TrackOfID(std::uint32_t id) const
{
    CAllTracks* all = m_tracks ? m_tracks() : nullptr;
    if (all == nullptr)
        return nullptr;
    for (int i = 0; i < all->GetTrackCount(); ++i)
        if (CTrack* t = all->GetTrackAtIndex(i); t != nullptr && t->GetTrackID() == id)
            return t;
    if (CTrack* master = all->GetMasterTrack(); master != nullptr && master->GetTrackID() == id)
        return master;
    for (CTrack* t : all->TracksOfKind(pvdetails::kKindPreview))
        if (t->GetTrackID() == id)
            return t;
    return nullptr;
}

CMixerPageStrip* CMixerDetails::StripOf(CTrack* track)
{
    auto* audio = dynamic_cast<CPCMAudTrack*>(track);
    if (audio == nullptr)
        return nullptr;
    if (auto* strip = dynamic_cast<CMixerPageStrip*>(audio->GetMixerTrack()))
        return strip;
    // The track keeps its values in the engine; its strip now shows them.
    auto strip = std::make_unique<CMixerPageStrip>(*audio);
    CMixerPageStrip* raw = strip.get();
    audio->SetMixerTrack(std::move(strip));
    return raw;
}

void CMixerDetails::Update(bool force)
{
    if (m_suspended || m_stripsContainer == nullptr)
        return;
    RemoveAllStrips();
    CAllTracks* all = m_tracks ? m_tracks() : nullptr;
    std::vector<CTrack*> walked;
    if (all != nullptr)
    {
        for (int i = 0; i < all->GetTrackCount(); ++i)
        {
            CTrack* track = all->GetTrackAtIndex(i);
            if (track == nullptr || !pvdetails::IsWalkedByMixer(track->GetKind()))
                continue;
            // A track inside a collapsed folder has no strip on the page.
            bool collapsed = false;
            for (CTrack* parent = all->GetParentTrack(track); parent != nullptr; parent = all->GetParentTrack(parent))
                collapsed = collapsed || all->ExpandedState(parent) == 1;
            if (collapsed)
                continue;
            CMixerPageStrip* strip = StripOf(track);
            if (strip == nullptr)
                continue;
            walked.push_back(track);
            if (!track->hiddenInMixer)
            {
                AddStrip(strip);
                strip->Refresh();
            }
            else
                strip->setVisible(false);
        }
        std::vector<CTrack*> extra;
        for (CTrack* t : all->TracksOfKind(pvdetails::kKindPreview))
            extra.push_back(t);
        if (CTrack* master = all->GetMasterTrack())
            extra.push_back(master);
        for (CTrack* track : extra)
            if (CMixerPageStrip* strip = StripOf(track); strip != nullptr && !track->hiddenInMixer)
            {
                AddStrip(strip);
                strip->Refresh();
            }
    }
    if (m_showPanel != nullptr)
        m_showPanel->Rebuild(walked);
    LayoutStrips(GetWidth(), std::max(GetHeight(), GetMinHeight(false)), true, false, false);
}

void CMixerDetails::AddStrip(CMixerPageStrip* strip)
{
    if (strip == nullptr)
        return;
    const std::uint32_t id = strip->Track().GetTrackID();
    if (std::find(m_stripTrackIDs.begin(), m_stripTrackIDs.end(), id) == m_stripTrackIDs.end())
        m_stripTrackIDs.push_back(id);
    juce::Component* target =
        pvdetails::IsBusStripKind(strip->Track().GetKind()) ? m_bussesContainer.get() : m_stripsContainer.get();
    if (strip->getParentComponent() == target)
        return;
    target->addAndMakeVisible(strip);
    strip->setTopLeftPosition(0, 0);
}

void CMixerDetails::RemoveStrip(CMixerPageStrip* strip)
{
    if (strip == nullptr)
        return;
    strip->RemoveFromMixerView();
    const std::uint32_t id = strip->Track().GetTrackID();
    m_stripTrackIDs.erase(std::remove(m_stripTrackIDs.begin(), m_stripTrackIDs.end(), id), m_stripTrackIDs.end());
    strip->setVisible(false);
}

void CMixerDetails::RemoveAllStrips()
{
    for (auto it = m_stripTrackIDs.rbegin(); it != m_stripTrackIDs.rend(); ++it)
        if (CTrack* track = TrackOfID(*it))
            if (auto* audio = dynamic_cast<CPCMAudTrack*>(track))
                if (auto* strip = dynamic_cast<CMixerPageStrip*>(audio->GetMixerTrack()))
                    strip->RemoveFromMixerView();
    // Strips of tracks that are gone leave with them; any other strip left is taken out.
    for (juce::Component* container : {m_stripsContainer.get(), m_bussesContainer.get()})
        if (container != nullptr)
            container->removeAllChildren();
    m_stripTrackIDs.clear();
}

CMixerPageStrip* CMixerDetails::GetStripAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_stripTrackIDs.size()))
        return nullptr;
    auto* audio = dynamic_cast<CPCMAudTrack*>(TrackOfID(m_stripTrackIDs[static_cast<std::size_t>(index)]));
    return audio != nullptr ? dynamic_cast<CMixerPageStrip*>(audio->GetMixerTrack()) : nullptr;
}

bool CMixerDetails::ContainsStrip(const CMixerPageStrip* strip) const
{
    for (int i = 0; i < ListedCount(); ++i)
        if (GetStripAt(i) == strip)
            return strip != nullptr;
    return false;
}

int CMixerDetails::IndexOfTrack(const CTrack* track) const
{
    if (track == nullptr || track->GetKind() == pvdetails::kKindMaster || track->GetKind() == pvdetails::kKindPreview)
        return -1;
    for (int i = 0; i < ListedCount(); ++i)
        if (CMixerPageStrip* strip = GetStripAt(i); strip != nullptr && &strip->Track() == track)
            return i;
    return -1;
}

int CMixerDetails::GetBussesWidth() const
{
    int width = 0;
    if (m_bussesContainer != nullptr)
        for (juce::Component* c : m_bussesContainer->getChildren())
            if (c->isVisible())
                width += c->getWidth();
    return width;
}

void CMixerDetails::LayoutStrips(int width, int height, bool force, bool keepBussesWidth, bool keepStripsWidth)
{
    if (m_showPanel == nullptr)
        return;
    if (!force && width == GetWidth() && height == GetHeight())
        return;
    CGuiTabPage::Resize(width, height);
    m_showPanel->setBounds(0, 0, pvmixer::kShowPanelWidth, height);
    if (height < kMinLayoutHeight)
        return;

    int stripsNeeded = 0;
    for (juce::Component* c : m_stripsContainer->getChildren())
        if (c->isVisible())
            stripsNeeded += c->getWidth();
    const int bussesNeeded = GetBussesWidth();
    pvmixer::AreaWidthInput in;
    in.available = width - pvmixer::kShowPanelWidth;
    in.stripsNeeded = stripsNeeded;
    in.bussesNeeded = bussesNeeded;
    in.stripsWidth = m_stripsAreaWidth;
    in.bussesWidth = m_bussesAreaWidth;
    in.stripsFrame = pvmixer::FrameAllowance(1, kStripsFrame);
    in.bussesFrame = pvmixer::FrameAllowance(2, kBussesFrame);
    in.keepBussesWidth = keepBussesWidth;
    in.keepStripsWidth = keepStripsWidth;
    const pvmixer::AreaWidths shared = pvmixer::ShareMixerWidths(in);
    m_stripsAreaWidth = std::max(0, shared.strips);
    m_bussesAreaWidth = std::max(0, shared.busses);
    m_stripsViewport->setBounds(pvmixer::kShowPanelWidth, 0, m_stripsAreaWidth, height);
    m_bussesViewport->setBounds(m_stripsViewport->getRight(), 0, m_bussesAreaWidth, height);

    // The strips stand side by side, each as high as the area less its scroll bar.
    const int stripHeight = std::max(GetMinHeight(false), height) - kScrollBarThickness;
    auto place = [stripHeight](juce::Component& container) {
        int x = 0;
        for (juce::Component* c : container.getChildren())
            if (c->isVisible())
            {
                c->setBounds(x, 0, c->getWidth(), stripHeight);
                x += c->getWidth();
            }
        container.setSize(std::max(1, x), stripHeight);
        return x;
    };
    m_stripsWidth = place(*m_stripsContainer);
    place(*m_bussesContainer);
    // The strips keep their horizontal scroll position within the new range.
    const int maxX = std::max(0, m_stripsWidth - m_stripsViewport->getMaximumVisibleWidth());
    m_stripsViewport->setViewPosition(std::min(m_stripsViewport->getViewPositionX(), maxX), 0);
}

void CMixerDetails::ScrollStripsBy(int pixels)
{
    const int maxX = std::max(0, m_stripsWidth - m_stripsViewport->getMaximumVisibleWidth());
    m_stripsViewport->setViewPosition(std::clamp(m_stripsViewport->getViewPositionX() + pixels, 0, maxX), 0);
}

bool CMixerDetails::BringStripForward(ITrackMixerStrip& strip)
{
    auto* page = dynamic_cast<CMixerPageStrip*>(&strip);
    if (page == nullptr || m_stripsViewport == nullptr)
        return false;
    if (m_bussesContainer != nullptr && page->getParentComponent() == m_bussesContainer.get())
    {
        page->toFront(false);
        return true;
    }
    if (!ContainsStrip(page))
        return false;
    const int left = m_stripsViewport->getViewPositionX();
    const int right = left + m_stripsViewport->getMaximumVisibleWidth();
    if (page->getX() < left)
        ScrollStripsBy(page->getX() - left);
    else if (page->getRight() > right)
        ScrollStripsBy(page->getRight() - right);
    page->toFront(false);
    return true;
}

bool CMixerDetails::ContainsWheelPoint(POINT screenPoint)
{
    if (m_stripsViewport == nullptr)
        return false;
    const juce::Rectangle<int> area =
        m_stripsViewport->getScreenBounds().getUnion(m_bussesViewport->getScreenBounds());
    return area.contains(screenPoint.x, screenPoint.y);
}

bool CMixerDetails::HandleMouseWheel(POINT screenPoint, int delta, int modifierFlags)
{
    juce::ignoreUnused(screenPoint, modifierFlags);
    // The strips have no vertical scroll of their own: the wheel moves them sideways.
    ScrollStripsBy(delta < 1 ? pvmixer::kHorizontalWheelStep : -pvmixer::kHorizontalWheelStep);
    return true;
}

void CMixerDetails::SetSectionLayout(const std::uint8_t* shown, const std::int32_t* order, bool update, int count,
                                     const std::int32_t* preferenceOrder)
{
    pvmixer::SetSectionLayout(m_sections, shown, order, count, preferenceOrder);
    if (update)
        Update(true);
}

void CMixerDetails::Notify(int message, void* data, Observable* from)
{
    juce::ignoreUnused(data, from);
    switch (message)
    {
    case kTrackNameSet:
    case kTracksRearranged:
    case kTrackInserted:
    case kTrackRemoved:
        Update(true);
        break;
    case kSoloChanged:
        if (isShowing())
            for (int i = 0; i < ListedCount(); ++i)
                if (CMixerPageStrip* strip = GetStripAt(i))
                    strip->Refresh();
        break;
    default:
        break;
    }
}

void CMixerDetails::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kSoloChanged, kTracksRearranged, kTrackInserted, kTrackRemoved, kTrackNameSet, -1);
}

juce::Component& CMixerDetails::ShowPanel() { return *m_showPanel; }

juce::ToggleButton* CMixerDetails::ShowBoxOf(const CTrack* track) const
{
    return m_showPanel != nullptr ? m_showPanel->BoxOf(track) : nullptr;
}

void CMixerDetails::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xFF1B1D20)); }
