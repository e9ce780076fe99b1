#include "PlayerInfoBar.h"

#include "UndoSets.h"

#include "controls/CEditTextPanel.h"
#include "controls/GuiButton.h"
#include "controls/GuiTextPanel.h"
#include "menus/VyoPopupMenu.h"
#include "skin/CSkin.h"
#include "text/GuiUtilities.h"
#include "skin/GuiFonts.h"
#include "valuecontrols/CMIDIMapGUIButton.h"

#include "tonehub/tempo/BeatMap.h"
#include "tonehub/tempo/TempoEnvelope.h"
#include "tonehub/tempo/TempoMap.h"
#include "utilities/CUndoMgr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace transport
{
namespace
{
struct ScaleName
{
    const char* longKey;
    const char* shortKey;
};
constexpr ScaleName kScales[] = {
    {"PLVS_Chromatic", "PLVS_Chromatic_Short"},
    {"PLVS_Major", "PLVS_Major_Short"},
    {"PLVS_Minor", "PLVS_Minor_Short"},
    {"PLVS_PentatonicMajor", "PLVS_PentatonicMajor_Short"},
    {"PLVS_PentatonicMinor", "PLVS_PentatonicMinor_Short"},
    {"PLVS_Dorian", "PLVS_Dorian_Short"},
    {"PLVS_Mixolydian", "PLVS_Mixolydian_Short"},
    {"PLVS_HarmonicMinor", "PLVS_HarmonicMinor_Short"},
    {"PLVS_Blues", "PLVS_Blues_Short"},
    {nullptr, nullptr},
    {"PLVS_Drums", "PLVS_Drums_Short"},
};
constexpr int kMenuScales = 9;
} // namespace

PositionCells ComputePositionCells(int fractionWidth, int secondsWidth)
{
    PositionCells c{};
    const int f = std::min(fractionWidth, 179);
    const int d = 179 - f;
    c.dotWidth = std::min(d, 6);
    const int s = std::min(d - c.dotWidth, secondsWidth);
    c.seconds1Width = std::min(s, secondsWidth / 2);
    const int r = d - c.dotWidth - s;
    c.colonWidth = std::min(r, 6);
    const int g = f - std::min(f, 2);
    c.fraction3Width = std::min(g, f / 3);
    const int h = g - c.fraction3Width;
    c.fraction2Width = std::min(h, f / 3);
    c.fraction3X = d + h;
    c.fraction2X = d + h - c.fraction2Width;
    c.fraction1X = d;
    c.fraction1Width = h - c.fraction2Width;
    c.dotX = d - c.dotWidth;
    c.seconds1X = r;
    c.seconds2X = r + c.seconds1Width;
    c.seconds2Width = s - c.seconds1Width;
    c.colonX = r - c.colonWidth;
    c.restRight = r - c.colonWidth;
    return c;
}

bool CanEditTempoAt(bool recording, TempoEnvelope* envelope, double realTime)
{
    if (recording)
        return false;
    if (!envelope || envelope->IsDefault())
        return true;
    const int i = envelope->GetPointIndexBeforeTime(realTime);
    auto* point = dynamic_cast<CTempoTrackEnvelopePoint*>(envelope->GetPointAtIndex(i));
    if (i < 0 || !point || !point->IsMarkerPoint)
        return false;
    if (i == envelope->GetNumPoints() - 1)
        return true;
    auto* next = dynamic_cast<CTempoTrackEnvelopePoint*>(envelope->GetPointAtIndex(i + 1));
    return next && next->IsMarkerEndPoint && next->Value == point->Value;
}

const char* ScaleLongKey(int scale)
{
    return scale >= 0 && scale < static_cast<int>(std::size(kScales)) ? kScales[scale].longKey : nullptr;
}

const char* ScaleShortKey(int scale)
{
    return scale >= 0 && scale < static_cast<int>(std::size(kScales)) ? kScales[scale].shortKey : nullptr;
}
} // namespace transport

namespace
{
using namespace transport;

juce::String Text(const char* key) { return key ? GetLocalString(key) : juce::String(); }

// The tap button ends a tap series when it loses the keyboard focus.
class TapTempoButton : public CMIDIMapGUIButton
{
public:
    TapTempoButton(CPlayerInfoBar& bar)
        : CMIDIMapGUIButton(CPlayerInfoBar::kTapId, "tap-tempo", "Transport_Tap", "MDT_TapTempo",
                            CPlayerInfoBar::kClicked),
          m_bar(bar)
    {
    }
    void focusLost(FocusChangeType cause) override
    {
        CMIDIMapGUIButton::focusLost(cause);
        m_bar.EndTapSeries();
    }

private:
    CPlayerInfoBar& m_bar;
};

constexpr int kCentred = 0x25; // DT_CENTER | DT_VCENTER | DT_SINGLELINE
} // namespace

CPlayerInfoBar::CPlayerInfoBar(IPlayerInfoHost& host, Observable* project) : m_host(host), m_project(project)
{
    setName("PlayerInfoBar");
    SetTransparent(true);
    const CSkin& skin = GetGlobalSkin();
    m_normalColour = skin.GetColour("play info color1", "solid color", juce::Colour(0xFFE8E8E8u));
    m_noEditColour = skin.GetColour("play info no edit tempo color", "solid color", juce::Colour(0xFFFFFFFFu));
    // Pixel heights of the base size plus 35, 25 and 7 points.
    m_displayFont = MakeGuiFont("Bai Jamjuree Medium", 26.0f);
    m_fieldFont = MakeGuiFont("Bai Jamjuree Bold", 15.0f, true);

    int width = 440, height = 34;
    if (m_background.LoadElement("%s", "master pinfo"))
    {
        width = m_background.Width();
        height = m_background.Height();
    }
    SetSize(width, height);

    auto makeField = [&](std::unique_ptr<CEditTextPanel>& slot, int id, int w, const char* text) {
        slot = std::make_unique<CEditTextPanel>(w, height, m_fieldFont, m_normalColour, kCentred, nullptr, id);
        slot->SetEditable(true);
        slot->SetText(text);
        slot->SetNotifications(kEditEnded, kWheelStep, 0, -1);
        slot->AddObserver(this);
    };
    auto makeSpin = [&](std::unique_ptr<GuiButton>& slot, int id, const char* skinName, const char* name) {
        slot = std::make_unique<GuiButton>(id, skinName, nullptr, nullptr, kClicked, -1, -1, true);
        slot->SetLayer(1000);
        slot->setName(name);
        slot->AddObserver(this);
    };

    makeField(m_numerator, kNumeratorId, 23, "4");
    AddChild(m_numerator.get(), 184, 0);
    m_slash = std::make_unique<GuiTextPanel>(8, height, m_fieldFont, m_normalColour, kCentred);
    m_slash->SetText("/");
    m_slash->SetLayer(m_numerator->GetLayer() + 1);
    AddChild(m_slash.get(), m_numerator->GetRight(), 0);
    makeField(m_denominator, kDenominatorId, 23, "4");
    AddChild(m_denominator.get(), m_slash->GetRight(), 0);

    m_tapButton = std::make_unique<TapTempoButton>(*this);
    m_tapButton->SetFont(MakeGuiFont("Arial", 9.0f));
    m_tapButton->SetShowCaption(true);
    m_tapButton->SetTextColor(skin.GetColour("tap-tempo-text-color", "solid color", juce::Colour(0xFFFFFFFFu)), 4,
                              true);
    m_tapButton->RegisterMapping(0, 87);
    m_tapButton->setName("player info bar: tap tempo button");
    m_tapButton->SetLayer(1000);
    m_tapButton->AddObserver(this);
    AddChild(m_tapButton.get(), 245, (height - m_tapButton->GetHeight()) / 2);

    makeField(m_tempo, kTempoId, 53, "100");
    m_tempo->SetWheelMode(1);
    AddChild(m_tempo.get(), m_tapButton->GetRight(), 0);
    makeSpin(m_tempoUp, kTempoUpId, "transport-spin-up", "player info bar: tempo spin up");
    makeSpin(m_tempoDown, kTempoDownId, "transport-spin-down", "player info bar: tempo spin down button");
    AddChild(m_tempoUp.get(), 335 - m_tempoUp->GetWidth(), height / 2 - m_tempoUp->GetHeight());
    AddChild(m_tempoDown.get(), 335 - m_tempoDown->GetWidth(), height / 2);

    makeField(m_key, kKeyId, 29, "A");
    AddChild(m_key.get(), 338, 0);
    makeSpin(m_keyUp, kKeyUpId, "transport-spin-up", "player info bar: key spin up button");
    makeSpin(m_keyDown, kKeyDownId, "transport-spin-down", "player info bar: key spin down button");
    AddChild(m_keyUp.get(), 376 - m_keyUp->GetWidth(), height / 2 - m_keyUp->GetHeight());
    AddChild(m_keyDown.get(), 376 - m_keyDown->GetWidth(), height / 2);

    m_scaleButton = std::make_unique<GuiButton>(kScaleId, "transport-scale-button", nullptr, nullptr, kClicked, -1,
                                                -1, true);
    m_scaleButton->SetFont(m_fieldFont);
    m_scaleButton->SetShowCaption(true);
    m_scaleButton->SetTextColor(m_normalColour, 4, true);
    m_scaleButton->SetTextColor(m_noEditColour, kButtonDisabled, true);
    m_scaleButton->setName("player info bar: scale button");
    m_scaleButton->AddObserver(this);
    AddChild(m_scaleButton.get(), 379, (height - m_scaleButton->GetHeight()) / 2);

    UpdateDisplay(0.0, false);
    if (m_project)
        m_project->AddObserver(this);
}

CPlayerInfoBar::~CPlayerInfoBar()
{
    stopTimer(kFlashTimer);
    stopTimer(kTapEndTimer);
    if (m_project)
        m_project->RemoveObserver(this);
}

void CPlayerInfoBar::ObserveProject(Observable* project)
{
    if (m_project == project)
        return;
    if (m_project)
        m_project->RemoveObserver(this);
    m_project = project;
    if (m_project)
        m_project->AddObserver(this);
}

CEditTextPanel* CPlayerInfoBar::GetField(int id) const
{
    switch (id)
    {
    case kTempoId:
        return m_tempo.get();
    case kNumeratorId:
        return m_numerator.get();
    case kDenominatorId:
        return m_denominator.get();
    case kKeyId:
        return m_key.get();
    default:
        return nullptr;
    }
}

GuiButton* CPlayerInfoBar::GetChildButton(int id) const
{
    switch (id)
    {
    case kTempoUpId:
        return m_tempoUp.get();
    case kTempoDownId:
        return m_tempoDown.get();
    case kKeyUpId:
        return m_keyUp.get();
    case kKeyDownId:
        return m_keyDown.get();
    case kTapId:
        return m_tapButton.get();
    case kScaleId:
        return m_scaleButton.get();
    default:
        return nullptr;
    }
}

bool CPlayerInfoBar::CanEditTempo()
{
    return CanEditTempoAt(m_host.IsRecording(), m_host.GetTempoEnvelope(), m_shownTime);
}

bool CPlayerInfoBar::MarkerInForce(TempoEvent& event)
{
    // The marker at the shown time itself counts (a marker exactly there is in force).
    return m_host.GetTempoMap().GetPreviousMarkerBeforeTime(m_shownTime + 1.0, event, AnyTempoEvent) >= 0;
}

void CPlayerInfoBar::ShowTempo(double tempo) { m_tempo->SetValue(tempo, 1, 3); }

void CPlayerInfoBar::UpdateDisplay(double realTime, bool force)
{
    m_shownTime = realTime;
    std::string text = m_host.FormatPosition(realTime);
    if (text.size() > 256)
        text.resize(256);
    if (force || text != m_lastText)
    {
        m_lastText = text;
        const std::size_t dot = text.find('.');
        if (dot != std::string::npos)
        {
            for (int i = 0; i < 3; ++i)
                m_fraction[i] = dot + 1 + i < text.size() ? text.substr(dot + 1 + i, 1) : std::string();
            if (getParentComponent() || GetParent())
            {
                const std::string whole = text.substr(0, text.rfind('.'));
                const std::size_t colon = whole.rfind(':');
                if (colon != std::string::npos)
                {
                    m_beforeColon = whole.substr(0, colon);
                    m_seconds = whole.substr(colon + 1, 2);
                }
                else
                {
                    m_beforeColon.clear();
                    m_seconds = whole.size() >= 2 ? whole.substr(whole.size() - 2) : whole;
                }
                m_fractionWidth = kFractionCellWidth;
                m_secondsWidth = kSecondsCellWidth;
            }
        }
        else
        {
            for (auto& digit : m_fraction)
                digit.clear();
            m_fractionWidth = 0;
        }
        repaint();
    }

    TempoMap& map = m_host.GetTempoMap();
    TempoEvent event{};
    if (!map.GetTempoEventAtTime(realTime, event, AnyTempoEvent))
        return;
    double tempo = event.Tempo;
    map.GetTempoAtTime(realTime, &tempo);

    const bool editable = CanEditTempo();
    m_tempo->SetEnabled(editable);
    m_tapButton->SetEnabled(editable);
    const juce::Colour colour = editable ? m_normalColour : m_noEditColour;
    if (!m_tempo->IsBeingEdited())
    {
        m_tempo->SetTextColour(colour);
        ShowTempo(tempo);
    }
    m_tempo->SetTooltip(editable ? "" : "MDT_CantEdit_Slope", !editable);

    if (!m_key->IsBeingEdited())
    {
        char key[40] = {};
        GetKeyStr(key, event.Key, true, false);
        m_key->SetText(key);
    }
    const juce::String scale = Text(ScaleShortKey(static_cast<int>(event.Scale)));
    if (scale.isNotEmpty())
        m_scaleButton->SetCaption(scale.toRawUTF8());
    if (!m_numerator->IsBeingEdited())
        m_numerator->SetValue(event.Numerator, 0, 0);
    if (!m_denominator->IsBeingEdited())
        m_denominator->SetValue(event.Denominator, 0, 0);
}

void CPlayerInfoBar::Tap(std::uint32_t now)
{
    double tempo = 0.0;
    const bool result = m_taps.Tap(now, tempo);
    m_lastTapTick = now;
    if (!result)
        return;
    StartTimerSafe(kFlashTimer, kFlashMs);
    StartTimerSafe(kTapEndTimer, kTapEndMs);
    if (tempo == m_tempo->GetNumber(true))
        return;
    m_tappedTempo = tempo;
    ShowTempo(tempo);
}

void CPlayerInfoBar::StoreTappedTempo()
{
    TempoEvent marker{};
    if (m_tappedTempo <= 0.0 || !MarkerInForce(marker) || m_tappedTempo == marker.Tempo)
        return;
    CUndoMgr& undo = m_host.GetUndoManager();
    NewUndoSet(undo, "UNDO_Tempo");
    m_host.SetTempoAt(m_shownTime, m_tappedTempo);
    m_tapUndoNode = static_cast<int>(undo.LastUndoNodeID());
}

void CPlayerInfoBar::EndTapSeries()
{
    if (!m_tapping)
        return;
    m_tapping = false;
    stopTimer(kFlashTimer);
    stopTimer(kTapEndTimer);
    if (m_tappedTempo > 0.0)
    {
        StoreTappedTempo();
        m_tappedTempo = 0.0;
        m_tapUndoNode = -1;
    }
    m_taps.Reset();
    UpdateDisplay(m_shownTime, true);
}

void CPlayerInfoBar::OnStepButton(int id)
{
    TempoMap& map = m_host.GetTempoMap();
    TempoEvent marker{};
    const bool haveMarker = MarkerInForce(marker);
    switch (id)
    {
    case kTempoUpId:
    case kTempoDownId:
        if (CanEditTempo())
        {
            double t = 120.0;
            map.GetTempoAtTime(m_shownTime, &t);
            const double n = StepTempo(t, id == kTempoUpId);
            if (n != t && CanEditTempo())
            {
                NewUndoSet(m_host.GetUndoManager(), "UNDO_Tempo");
                m_host.SetTempoAt(m_shownTime, n);
            }
        }
        break;
    case kKeyUpId:
    case kKeyDownId:
        if (haveMarker)
        {
            const int k = (marker.Key + (id == kKeyUpId ? 1 : 11)) % 12;
            if (k != marker.Key)
            {
                NewUndoSet(m_host.GetUndoManager(), "UNDO_Key");
                m_host.SetKeyAt(m_shownTime, k);
            }
        }
        break;
    case kScaleId:
        if (auto menu = BuildScaleMenu())
            ApplyScaleChoice(menu->ShowBelow(m_scaleButton.get()));
        break;
    default:
        break;
    }
    UpdateDisplay(m_shownTime, true);
}

std::unique_ptr<VyoPopupMenu> CPlayerInfoBar::BuildScaleMenu()
{
    TempoEvent marker{};
    const int current = MarkerInForce(marker) ? static_cast<int>(marker.Scale) : -1;
    auto menu = std::make_unique<VyoPopupMenu>("trans_scale_drop");
    for (int s = 0; s < kMenuScales; ++s)
        menu->AddItem(s + 1, Text(ScaleLongKey(s)), {}, true, s == current);
    return menu;
}

void CPlayerInfoBar::ApplyScaleChoice(int result)
{
    if (result < 1 || result > kMenuScales)
        return;
    NewUndoSet(m_host.GetUndoManager(), "UNDO_EditMarker");
    m_host.SetScaleAt(m_shownTime, result - 1);
    UpdateDisplay(m_shownTime, true);
}

void CPlayerInfoBar::CommitEdit(int id, CEditTextPanel* field)
{
    if (!field)
        return;
    std::string text = field->GetText() ? field->GetText() : "";
    if (text.size() > 63)
        text.resize(63);
    TempoEvent marker{};
    const bool haveMarker = MarkerInForce(marker);
    CUndoMgr& undo = m_host.GetUndoManager();
    char* end = nullptr;
    switch (id)
    {
    case kTempoId:
        if (CanEditTempo() && haveMarker)
        {
            const double v = std::strtod(text.c_str(), &end);
            if (end != text.c_str() && IsValidTempo(v) && v != marker.Tempo)
            {
                NewUndoSet(undo, "UNDO_Tempo");
                m_host.SetTempoAt(m_shownTime, v);
            }
        }
        break;
    case kNumeratorId:
    case kDenominatorId:
        if (haveMarker)
        {
            const long n = std::strtol(text.c_str(), &end, 10);
            if (end == text.c_str())
                break;
            const int value = static_cast<int>(std::clamp<long>(n, -1, 1000));
            if (id == kNumeratorId && IsValidNumerator(value) && value != marker.Numerator)
            {
                NewUndoSet(undo, "UNDO_TimeSigChange");
                m_host.SetTimeSignatureAt(m_shownTime, value, marker.Denominator);
            }
            else if (id == kDenominatorId && IsValidDenominator(value) && value != marker.Denominator)
            {
                NewUndoSet(undo, "UNDO_TimeSigChange");
                m_host.SetTimeSignatureAt(m_shownTime, marker.Numerator, value);
            }
        }
        break;
    case kKeyId:
    {
        int key = -1;
        if (haveMarker && ParseKeyStr(text.c_str(), key, false) && key >= 0 && key < 12 && key != marker.Key)
        {
            NewUndoSet(undo, "UNDO_Key");
            m_host.SetKeyAt(m_shownTime, key);
        }
        break;
    }
    default:
        break;
    }
    UpdateDisplay(m_shownTime, true);
}

void CPlayerInfoBar::SetAllChildrenEnabled(bool enabled)
{
    for (KYRGuiObject* child : std::initializer_list<KYRGuiObject*>{
             m_tempo.get(), m_tapButton.get(), m_numerator.get(), m_denominator.get(), m_key.get(),
             m_scaleButton.get(), m_tempoUp.get(), m_tempoDown.get(), m_keyUp.get(), m_keyDown.get(), m_slash.get()})
        child->SetEnabled(enabled);
}

void CPlayerInfoBar::NotificationsWanted(Observable* from)
{
    from->RegisterObservations(this, kClicked, kEditEnded, 1057, 1056, 1058, 1059, kWheelStep, -1);
}

void CPlayerInfoBar::Notify(int message, void* data, Observable* from)
{
    const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    switch (message)
    {
    case kClicked:
        if (m_tapping && id != kTapId)
            EndTapSeries();
        m_tapping = false;
        if ((id >= kTempoUpId && id <= kKeyDownId) || id == kScaleId)
            OnStepButton(id);
        else if (id == kTapId)
        {
            m_tapping = true;
            Tap(juce::Time::getMillisecondCounter());
        }
        break;
    case 1056:
    case 1058:
        SetAllChildrenEnabled(false);
        break;
    case 1057:
    case 1059:
    {
        SetAllChildrenEnabled(true);
        const bool editable = CanEditTempo();
        m_tempo->SetEnabled(editable);
        m_tapButton->SetEnabled(editable);
        break;
    }
    case kWheelStep:
    {
        const auto* record = static_cast<const TEditKeyNotification*>(data);
        if (!record || from != m_tempo.get() || !m_tempo->IsEnabled())
            break;
        const double c = m_tempo->GetNumber(true);
        const bool up = record->keyCode == juce::KeyPress::upKey;
        const double n = std::clamp(c + (up ? 1.0 : -1.0), kMinTempo, kMaxTempo);
        if (n != c)
        {
            ShowTempo(n);
            // A run of wheel steps is one tempo edit of its own.
            NewUndoSet(m_host.GetUndoManager(), "UNDO_Tempo");
            m_host.SetTempoAt(m_shownTime, n);
            m_stepByKey = true;
        }
        break;
    }
    case kEditEnded:
    {
        const bool tapFocused = m_tapButton->hasKeyboardFocus(true);
        if (m_stepByKey || (m_tapping && tapFocused))
        {
            m_stepByKey = false;
            break;
        }
        m_tapping = false;
        m_tappedTempo = 0.0;
        CommitEdit(id, GetField(id));
        break;
    }
    default:
        break;
    }
}

void CPlayerInfoBar::OnTimer(int id)
{
    if (id == kFlashTimer)
        repaint();
    else if (id == kTapEndTimer)
    {
        stopTimer(kFlashTimer);
        stopTimer(kTapEndTimer);
        repaint();
        StoreTappedTempo();
    }
}

bool CPlayerInfoBar::OnMouse(int code, POINT, int, const juce::MouseEvent&)
{
    if (code != 7)
        return false;
    m_host.ShowTransportMenu();
    return true;
}

void CPlayerInfoBar::paint(juce::Graphics& g)
{
    if (!m_background)
        return;
    if (m_fractionWidth == 0)
        UpdateDisplay(0.0, true);
    m_background.get()->drawWithin(g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
    g.setFont(m_displayFont);
    g.setColour(m_normalColour);
    const PositionCells c = ComputePositionCells(m_fractionWidth, m_secondsWidth);
    const int h = GetHeight();
    auto cell = [&](const std::string& text, int x, int w) {
        if (w > 0 && !text.empty())
            g.drawText(juce::String::fromUTF8(text.c_str()), x, 0, w, h, juce::Justification::centred, false);
    };
    cell(m_fraction[2], c.fraction3X, c.fraction3Width);
    cell(m_fraction[1], c.fraction2X, c.fraction2Width);
    cell(m_fraction[0], c.fraction1X, c.fraction1Width);
    if (m_fractionWidth > 0)
        cell(".", c.dotX, c.dotWidth);
    cell(m_seconds.substr(0, 1), c.seconds1X, c.seconds1Width);
    cell(m_seconds.size() > 1 ? m_seconds.substr(1, 1) : std::string(), c.seconds2X, c.seconds2Width);
    if (!m_beforeColon.empty())
        cell(":", c.colonX, c.colonWidth);
    if (!m_beforeColon.empty())
        g.drawText(juce::String::fromUTF8(m_beforeColon.c_str()), -10, 0, c.restRight + 10, h,
                   juce::Justification::centredRight, false);
}

void CPlayerInfoBar::paintOverChildren(juce::Graphics& g)
{
    if (!isTimerRunning(kFlashTimer) || m_tempo->GetNumber(true) <= 0.0)
        return;
    const double tempo = m_tappedTempo > 0.0 ? m_tappedTempo : m_tempo->GetNumber(true);
    const double phase = (juce::Time::getMillisecondCounter() - m_lastTapTick) / 60000.0 * tempo;
    if (phase - std::floor(phase) < 0.5)
    {
        g.setColour(m_normalColour.withAlpha(0.3f));
        g.fillRect(238, m_tempo->GetY(), 100, m_tempo->GetHeight());
    }
}
