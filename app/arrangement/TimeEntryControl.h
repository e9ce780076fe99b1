// Time entry in three dialog fields (minutes, seconds, milliseconds or
// measure, beat, thousandths) with carries and borrows when a spin button
// steps past a field's limit; and the transient and beat marks drawn over a
// waveform view, thinned by zoom, with the nearest mark found for snapping.
#pragma once

#include "editorcontrols/EditorHosts.h"
#include "object/KYRGuiObject.h"
#include "platform/win32/winuser.h"

#include <vector>

class KYRGuiDialog;
class TempoMap;

class CTimeControlInterface
{
public:
    // mode 1: clock; anything else: measures (the tempo map converts).
    CTimeControlInterface(TempoMap& tempo, int mode, HWND window, KYRGuiDialog* dialog, const int fieldIDs[3],
                          const int spinIDs[3]);
    virtual ~CTimeControlInterface() = default;

    // Tempo-adjusted milliseconds.
    void SetTime(double time);
    double GetTime();
    void GetFields(int& measure, int& beat, int& thousandths);
    // A spin button's step of one of the fields (by spin or field id); others are ignored.
    bool OnFieldChanged(HWND window, int control, int delta);

    // Fields through the toolkit dialog, else the window's dialog items.
    virtual int ReadField(int index);
    virtual void WriteField(int index, int value);

private:
    int FieldIndex(int control) const;
    int BeatsPerMeasure(int measure);
    void StepClock(int index, int value);
    void StepMeasures(int index, int value);

    TempoMap& m_tempo;
    int m_mode;
    double m_time = 0.0;
    HWND m_window;
    KYRGuiDialog* m_dialog;
    int m_fields[3];
    int m_spins[3];
};

struct BeatData;
struct TransientData;

// The beat map of a clip's sound (the audio clip implements it beside
// IEditorClip, reading its sound's BeatMap).
class ITransientClip
{
public:
    virtual ~ITransientClip() = default;
    virtual bool HasBeatMap() = 0;
    virtual int GetNumTransients() = 0;
    virtual bool GetTransient(int index, TransientData& out) = 0;
    virtual int GetNumBeats() = 0;
    virtual bool GetBeat(int index, BeatData& out) = 0;
    // A position of the sound as a time of the clip (CPCMSound::ReverseWarpTime).
    virtual double SoundToClipTime(double soundTime) = 0;
};

class CVisualTransients : public KYRGuiObject, public ITransientMarks
{
public:
    struct Mark
    {
        double soundTime;
        double clipTime;
        double value1;
        double value2;
    };

    CVisualTransients(int width, int height, juce::Colour transientColour, juce::Colour beatColour);

    // ITransientMarks
    KYRGuiObject* GetObject() override { return this; }
    void SetClip(IEditorClip* clip) override;
    void SetTimePerPixel(double timePerPixel) override;
    void Update() override;

    void SetSource(ITransientClip* source);
    void SetShow(bool transients, bool beats, bool everyBeat);
    void ClearMarks();
    double FindNearestMark(double time, double maxPixels) const;
    static int ThinningStep(double msPerPixel);
    const std::vector<Mark>& GetTransientMarks() const { return m_transients; }
    const std::vector<Mark>& GetBeatMarks() const { return m_beats; }

    void paint(juce::Graphics& g) override;

private:
    void PaintMarks(juce::Graphics& g, const std::vector<Mark>& marks, juce::Colour colour, int left, int right);

    ITransientClip* m_source = nullptr;
    double m_z = 10.0;
    bool m_showTransients = true, m_showBeats = false, m_showEveryBeat = false;
    juce::Colour m_transientColour, m_beatColour;
    std::vector<Mark> m_transients, m_beats;
};

// Installs the factory the wave views make their transient layer with.
void InstallTransientMarksFactory();
