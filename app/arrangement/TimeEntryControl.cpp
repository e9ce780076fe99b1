#include "TimeEntryControl.h"

#include "dialogs/KYRGuiDialog.h"
#include "tonehub/tempo/BeatMap.h"
#include "tonehub/tempo/TempoMap.h"

#include <algorithm>
#include <cmath>
#include <functional>

// --- Time fields ---------------------------------------------------------------

CTimeControlInterface::CTimeControlInterface(TempoMap& tempo, int mode, HWND window, KYRGuiDialog* dialog,
                                             const int fieldIDs[3], const int spinIDs[3])
    : m_tempo(tempo), m_mode(mode), m_window(window), m_dialog(dialog)
{
    for (int i = 0; i < 3; ++i)
    {
        m_fields[i] = fieldIDs[i];
        m_spins[i] = spinIDs[i];
    }
}

int CTimeControlInterface::ReadField(int index)
{
    if (m_dialog != nullptr)
        return m_dialog->GetControlInt(m_fields[index]);
    return static_cast<int>(GetDlgItemInt(m_window, m_fields[index], nullptr, FALSE));
}

void CTimeControlInterface::WriteField(int index, int value)
{
    if (m_dialog != nullptr)
        m_dialog->SetControlInt(m_fields[index], value);
    else
        SetDlgItemInt(m_window, m_fields[index], static_cast<UINT>(std::max(0, value)), FALSE);
}

int CTimeControlInterface::BeatsPerMeasure(int measure)
{
    int n = 0, d = 0;
    m_tempo.GetTimeAtMeasureAndBeat(std::max(1, measure), 1, 0.0, &n, &d);
    return n > 0 ? n : 4;
}

void CTimeControlInterface::SetTime(double time)
{
    m_time = time;
    if (m_mode == 1)
    {
        const auto v = static_cast<long long>(time + 0.5);
        WriteField(0, static_cast<int>(v / 60000));
        WriteField(1, static_cast<int>(v % 60000 / 1000));
        WriteField(2, static_cast<int>(v % 1000));
        return;
    }
    int measure = 0, beat = 0, n = 0, d = 0;
    double fraction = 0.0;
    m_tempo.GetMeasureAndBeat(m_tempo.GetRealTime(time) + 0.05, &measure, &beat, &fraction, &n, &d);
    WriteField(0, measure);
    WriteField(1, beat);
    WriteField(2, static_cast<int>(fraction * 1000.0));
}

void CTimeControlInterface::GetFields(int& measure, int& beat, int& thousandths)
{
    if (m_mode == 1)
    {
        int n = 0, d = 0;
        double fraction = 0.0;
        m_tempo.GetMeasureAndBeat(m_tempo.GetRealTime(GetTime()), &measure, &beat, &fraction, &n, &d);
        thousandths = static_cast<int>(fraction * 1000.0);
        return;
    }
    measure = std::max(1, ReadField(0));
    beat = std::clamp(ReadField(1), 1, BeatsPerMeasure(measure));
    thousandths = std::clamp(ReadField(2), 0, 999);
}

double CTimeControlInterface::GetTime()
{
    if (m_mode == 1)
    {
        const double t = ReadField(0) * 60000.0 + std::clamp(ReadField(1), 0, 59) * 1000.0 +
                         std::clamp(ReadField(2), 0, 999);
        return std::max(0.0, t);
    }
    int measure = 1, beat = 1, thousandths = 0;
    GetFields(measure, beat, thousandths);
    int n = 0, d = 0;
    const double real = m_tempo.GetTimeAtMeasureAndBeat(measure, beat, thousandths * 0.001, &n, &d);
    return std::max(0.0, m_tempo.GetTempoAdjustedTime(real));
}

int CTimeControlInterface::FieldIndex(int control) const
{
    for (int i = 0; i < 3; ++i)
        if (control == m_spins[i] || control == m_fields[i])
            return i;
    return -1;
}

bool CTimeControlInterface::OnFieldChanged(HWND, int control, int delta)
{
    const int index = FieldIndex(control);
    if (index < 0)
        return false;
    const int value = ReadField(index) - delta;
    if (m_mode == 1)
        StepClock(index, value);
    else
        StepMeasures(index, value);
    return true;
}

namespace
{
// Steps one of three fields, carrying into and borrowing from the fields before
// it: the first is not below firstMin, the middle runs from midLow to
// midHigh(first), the last from 0 to lastHigh.
void StepFields(int f[3], int index, int value, int firstMin, int midLow, const std::function<int(int)>& midHigh,
                int lastHigh)
{
    if (index == 0)
        f[0] = std::max(firstMin, value);
    else if (index == 1)
    {
        if (value < midLow)
        {
            if (f[0] > firstMin)
                f[1] = midHigh(--f[0]);
            else
                f[1] = midLow;
        }
        else if (value > midHigh(f[0]))
        {
            ++f[0];
            f[1] = midLow;
        }
        else
            f[1] = value;
    }
    else if (value < 0)
    {
        if (f[1] > midLow)
        {
            --f[1];
            f[2] = lastHigh;
        }
        else if (f[0] > firstMin)
        {
            f[1] = midHigh(--f[0]);
            f[2] = lastHigh;
        }
        else
            f[2] = 0;
    }
    else if (value > lastHigh)
    {
        f[2] = 0;
        if (++f[1] > midHigh(f[0]))
        {
            ++f[0];
            f[1] = midLow;
        }
    }
    else
        f[2] = value;
}
} // namespace

void CTimeControlInterface::StepClock(int index, int value)
{
    int f[3] = {ReadField(0), ReadField(1), ReadField(2)};
    StepFields(f, index, value, 0, 0, [](int) { return 59; }, 999);
    for (int i = 0; i < 3; ++i)
        WriteField(i, f[i]);
}

void CTimeControlInterface::StepMeasures(int index, int value)
{
    int f[3] = {std::max(1, ReadField(0)), ReadField(1), ReadField(2)};
    StepFields(f, index, value, 1, 1, [this](int measure) { return BeatsPerMeasure(measure); }, 999);
    for (int i = 0; i < 3; ++i)
        WriteField(i, f[i]);
}

// --- Transient marks -----------------------------------------------------------

CVisualTransients::CVisualTransients(int width, int height, juce::Colour transientColour, juce::Colour beatColour)
    : KYRGuiObject(width, height), m_transientColour(transientColour), m_beatColour(beatColour)
{
    setName("Visual Transients");
    SetTransparent(true);
    setInterceptsMouseClicks(false, false);
}

void CVisualTransients::SetClip(IEditorClip* clip) { SetSource(dynamic_cast<ITransientClip*>(clip)); }

void CVisualTransients::SetSource(ITransientClip* source)
{
    m_source = source;
    if (m_source == nullptr)
        ClearMarks();
    else
        Update();
}

void CVisualTransients::SetTimePerPixel(double timePerPixel)
{
    if (timePerPixel <= 0.0 || timePerPixel == m_z)
        return;
    m_z = timePerPixel;
    Update();
}

void CVisualTransients::SetShow(bool transients, bool beats, bool everyBeat)
{
    m_showTransients = transients;
    m_showBeats = beats;
    m_showEveryBeat = everyBeat;
    Update();
}

void CVisualTransients::ClearMarks()
{
    m_transients.clear();
    m_beats.clear();
    repaint();
}

int CVisualTransients::ThinningStep(double z)
{
    const int whole = static_cast<int>(z + 0.1);
    if (whole < 1)
        return 1;
    int step = 1;
    while (step < whole / 10)
        step *= 2;
    return step;
}

void CVisualTransients::Update()
{
    if (m_source == nullptr)
        return;
    if (!m_source->HasBeatMap())
        return;
    m_transients.clear();
    m_beats.clear();
    const int step = ThinningStep(m_z);
    if (m_showTransients)
    {
        for (int i = 0; i < m_source->GetNumTransients(); i += step)
        {
            TransientData t{};
            if (m_source->GetTransient(i, t) && t.strength >= 0.0f)
                m_transients.push_back({t.time, m_source->SoundToClipTime(t.time), t.strength, 0.0});
        }
    }
    if (m_showBeats || m_showEveryBeat)
    {
        const int beatStep = m_showEveryBeat ? 1 : step;
        for (int i = 0; i < m_source->GetNumBeats(); i += beatStep)
        {
            BeatData b{};
            if (m_source->GetBeat(i, b) && b.accuracy > 0.0f)
                m_beats.push_back({b.time, m_source->SoundToClipTime(b.time), b.tempo, b.accuracy});
        }
    }
    repaint();
}

namespace
{
// The mark nearest to time among the one at or before it and the next (the
// later only when strictly nearer), within maxPixels; -1 when none.
int NearestIn(const std::vector<CVisualTransients::Mark>& marks, double time, double z, double maxPixels,
              bool firstWhenNoneBefore, double& distance)
{
    if (marks.empty())
        return -1;
    auto after = std::upper_bound(marks.begin(), marks.end(), time,
                                  [](double t, const CVisualTransients::Mark& m) { return t < m.clipTime; });
    int index = static_cast<int>(after - marks.begin()) - 1;
    if (index < 0 && !firstWhenNoneBefore)
        index = -1;
    int best = index;
    double bestDistance = index >= 0 ? std::fabs(time - marks[static_cast<size_t>(index)].clipTime) : 1e300;
    if (index + 1 < static_cast<int>(marks.size()))
    {
        const double d = std::fabs(marks[static_cast<size_t>(index + 1)].clipTime - time);
        if (d < bestDistance)
        {
            best = index + 1;
            bestDistance = d;
        }
    }
    if (best < 0 || bestDistance / z > maxPixels)
        return -1;
    distance = bestDistance;
    return best;
}
} // namespace

double CVisualTransients::FindNearestMark(double time, double maxPixels) const
{
    double transientDistance = 1e300, beatDistance = 1e300;
    const int t = NearestIn(m_transients, time, m_z, maxPixels, false, transientDistance);
    const int b = NearestIn(m_beats, time, m_z, maxPixels, true, beatDistance);
    if (b >= 0 && beatDistance < transientDistance)
        return m_beats[static_cast<size_t>(b)].clipTime;
    if (t >= 0)
        return m_transients[static_cast<size_t>(t)].clipTime;
    return time;
}

void CVisualTransients::PaintMarks(juce::Graphics& g, const std::vector<Mark>& marks, juce::Colour colour, int left,
                                   int right)
{
    if (marks.empty())
        return;
    auto index = [&](double t) {
        auto after = std::upper_bound(marks.begin(), marks.end(), t,
                                      [](double v, const Mark& m) { return v < m.clipTime; });
        return static_cast<int>(after - marks.begin()) - 1;
    };
    const int first = std::max(0, index(left * m_z));
    const int last = std::min(static_cast<int>(marks.size()) - 1, index(right * m_z) + 1);
    g.setColour(colour);
    for (int i = first; i <= last; ++i)
    {
        const int x = static_cast<int>(marks[static_cast<size_t>(i)].clipTime / m_z);
        if (x >= left && x <= right)
            g.fillRect(x, 0, 1, getHeight());
    }
}

void CVisualTransients::paint(juce::Graphics& g)
{
    const juce::Rectangle<int> clip = g.getClipBounds();
    PaintMarks(g, m_transients, m_transientColour, clip.getX(), clip.getRight());
    PaintMarks(g, m_beats, m_beatColour, clip.getX(), clip.getRight());
}

void InstallTransientMarksFactory()
{
    SetTransientMarksFactory([](int width, int height, juce::Colour transientColour,
                                juce::Colour beatColour) -> std::unique_ptr<ITransientMarks> {
        return std::make_unique<CVisualTransients>(width, height, transientColour, beatColour);
    });
}
