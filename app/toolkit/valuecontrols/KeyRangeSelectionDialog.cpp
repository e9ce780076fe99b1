#include "valuecontrols/KeyRangeSelectionDialog.h"

#include "controls/GuiTextPanel.h"
#include "controls/KYRGuiCheckbox.h"
#include "fileutil/Log.h"
#include "platform/resources.h"
#include "skin/GuiTexturePanel.h"
#include "text/GuiUtilities.h"
#include "tonehub/mixer/CPCMMixer.h"
#include "tonehub/mixer/MixerDeviceTypes.h"
#include "valuecontrols/CKeyboardControl.h"

#include <algorithm>
#include <atomic>

namespace
{
const char* const kPitchNames[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};

std::atomic<bool> gRememberedByMouse{true};
std::atomic<bool> gRememberedByMidi{false};

class MixerPreviewOutput : public IKeyPreviewOutput
{
public:
    explicit MixerPreviewOutput(CPCMMixer* mixer) : m_mixer(mixer) {}
    void NoteOn(int note, int velocity, int channel) override
    {
        if (m_mixer)
            m_mixer->MidiNoteOnNow(static_cast<unsigned char>(note), static_cast<unsigned char>(velocity), channel,
                                   kMidiSourceLive);
    }
    void NoteOff(int note, int channel) override
    {
        if (m_mixer)
            m_mixer->MidiNoteOffNow(static_cast<unsigned char>(note), 0, channel, kMidiSourceLive);
    }
    void AllNotesOff(int channel) override
    {
        if (m_mixer)
            m_mixer->MidiAllNotesOffNow(channel, kMidiSourceLive);
    }

private:
    CPCMMixer* m_mixer;
};

// The title's text of key with the two note names; a text whose conversions
// are not two strings falls back to the key's English form.
juce::String TitleText(const char* key, const char* fallback, int start, int end)
{
    char format[512] = {};
    LoadCheckedFormat(key, "ss", fallback, format, sizeof(format));
    char text[600] = {};
    std::snprintf(text, sizeof(text), format, KeyRangeSelectionDialog::NoteName(start).toRawUTF8(),
                  KeyRangeSelectionDialog::NoteName(end).toRawUTF8());
    return juce::String::fromUTF8(text);
}
} // namespace

std::unique_ptr<IKeyPreviewOutput> MakeMixerPreviewOutput(CPCMMixer* mixer)
{
    return std::make_unique<MixerPreviewOutput>(mixer);
}

bool KeyRangeSelectionDialog::RememberedSetByMouse() { return gRememberedByMouse.load(); }
bool KeyRangeSelectionDialog::RememberedSetByMidi() { return gRememberedByMidi.load(); }
void KeyRangeSelectionDialog::SetRemembered(bool byMouse, bool byMidi)
{
    gRememberedByMouse = byMouse;
    gRememberedByMidi = byMidi;
}

juce::String KeyRangeSelectionDialog::NoteName(int note)
{
    note = std::clamp(note, 0, 127);
    return juce::String(kPitchNames[note % 12]) + juce::String(note / 12 - 1);
}

int KeyRangeSelectionDialog::NoteFromName(const juce::String& name)
{
    const juce::String text = name.trim();
    int best = -1;
    int bestLength = 0;
    for (int i = 0; i < 12; ++i)
    {
        const juce::String pitch(kPitchNames[i]);
        if (text.startsWith(pitch) && pitch.length() > bestLength)
        {
            best = i;
            bestLength = pitch.length();
        }
    }
    const juce::String octave = text.substring(bestLength);
    if (best < 0 || octave.isEmpty() || !octave.trimCharactersAtStart("-").containsOnly("0123456789"))
        return -1;
    const int note = (octave.getIntValue() + 1) * 12 + best;
    return note >= 0 && note <= 127 ? note : -1;
}

KeyRangeSelectionDialog::KeyRangeSelectionDialog(int startNote, int endNote,
                                                 std::unique_ptr<IKeyPreviewOutput> preview, Observable* project,
                                                 bool modal)
    : KYRGuiDialog(modal, false, "mdgeneric", kTemplateId, "Keyboard Range Dialog"), m_preview(std::move(preview)),
      m_project(project), m_start(std::clamp(startNote, 0, 127)), m_end(std::clamp(endNote, 0, 127)),
      m_setByMouse(RememberedSetByMouse()), m_setByMidi(RememberedSetByMidi())
{
    if (m_end < m_start)
        std::swap(m_start, m_end);
}

KeyRangeSelectionDialog::~KeyRangeSelectionDialog()
{
    StopPreview();
    SetRemembered(m_setByMouse, m_setByMidi);
    DetachKeyboard();
    if (m_project)
        m_project->RemoveObserver(this);
}

// The keyboard leaves the client area before the dialog's controls go.
void KeyRangeSelectionDialog::DetachKeyboard()
{
    if (!m_keyboard)
        return;
    m_keyboard->RemoveObserver(this);
    if (KYRGuiObject* parent = m_keyboard->GetParent())
        parent->RemoveChild(m_keyboard.get(), true);
    m_keyboard.reset();
}

void KeyRangeSelectionDialog::DestroyWindow()
{
    StopPreview();
    m_initialised = false;
    DetachKeyboard();
    KYRGuiDialog::DestroyWindow();
}

bool KeyRangeSelectionDialog::Open(HWND parent)
{
    return Go(pv::ThisModule(), parent, 0, 0, true, nullptr, false, 0);
}

bool KeyRangeSelectionDialog::InitRezGuiControls(int width, int height)
{
    KYRGuiObject* area = GetClientArea();
    if (!area)
        return false;
    m_keyboard = std::make_unique<CKeyboardControl>(kKeyboardId, CKeyboardControl::kHorizontal, 6, 0, 127, nullptr,
                                                    "key", true);
    m_keyboard->SetTransparent(true);
    m_keyboard->hoverTracking = false;
    area->AddChild(m_keyboard.get(), width / 2 - m_keyboard->GetWidth() / 2, 0);
    m_keyboard->AddObserver(this);
    if (m_project)
        m_project->AddObserver(this);

    UpdateTitle(true, m_start, m_end);
    ShowSpan(m_start, m_end);
    for (int id : {kStartDrop, kEndDrop})
        if (auto* drop = dynamic_cast<GuiEditDrop*>(GetControl(id)))
        {
            drop->SetEditable(true);
            drop->SetCallback(this);
            drop->SetSorted(false);
            drop->RemoveAllItems();
            const int selected = id == kStartDrop ? m_start : m_end;
            for (int note = 0; note < 128; ++note)
                drop->AddItem(NoteName(note), note == selected, note, -1);
            drop->SetEditText(NoteName(selected));
        }
    const std::pair<int, const char*> kControlTextKeys[] = {{kSetByMidiBox, "RKT_SetByMIDI"},
                                                            {kStartText, "RKT_Start"},
                                                            {kSetByMouseBox, "RKT_SetByMouse"},
                                                            {kEndText, "RKT_End"},
                                                            {kResetButton, "RKT_Reset"}};
    for (const auto& [id, key] : kControlTextKeys)
        SetControlTextByKey(id, key, 256);
    if (auto* box = dynamic_cast<GuiTwoStateControl*>(GetControl(kSetByMidiBox)))
        box->SetChecked(m_setByMidi);
    if (auto* box = dynamic_cast<GuiTwoStateControl*>(GetControl(kSetByMouseBox)))
        box->SetChecked(m_setByMouse);
    m_initialised = true;
    return KYRGuiDialog::InitRezGuiControls(width, height);
}

// --- Range and title -------------------------------------------------------------------

void KeyRangeSelectionDialog::ShowSpan(int start, int end)
{
    if (!m_keyboard)
        return;
    for (int note = 0; note < 128; ++note)
    {
        const int state = note >= start && note <= end ? kKeyInRange : kKeyDimmed;
        if (m_keyboard->GetKeyState(note) != state)
            m_keyboard->SetKeyState(note, state);
    }
}

void KeyRangeSelectionDialog::UpdateRange(int start, int end)
{
    m_start = std::clamp(start, 0, 127);
    m_end = std::clamp(end, 0, 127);
    ShowSpan(m_start, m_end);
    if (auto* drop = dynamic_cast<GuiEditDrop*>(GetControl(kStartDrop)))
    {
        drop->SelectByData(m_start, true, true);
        drop->SetEditText(NoteName(m_start));
    }
    if (auto* drop = dynamic_cast<GuiEditDrop*>(GetControl(kEndDrop)))
    {
        drop->SelectByData(m_end, true, true);
        drop->SetEditText(NoteName(m_end));
    }
    UpdateTitle(!m_setByMidi, m_start, m_end);
}

void KeyRangeSelectionDialog::UpdateTitle(bool done, int start, int end)
{
    if (m_setByMidi)
        m_titleText = m_secondMidiNotePending ? TitleText("RKT_TwoMIDI", "Play the last note: %s to %s", start, end)
                                              : TitleText("RKT_OneMIDI", "Play the first note: %s to %s", start, end);
    else if (m_setByMouse && done)
        m_titleText = TitleText("RKT_One", "Click a key: %s to %s", start, end);
    else
        m_titleText = TitleText("RKT_Two", "Release over the last key: %s to %s", start, end);
    SetTitle(m_titleText.toRawUTF8());
}

// --- Preview notes ----------------------------------------------------------------------

void KeyRangeSelectionDialog::NoteOff(int& note, const char* logFormat)
{
    if (note < 0)
        return;
    if (m_preview)
        m_preview->NoteOff(note, 0);
    LogFmtA(logFormat, note);
    note = -1;
}

void KeyRangeSelectionDialog::StopPreview()
{
    StopTimer(kPreviewTimerA);
    StopTimer(kPreviewTimerB);
    NoteOff(m_noteA, "Note Off A: %i");
    NoteOff(m_noteB, "Note Off B: %i");
    if (m_preview)
        m_preview->AllNotesOff(0);
}

bool KeyRangeSelectionDialog::OnClose()
{
    StopPreview();
    return true;
}

void KeyRangeSelectionDialog::OnTimer(int timerId)
{
    if (timerId == kPreviewTimerA)
    {
        StopTimer(kPreviewTimerA);
        NoteOff(m_noteA, "Note Off A: %i");
    }
    else if (timerId == kPreviewTimerB)
    {
        StopTimer(kPreviewTimerB);
        NoteOff(m_noteB, "Note Off B: %i");
    }
    else
        KYRGuiDialog::OnTimer(timerId);
}

// --- Notifications ----------------------------------------------------------------------

void KeyRangeSelectionDialog::OnKeyboardNote(int message, const TKeyboardNoteEvent& event)
{
    const int k = std::clamp(static_cast<int>(event.note), 0, 127);
    if (message == kKeyboardNoteOn)
    {
        if (m_setByMouse)
        {
            if (m_mouseRangeDone)
                m_start = m_end = k;
            m_mouseRangeDone = false;
            m_keyboard->RepaintAll();
            const int s = std::min(k, m_start), e = std::max(k, m_start);
            UpdateTitle(false, s, e);
            UpdateRange(s, e);
        }
        StopTimer(kPreviewTimerA);
        StopTimer(kPreviewTimerB);
        NoteOff(m_noteA, "Note Off A: %i");
        NoteOff(m_noteB, "Note Off B: %i");
        m_noteA = k;
        if (m_preview)
            m_preview->AllNotesOff(0);
        Log("All Notes Off.");
        if (m_preview)
            m_preview->NoteOn(k, event.velocity, event.reserved);
        LogFmtA("Note On C: %i", k);
        StartTimer(kPreviewTimerA, kPreviewMs);
    }
    else if (message == kKeyboardNoteOff)
    {
        if (!m_setByMouse || event.leftButton)
            return;
        m_noteB = k;
        StopTimer(kPreviewTimerA);
        if (m_noteA >= 0)
        {
            const int a = m_noteA;
            NoteOff(m_noteA, "Note Off D: %i");
            if (k == a)
                m_noteB = -1;
        }
        if (m_noteB >= 0)
        {
            if (m_preview)
                m_preview->NoteOff(k, 0);
            LogFmtA("Note Off D: %i", k);
        }
        StopTimer(kPreviewTimerB);
        StartTimer(kPreviewTimerB, kPreviewMs);
        m_mouseRangeDone = true;
        UpdateRange(std::min(k, m_start), std::max(k, m_start));
        UpdateTitle(true, m_start, m_end);
    }
    else if (message == kKeyboardHover)
    {
        if (!m_setByMouse || m_mouseRangeDone || !event.leftButton)
            return;
        const int s = std::min(k, m_start), e = std::max(k, m_start);
        UpdateTitle(false, s, e);
        ShowSpan(s, e);
    }
}

void KeyRangeSelectionDialog::OnMidiInput(const TMidiInputNoteEvent& event)
{
    if (event.velocity == -1 || !m_keyboard)
        return;
    const int note = std::clamp(static_cast<int>(event.note), 0, 127);
    if (event.noteOn)
    {
        m_keyboard->SetKeyState(note, kKeyPlayed);
        if (!m_setByMidi)
            return;
        if (!m_secondMidiNotePending)
            m_start = m_end = note;
        const int s = std::min(note, m_start), e = std::max(note, m_start);
        m_secondMidiNotePending = !m_secondMidiNotePending;
        UpdateTitle(false, s, e);
        UpdateRange(s, e);
    }
    else
        m_keyboard->SetKeyState(note, note < m_start || note > m_end ? kKeyDimmed : kKeyInRange);
}

void KeyRangeSelectionDialog::OnDropChanged(int id)
{
    auto* drop = dynamic_cast<GuiEditDrop*>(GetControl(id));
    if (!drop)
        return;
    const int note = NoteFromName(drop->GetEditTextString());
    if (note < 0)
    {
        drop->SetEditText(NoteName(id == kStartDrop ? m_start : m_end));
        return;
    }
    int start = m_start, end = m_end;
    if (id == kStartDrop)
    {
        start = note;
        end = std::max(end, start);
    }
    else
    {
        end = note;
        start = std::min(start, end);
    }
    m_secondMidiNotePending = false;
    UpdateRange(start, end);
}

void KeyRangeSelectionDialog::ItemChosen(GuiEditDrop*, const char*, std::int64_t, int) {}

void KeyRangeSelectionDialog::NotificationsWanted(Observable* from)
{
    if (m_keyboard && from == static_cast<Observable*>(m_keyboard.get()))
        from->RegisterObservations(this, kKeyboardNoteOn, kKeyboardNoteOff, kKeyboardHover, -1);
    else if (from && from == m_project)
        from->RegisterObservations(this, kMidiInputNote, -1);
    else
        KYRGuiDialog::NotificationsWanted(from);
}

void KeyRangeSelectionDialog::HandleNotification(int message, void* data, Observable* from)
{
    KYRGuiDialog::HandleNotification(message, data, from);
    if (!m_initialised)
        return;
    if (from == static_cast<Observable*>(m_keyboard.get()) && data &&
        (message == kKeyboardNoteOn || message == kKeyboardNoteOff || message == kKeyboardHover))
    {
        OnKeyboardNote(message, *static_cast<const TKeyboardNoteEvent*>(data));
        return;
    }
    if (from == m_project && m_project && message == kMidiInputNote && data)
    {
        OnMidiInput(*static_cast<const TMidiInputNoteEvent*>(data));
        return;
    }
    const int id = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    if (message == kNotifyCheckboxToggled || message == kNotifyClick)
    {
        if (id == kSetByMidiBox)
        {
            if (auto* box = dynamic_cast<GuiTwoStateControl*>(GetControl(id)))
                m_setByMidi = box->IsChecked();
            m_secondMidiNotePending = false;
            UpdateTitle(true, m_start, m_end);
        }
        else if (id == kSetByMouseBox)
        {
            if (auto* box = dynamic_cast<GuiTwoStateControl*>(GetControl(id)))
                m_setByMouse = box->IsChecked();
            UpdateTitle(true, m_start, m_end);
        }
        else if (id == kResetButton && message == kNotifyClick)
            UpdateRange(0, 127);
    }
    else if (message == kNotifyDropChoice && (id == kStartDrop || id == kEndDrop))
        OnDropChanged(id);
}
