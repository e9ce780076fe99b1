// The horizontal volume fader of track headers and the transport bar: a thumb
// over a stereo level meter with peak hold and clip indicators. The gain runs
// 0..2 on the fader taper (notifications 1007 with a TValueNotification and
// 1010 with a TGestureNotification); while a track is armed it shows and sets
// the input level instead. Engine threads hand it peaks (2, 11) and buffer
// ticks (3); they touch only the rings and current levels, under the meter lock.
#pragma once

#include "utilities/Observer.h"
#include "valuecontrols/MeterLevels.h"
#include "valuecontrols/ValueControlSupport.h"
#include "valuecontrols/ValueDragModels.h"

#include <memory>
#include <mutex>

class CPCMMixer;
class GuitarTuner;

constexpr int kFaderValueChanged = 1007;
constexpr int kFaderGesture = 1010;

class CSlidevil : public KYRGuiControl, public Observer, public MidiLearnControl
{
public:
    static constexpr int kControlId = 1;

    // mixer and project may be null; the owner makes the fader observe its engine track.
    CSlidevil(const char* skinName, IValueControlOwner* owner, CPCMMixer* mixer, Observable* project);
    ~CSlidevil() override;

    void SetValue(double gain);
    double GetGain() const { return m_model.GetGain(); }
    double GetPosition() const { return m_model.GetPosition(); }
    double GetNormalizedValue() const { return m_model.GetNormalizedValue(); }
    FaderValueModel& Values() { return m_model; }
    void SetInputLevelMode(bool thumbHidden, double level);
    void SetVolumeMode();
    void ResetMeters();
    virtual bool IsMovable() const { return !locked || lockOverride; }
    double XToPosition(int x) const { return m_model.XToPosition(x, m_base.Width()); }
    void SetClipLeft(bool on) { SetClip(0, on); }
    void SetClipRight(bool on) { SetClip(1, on); }
    bool IsClipOn(int channel) const { return m_channels[channel & 1].clipOn; }
    int GetShownLevel(int channel) const { return m_channels[channel & 1].shown.load(); }
    int GetCurrentLevel(int channel);
    int PendingLevels(int channel);

    void Invalidate(const RECT* rect = nullptr) override;
    bool OnMouse(int code, POINT point, int keyFlags, const juce::MouseEvent& event) override;
    bool GetTooltipText(POINT point, char* text) override;
    void OnTimer(int id) override;
    void paint(juce::Graphics& g) override;
    void Notify(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;

    RECT ThumbRect() const;
    int PixelsPerUnit() const;

    // Tuner mode: the fader owns an attached tuner and shows its reading.
    void AttachTuner(std::unique_ptr<GuitarTuner> tuner);
    void RemoveTuner();
    GuitarTuner* GetTuner() const { return m_tuner.get(); }
    bool HasTuningInfo() const { return m_hasTuningInfo; }
    double GetTunerDeviation() const { return m_deviation; }
    double GetTunerFrequency() const { return m_noteFrequency; }
    const char* GetTunerNoteName() const { return m_noteName; }
    bool IsPressed() const { return m_pressed; }
    // The x range the tuner marks for a deviation in cents; in tune within 4 cents.
    static juce::Range<int> TunerMark(double cents);
    static bool IsInTune(double cents) { return cents >= -4.0 && cents <= 4.0; }

    bool unitySnap = true;
    bool locked = false;
    bool lockOverride = false;
    bool clickJumps = false;
    bool stereoMeter = true;

protected:
    void RepaintForLearn() override { Invalidate(); }

private:
    struct Channel
    {
        std::atomic<int> current{0}, shown{0}, painted{0};
        int last = -1;
        int holdLevel = 0, holdStart = 0;
        std::uint64_t holdTick = 0;
        bool holdActive = false;
        bool clipOn = false;
        std::uint64_t clipTick = 0;
        LevelRing ring;
    };

    void Send(int phase);
    void SendGesture(bool pressed);
    void SetClip(int channel, bool on);
    RECT ClipColumn() const;
    int RowHeight() const;
    void SetHover(bool hover);
    void OnPeaks(const float* peaks, bool direct);
    void OnBufferPlayed();
    void OnRefreshTick();
    void OnTunerTick();
    bool OnTunerMouse(int code);
    void PaintTuner(juce::Graphics& g);
    int PeakHold(Channel& c, std::uint64_t now);

    CPCMMixer* m_mixer;
    Observable* m_project;
    FaderValueModel m_model;
    bool m_thumbHidden = false;
    bool m_pressed = false, m_thumbPressed = false, m_thumbHover = false;
    POINT m_pressPoint{0, 0};
    int m_baseOffset = 0;

    std::mutex m_meterLock;
    Channel m_channels[2];
    bool m_consumed = false;
    bool m_firstSample = true;
    std::uint64_t m_lastRepaint = 0;
    bool m_forceRepaint = false;

    // Engine threads feed the tuner under this lock; the message thread swaps it.
    std::mutex m_tunerLock;
    std::unique_ptr<GuitarTuner> m_tuner;
    bool m_hasTuningInfo = false;
    double m_noteFrequency = 0.0;
    double m_deviation = 0.0;
    char m_noteName[6] = {};
    juce::Colour m_tunerTextColour{0xFFFFFFFF};
    juce::Colour m_tunerOffColour{0xFFFFFFFF};
    SkinDrawable m_tunerBack, m_tunerFore;

    SkinDrawable m_base, m_sound, m_thumb, m_thumbHi, m_thumbLocked, m_thumbHiLocked, m_recThumb, m_recThumbHi,
        m_clipOff, m_clipOn;
};

// The fader of a track header: the track decides whether its volume may move.
class CVolumeSlidevil : public CSlidevil
{
public:
    using CSlidevil::CSlidevil;
    ~CVolumeSlidevil() override = default;
    bool IsMovable() const override;
};
