#include "valuecontrols/CSlidevil.h"

#include "display/DisplayHelpers.h"
#include "skin/CSkin.h"
#include "windows/KYRGuiWindowBase.h"
#include "text/GuiUtilities.h"
#include "tonehub/effects/GuitarTuner.h"
#include "tonehub/mixer/BufferType.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "utilities/Observable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kMessageOutputLevels = 2;
constexpr int kMessageBufferPlayed = 3;
constexpr int kMessageResetMeters = 4;
constexpr int kMessageResetTuner = 7;
constexpr int kMessageInputLevels = 11;
constexpr std::uint64_t kMeterRepaintMs = 33;
constexpr std::uint64_t kHoldMs = 500;
constexpr std::uint64_t kFallMs = 1000;
constexpr int kTooltipTimerId = 1;
constexpr int kTooltipFollowMs = 500;

// The record of a track's level messages (2 and 11): peaks, then, for the
// input levels, the block that was measured.
struct TTrackLevelRecord
{
    float left;
    float right;
    std::uint8_t reserved[8];
    bufferType* buffer;
};

juce::Colour ElementColour(const char* name) { return ColourFromCOLORREF(GetSkinElementColour(name, 0xFFFFFF)); }

// The window's tooltip shows: it is shown again so that it follows the tuner.
void RefreshShownTooltip(KYRGuiObject& control)
{
    if (auto* window = control.GetWindow())
        if (window->IsTooltipShown())
            window->ShowTooltip();
}
} // namespace

CSlidevil::CSlidevil(const char* skinName, IValueControlOwner* owner, CPCMMixer* mixer, Observable* project)
    : KYRGuiControl(kControlId, 1, 1), MidiLearnControl(owner), m_mixer(mixer), m_project(project),
      m_model(GetDecibelDisplayPreference())
{
    setName("Slidevil");
    m_base.LoadElement("%s-base", skinName);
    m_sound.LoadElement("%s-sound", skinName);
    m_thumb.LoadElement("%s-slider", skinName);
    m_thumbHi.LoadElement("%s-slider-hi", skinName);
    m_thumbLocked.LoadElement("%s-slider-locked", skinName);
    m_thumbHiLocked.LoadElement("%s-slider-hi-locked", skinName);
    m_recThumb.LoadElement("%s-rec-slider", skinName);
    m_recThumbHi.LoadElement("%s-rec-slider-hi", skinName);
    m_clipOff.LoadElement("%s-slider-clipped-base", skinName);
    m_clipOn.LoadElement("%s-slider-clipped", skinName);
    m_tunerBack.LoadElement("%s", "tuner-back");
    m_tunerFore.LoadElement("%s", "tuner-fore");
    m_tunerTextColour = ElementColour("tuner text color");
    m_tunerOffColour = ElementColour("tuner-tuned text color");
    const int height = std::max(m_thumb.Height(), m_base.Height());
    m_baseOffset = m_thumb.Height() > m_base.Height() ? (m_thumb.Height() - m_base.Height()) / 2 : 0;
    SetTransparent(true);
    SetSize(std::max(1, m_base.Width() + m_clipOn.Width()), std::max(1, height));
    if (m_mixer)
        m_mixer->AddObserver(this);
    if (m_project)
        m_project->AddObserver(this);
}

CSlidevil::~CSlidevil()
{
    StopTimerSafe(kTooltipTimerId);
    if (m_mixer)
        m_mixer->RemoveObserver(this);
    if (m_project)
        m_project->RemoveObserver(this);
    std::lock_guard<std::mutex> guard(m_tunerLock);
    m_tuner.reset();
}

bool CVolumeSlidevil::IsMovable() const
{
    if (IValueControlOwner* owner = GetOwnerTrack())
        return owner->IsVolumeMovable();
    return CSlidevil::IsMovable();
}

// --- Value ------------------------------------------------------------------------

void CSlidevil::SetValue(double gain)
{
    const RECT before = ThumbRect();
    const double position = m_model.GetPosition();
    m_model.SetValue(gain);
    if (m_model.GetPosition() == position)
        return;
    const int height = std::max(m_base.Height(), m_thumb.Height());
    RECT r{before.left, 0, before.left + m_thumb.Width() + 2, height};
    Invalidate(&r);
    const RECT after = ThumbRect();
    r = RECT{after.left, 0, after.left + m_thumb.Width() + 2, height};
    Invalidate(&r);
}

void CSlidevil::SetInputLevelMode(bool thumbHidden, double level)
{
    m_thumbHidden = thumbHidden;
    m_model.SetInputLevelMode(true, level);
    {
        std::lock_guard<std::mutex> guard(m_meterLock);
        for (Channel& c : m_channels)
            c.current = 0;
    }
    Invalidate();
}

void CSlidevil::SetVolumeMode()
{
    m_thumbHidden = false;
    m_model.SetInputLevelMode(false);
    {
        std::lock_guard<std::mutex> guard(m_meterLock);
        for (Channel& c : m_channels)
            c.current = 0;
    }
    Invalidate();
}

void CSlidevil::ResetMeters()
{
    {
        std::lock_guard<std::mutex> guard(m_meterLock);
        for (Channel& c : m_channels)
        {
            c.ring.Clear();
            c.current = 0;
            c.shown = 0;
            c.last = 0;
        }
    }
    Invalidate();
}

int CSlidevil::GetCurrentLevel(int channel)
{
    std::lock_guard<std::mutex> guard(m_meterLock);
    return m_channels[channel & 1].current.load();
}

int CSlidevil::PendingLevels(int channel)
{
    std::lock_guard<std::mutex> guard(m_meterLock);
    return m_channels[channel & 1].ring.Count();
}

int CSlidevil::PixelsPerUnit() const { return m_model.PixelsPerUnit(m_base.Width(), m_thumb.Width()); }

RECT CSlidevil::ThumbRect() const
{
    const int left = static_cast<int>(PixelsPerUnit() * m_model.GetPosition());
    return RECT{left, 0, left + m_thumb.Width(), m_thumb.Height()};
}

RECT CSlidevil::ClipColumn() const
{
    const int W = m_base.Width();
    return RECT{W, m_baseOffset, W + m_clipOn.Width(), m_baseOffset + m_base.Height()};
}

int CSlidevil::RowHeight() const { return stereoMeter ? m_base.Height() / 2 : m_base.Height(); }

void CSlidevil::SetClip(int channel, bool on)
{
    Channel& c = m_channels[channel & 1];
    c.clipOn = on;
    if (on)
        c.clipTick = ControlTickMs();
    RECT r = ClipColumn();
    Invalidate(&r);
}

void CSlidevil::Invalidate(const RECT* rect)
{
    for (Channel& c : m_channels)
        c.painted.store(c.shown.load());
    KYRGuiObject::Invalidate(rect);
}

// --- Mouse ------------------------------------------------------------------------

void CSlidevil::Send(int phase)
{
    TValueNotification n{kControlId, m_model.GetGain(), phase};
    SendNotification(kFaderValueChanged, &n);
}

void CSlidevil::SendGesture(bool pressed)
{
    TGestureNotification n{kControlId, static_cast<std::uint8_t>(pressed ? 1 : 0)};
    SendNotification(kFaderGesture, &n);
}

void CSlidevil::SetHover(bool hover)
{
    if (hover == m_thumbHover)
        return;
    m_thumbHover = hover;
    RECT r = ThumbRect();
    r.left -= 1;
    Invalidate(&r);
}

bool CSlidevil::OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event)
{
    if (HandleLearnMouse(*this, code))
        return true;
    KYRGuiObject::OnMouse(code, point, keyFlags, event);
    if (m_thumbHidden)
        return false;
    if (m_tuner)
        return OnTunerMouse(code);
    const HCURSOR drag = ValueControlCursor(kCursorMoveHorizontal);
    const int P = PixelsPerUnit();
    const bool inRows = point.y >= m_baseOffset && point.y < m_baseOffset + m_base.Height();
    switch (code)
    {
    case kGuiMouseLeftDown:
    {
        m_model.BeginPress(IsFineDragKeyDown(keyFlags));
        m_pressed = true;
        m_pressPoint = point;
        const RECT thumb = ThumbRect();
        const RECT clip = ClipColumn();
        if (PtInRect(&thumb, point))
        {
            m_thumbPressed = true;
            SetCapture();
            Send(1);
            ApplyCursor(drag);
            SendGesture(true);
        }
        else if (PtInRect(&clip, point))
        {
            SetClip(0, false);
            SetClip(1, false);
        }
        else if (inRows && IsMovable())
        {
            int direction = 0;
            if (point.x >= 0 && point.x < thumb.left)
                direction = -1;
            else if (point.x > thumb.right && point.x < GetWidth() - m_clipOn.Width())
                direction = 1;
            if (clickJumps)
                m_model.JumpTo(XToPosition(point.x));
            else
                m_model.PageStep(direction, P);
            if (direction != 0 || clickJumps)
            {
                Send(1);
                SendGesture(true);
            }
            if (clickJumps)
            {
                SetCapture();
                ApplyCursor(drag);
            }
            Send(3);
            Invalidate();
        }
        ShowPressTooltip(*this);
        return true;
    }
    case kGuiMouseMove:
        if (HasCapture())
        {
            if (IsMovable() && m_model.DragTo(point.x - m_pressPoint.x, P))
            {
                Invalidate();
                Send(2);
            }
            if (m_thumbPressed)
                ApplyCursor(drag);
            return true;
        }
        if (!IsCaptureHeldElsewhere() && !m_pressed)
        {
            RECT r = ThumbRect();
            r.left -= 1;
            SetHover(PtInRect(&r, point) != 0);
            ApplyCursor(m_thumbHover ? drag : LoadCursorA(nullptr, IDC_ARROW));
        }
        return true;
    case kGuiMouseLeftUp:
    {
        m_thumbPressed = m_pressed = false;
        const RECT thumb = ThumbRect();
        SetHover(PtInRect(&thumb, point) != 0);
        Send(3);
        SendGesture(false);
        EndPressTooltip(*this);
        if (HasCapture())
        {
            ApplyCursor(drag);
            ReleaseCapture();
        }
        m_model.BeginPress(false);
        return false;
    }
    case kGuiMouseEnter:
    {
        m_pressed = false;
        const RECT thumb = ThumbRect();
        if (PtInRect(&thumb, point))
            SetHover(true);
        return true;
    }
    case kGuiMouseExit:
        if (!HasCapture())
            SetHover(false);
        return true;
    case kGuiMouseLeftDoubleClick:
        if (inRows && IsMovable())
        {
            const RECT thumb = ThumbRect();
            const bool onThumb = PtInRect(&thumb, point) != 0;
            const int direction = point.x < thumb.left ? -1 : 1;
            m_model.DoubleClick(onThumb, direction, P);
            Send(3);
            Invalidate();
        }
        ShowTooltipNow(*this);
        return true;
    default:
        return false;
    }
}

bool CSlidevil::GetTooltipText(POINT, char* text)
{
    if (m_tuner)
    {
        if (!m_hasTuningInfo)
            return false;
        char format[256] = {};
        LoadCheckedFormat("Tune_TT", "fd", "%.1f Hz, %d cents", format, sizeof(format));
        char shown[512] = {};
        std::snprintf(shown, sizeof(shown), format, m_noteFrequency, static_cast<int>(m_deviation));
        CopyTextCut(text, 1024, shown);
        return true;
    }
    CopyTextCut(text, 1024, m_model.GetTooltipText().c_str());
    return true;
}

void CSlidevil::OnTimer(int id)
{
    if (id == kTooltipTimerId && m_tuner)
        RefreshShownTooltip(*this);
}

// --- Tuner ------------------------------------------------------------------------

void CSlidevil::AttachTuner(std::unique_ptr<GuitarTuner> tuner)
{
    {
        std::lock_guard<std::mutex> guard(m_tunerLock);
        m_tuner = std::move(tuner);
    }
    m_hasTuningInfo = false;
    m_noteName[0] = 0;
    if (m_tuner)
        StartTimerSafe(kTooltipTimerId, kTooltipFollowMs);
    Invalidate();
}

void CSlidevil::RemoveTuner()
{
    StopTimerSafe(kTooltipTimerId);
    {
        std::lock_guard<std::mutex> guard(m_tunerLock);
        m_tuner.reset();
    }
    m_hasTuningInfo = false;
    m_pressed = m_thumbPressed = false;
    Invalidate();
}

juce::Range<int> CSlidevil::TunerMark(double cents)
{
    constexpr double kStepsPerCent = 0.19565217391304346;   // 46 cents in 9 steps of 5 pixels
    if (IsInTune(cents))
        return {45, 75};
    const int start = cents < -4.0 ? static_cast<int>((cents + 4.0) * kStepsPerCent) * 5 + 40
                                   : static_cast<int>((cents - 4.0) * kStepsPerCent) * 5 + 75;
    return {start, start + 5};
}

bool CSlidevil::OnTunerMouse(int code)
{
    if (code == kGuiMouseLeftDown)
        m_pressed = m_thumbPressed = true;
    else if (code == kGuiMouseLeftUp || code == kGuiMouseEnter)
        m_pressed = m_thumbPressed = false;
    return code == kGuiMouseLeftDown;
}

void CSlidevil::OnTunerTick()
{
    double frequency = 0.0, cents = 0.0;
    LONG key = 0, index = 0;
    char* name = nullptr;
    const bool has = m_tuner->GetTuningInfo(&frequency, &key, &index, &cents, &name);
    char shownName[6] = {};
    if (has && name)
        CopyTextCut(shownName, 6, name);
    bool changed = has != m_hasTuningInfo;
    if (has)
    {
        changed = changed || frequency != m_noteFrequency || cents != m_deviation ||
                  std::strcmp(shownName, m_noteName) != 0;
        m_noteFrequency = frequency;
        m_deviation = cents;
        std::memcpy(m_noteName, shownName, sizeof(m_noteName));
    }
    m_hasTuningInfo = has;
    if (changed)
        Invalidate();
}

void CSlidevil::PaintTuner(juce::Graphics& g)
{
    DrawSkinImage(g, m_tunerBack.get(), 0.0f, 0.0f);
    const int backHeight = m_tunerBack.Height();
    if (m_hasTuningInfo)
    {
        const juce::Range<int> mark = TunerMark(m_deviation);
        DrawSkinImageClipped(g, m_tunerFore.get(), 0.0f, 0.0f,
                             {mark.getStart(), 0, mark.getLength(), juce::jmax(1, m_tunerFore.Height())});
        g.setColour(IsInTune(m_deviation) ? m_tunerTextColour : m_tunerOffColour);
        g.setFont(GetDefaultControlFont());
        g.drawFittedText(juce::String::fromUTF8(m_noteName), {44, 1, 31, juce::jmax(0, backHeight - 2)},
                         juce::Justification::centred, 1);
    }
    else
    {
        g.setColour(m_tunerTextColour);
        g.setFont(GetSmallControlFont());
        g.drawFittedText("-", {44, 0, 31, backHeight}, juce::Justification::centred, 1);
    }
    RefreshShownTooltip(*this);
}

// --- Metering ---------------------------------------------------------------------

void CSlidevil::NotificationsWanted(Observable* from)
{
    if (from == m_project)
        from->RegisterObservations(this, kNotifyRefreshTick, kNotifyDecibelDisplayChanged, -1);
    else if (from == m_mixer)
        from->RegisterObservations(this, kMessageBufferPlayed, kMessageResetMeters, kMessageResetTuner, -1);
    else
        from->RegisterObservations(this, kMessageOutputLevels, kMessageInputLevels, -1);
}

// Engine threads: peaks of a track's block go into the rings (or straight to
// the current levels).
void CSlidevil::OnPeaks(const float* peaks, bool direct)
{
    const bool db = GetDecibelDisplayPreference();
    int level[2];
    for (int i = 0; i < 2; ++i)
        level[i] = peaks[i] >= 1.0f ? 100 : MeterLevelFromPeak(peaks[i], db);
    std::lock_guard<std::mutex> guard(m_meterLock);
    if (direct || m_firstSample)
    {
        m_firstSample = false;
        for (int i = 0; i < 2; ++i)
            m_channels[i].current = std::min(level[i], 100);
        return;
    }
    for (int i = 0; i < 2; ++i)
        m_channels[i].ring.Push(level[i]);
}

// Driver thread: a buffer went to the device.
void CSlidevil::OnBufferPlayed()
{
    std::lock_guard<std::mutex> guard(m_meterLock);
    if (m_channels[0].ring.Empty() || m_channels[1].ring.Empty())
        return;
    for (Channel& c : m_channels)
    {
        int level = 0;
        c.ring.Pop(level);
        level = std::min(level, 100);
        c.current = m_consumed ? level : std::max(c.current.load(), level);
    }
    m_consumed = false;
}

void CSlidevil::OnRefreshTick()
{
    const std::uint64_t now = ControlTickMs();
    for (int i = 0; i < 2; ++i)
        if (m_channels[i].clipOn && now - m_channels[i].clipTick > kClipLampHoldMs)
            SetClip(i, false);
    int shown[2];
    bool force;
    {
        std::lock_guard<std::mutex> guard(m_meterLock);
        for (int i = 0; i < 2; ++i)
            m_channels[i].shown = shown[i] = m_channels[i].current.load();
        m_consumed = true;
        force = m_forceRepaint;
        m_forceRepaint = false;
    }
    if (force)
        Invalidate();
    if (shown[0] == m_channels[0].last && shown[1] == m_channels[1].last)
        return;
    bool newClip = false;
    for (int i = 0; i < 2; ++i)
        if (shown[i] >= 100 && !m_channels[i].clipOn)
        {
            SetClip(i, true);
            newClip = true;
        }
    if (!newClip && now - m_lastRepaint < kMeterRepaintMs)
        return;
    const int W = m_base.Width();
    const int low = std::min({shown[0], shown[1], std::max(0, m_channels[0].last), std::max(0, m_channels[1].last)});
    const int high = std::max({shown[0], shown[1], m_channels[0].last, m_channels[1].last});
    if (low != high)
    {
        RECT r{W * low / 100, m_baseOffset, W * high / 100 + 1, m_baseOffset + m_base.Height()};
        Invalidate(&r);
    }
    m_channels[0].last = shown[0];
    m_channels[1].last = shown[1];
    m_lastRepaint = now;
}

void CSlidevil::Notify(int message, void* data, Observable* from)
{
    if (from == m_project && from)
    {
        if (message == kNotifyRefreshTick)
        {
            if (m_tuner)
                OnTunerTick();
            else
                OnRefreshTick();
        }
        else if (message == kNotifyDecibelDisplayChanged)
        {
            m_model.SetDecibelDisplay(GetDecibelDisplayPreference());
            Invalidate();
        }
        return;
    }
    if (from == m_mixer && from)
    {
        if (message == kMessageBufferPlayed)
            OnBufferPlayed();
        else if (message == kMessageResetTuner)
        {
            if (m_tuner)
                m_tuner->Reset(static_cast<int>(m_mixer->GetFormat().nSamplesPerSec));
        }
        else if (message == kMessageResetMeters)
        {
            {
                std::lock_guard<std::mutex> guard(m_meterLock);
                for (Channel& c : m_channels)
                {
                    c.ring.Clear();
                    c.current = 0;
                    c.last = 0;
                    c.clipOn = false;
                }
                m_firstSample = true;
                m_forceRepaint = true;
            }
            RepaintAll();
        }
        return;
    }
    if (!data)
        return;
    if (message == kMessageOutputLevels && m_mixer && m_mixer->IsOpen())
        OnPeaks(static_cast<const float*>(data), false);
    else if (message == kMessageInputLevels)
    {
        OnPeaks(static_cast<const float*>(data), true);
        const bufferType* buffer = static_cast<const TTrackLevelRecord*>(data)->buffer;
        std::lock_guard<std::mutex> guard(m_tunerLock);
        if (m_tuner && buffer && buffer->data && buffer->format && buffer->format->nBlockAlign > 0)
            m_tuner->AddSample(*buffer->format, static_cast<char*>(buffer->data),
                               static_cast<int>(buffer->byteLength / buffer->format->nBlockAlign));
    }
}

// --- Painting ---------------------------------------------------------------------

int CSlidevil::PeakHold(Channel& c, std::uint64_t now)
{
    const int shown = c.shown.load();
    if (shown > 0 && shown >= c.holdLevel)
    {
        c.holdLevel = c.holdStart = shown;
        c.holdTick = now;
        c.holdActive = true;
    }
    if (!c.holdActive)
        return -1;
    const std::uint64_t elapsed = now - c.holdTick;
    if (elapsed > kHoldMs)
    {
        const std::uint64_t t = elapsed - kHoldMs;
        if (t > kFallMs)
        {
            c.holdActive = false;
            c.holdLevel = 0;
            return -1;
        }
        c.holdLevel = c.holdStart - static_cast<int>(static_cast<double>(t) * 0.001 * c.holdStart);
    }
    return c.holdLevel;
}

void CSlidevil::paint(juce::Graphics& g)
{
    if (m_tuner)
    {
        PaintTuner(g);
        return;
    }
    const int W = m_base.Width();
    const int rowH = RowHeight();
    const std::uint64_t now = ControlTickMs();
    for (int i = 0; i < (stereoMeter ? 2 : 1); ++i)
    {
        Channel& c = m_channels[i];
        const int y = m_baseOffset + i * rowH;
        const int lit = W * std::clamp(c.painted.load(), 0, 100) / 100;
        DrawSkinImageClipped(g, m_sound.get(), 0.0f, static_cast<float>(m_baseOffset), {0, y, lit, rowH});
        DrawSkinImageClipped(g, m_base.get(), 0.0f, static_cast<float>(m_baseOffset), {lit, y, W - lit, rowH});
        const int hold = PeakHold(c, now);
        if (hold >= 0)
        {
            const int x = static_cast<int>(hold * 0.01 * W);
            DrawSkinImageClipped(g, m_sound.get(), 0.0f, static_cast<float>(m_baseOffset), {x, y, 1, rowH});
            repaint(0, y, x + 2, rowH);
        }
        const SkinDrawable& clip = c.clipOn ? m_clipOn : m_clipOff;
        DrawSkinImageClipped(g, clip.get(), static_cast<float>(W), static_cast<float>(m_baseOffset),
                             {W, y, clip.Width(), rowH});
    }
    if (!m_thumbHidden)
    {
        const SkinDrawable* thumb = &m_thumb;
        if (locked && m_thumbLocked)
            thumb = &m_thumbLocked;
        if (m_model.IsInputLevelMode() && m_recThumb && m_recThumbHi)
            thumb = m_thumbHover ? &m_recThumbHi : &m_recThumb;
        else if (m_thumbHover && IsMovable())
            thumb = locked && m_thumbHiLocked ? &m_thumbHiLocked : &m_thumbHi;
        const double scale = m_model.GetPositionScale();
        const int x = scale > 0.0 ? static_cast<int>((W - thumb->Width()) * m_model.GetPosition() / scale) : 0;
        const int y = m_base.Height() > thumb->Height() ? (m_base.Height() - thumb->Height()) / 2 : 0;
        DrawSkinImage(g, thumb->get(), static_cast<float>(x), static_cast<float>(y));
    }
    PaintLearnOverlay(g, GetLocalRectAlt());
}
