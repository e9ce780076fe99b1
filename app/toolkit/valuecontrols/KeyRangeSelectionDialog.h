// The dialog that chooses a range of MIDI notes (start and end, 0..127) for an
// instrument layer: by clicking or dragging on an on-screen keyboard, by
// playing two notes on a MIDI keyboard, or in two drop-down lists. Keys
// outside the range are dimmed, the title says what to do next, and each
// clicked key sounds for at most a second through the live MIDI output.
#pragma once

#include "controls/GuiEditDrop.h"
#include "dialogs/KYRGuiDialog.h"

#include <cstdint>
#include <memory>

class CKeyboardControl;
class CPCMMixer;

// The MIDI input note the project announces with 1083.
struct TMidiInputNoteEvent
{
    std::int32_t noteOn;      // 1 note on, 0 note off
    std::int32_t note;
    std::int32_t velocity;    // -1: not a note of the input
    std::int32_t channel;
    std::int32_t reserved;
    std::int32_t eventValue;
};

// Where the dialog's preview notes sound (the mixer's live MIDI output).
class IKeyPreviewOutput
{
public:
    virtual ~IKeyPreviewOutput() = default;
    virtual void NoteOn(int note, int velocity, int channel) = 0;
    virtual void NoteOff(int note, int channel) = 0;
    virtual void AllNotesOff(int channel) = 0;
};
// The mixer's live output as a preview output.
std::unique_ptr<IKeyPreviewOutput> MakeMixerPreviewOutput(CPCMMixer* mixer);

class KeyRangeSelectionDialog : public KYRGuiDialog, public GuiEditDropCallback
{
public:
    static constexpr int kTemplateId = 198;
    static constexpr int kStartDrop = 1005;
    static constexpr int kEndDrop = 1006;
    static constexpr int kSetByMidiBox = 1571;
    static constexpr int kSetByMouseBox = 1572;
    static constexpr int kStartText = 1573;
    static constexpr int kEndText = 1574;
    static constexpr int kResetButton = 1575;
    static constexpr int kKeyboardId = 60;
    static constexpr int kMidiInputNote = 1083;
    static constexpr int kPreviewTimerA = 666;
    static constexpr int kPreviewTimerB = 667;
    static constexpr int kPreviewMs = 1000;
    static constexpr int kKeyInRange = 0;
    static constexpr int kKeyPlayed = 2;
    static constexpr int kKeyDimmed = 3;

    KeyRangeSelectionDialog(int startNote, int endNote, std::unique_ptr<IKeyPreviewOutput> preview,
                            Observable* project, bool modal = true);
    ~KeyRangeSelectionDialog() override;

    // Shows the dialog from the toolkit's template (modal dialogs return when closed).
    bool Open(HWND parent);

    int GetStartNote() const { return m_start; }
    int GetEndNote() const { return m_end; }
    bool IsSetByMouse() const { return m_setByMouse; }
    bool IsSetByMidi() const { return m_setByMidi; }
    CKeyboardControl* GetKeyboard() const { return m_keyboard.get(); }
    juce::String GetTitleText() const { return m_titleText; }
    int GetPreviewNoteA() const { return m_noteA; }
    int GetPreviewNoteB() const { return m_noteB; }

    // "C4" for 60, "C-1" for 0; NoteFromName answers -1 for a text that names no note.
    static juce::String NoteName(int note);
    static int NoteFromName(const juce::String& name);

    bool InitRezGuiControls(int width, int height) override;
    bool OnClose() override;
    void DestroyWindow() override;
    void OnTimer(int timerId) override;
    void HandleNotification(int message, void* data, Observable* from) override;
    void NotificationsWanted(Observable* from) override;
    void ItemChosen(GuiEditDrop* drop, const char* text, std::int64_t data, int index) override;

    // The process-wide memory of the two check boxes.
    static bool RememberedSetByMouse();
    static bool RememberedSetByMidi();
    static void SetRemembered(bool byMouse, bool byMidi);

private:
    void UpdateRange(int start, int end);
    void ShowSpan(int start, int end);
    void UpdateTitle(bool done, int start, int end);
    void OnKeyboardNote(int message, const struct TKeyboardNoteEvent& event);
    void OnMidiInput(const TMidiInputNoteEvent& event);
    void OnDropChanged(int id);
    void StopPreview();
    void NoteOff(int& note, const char* logFormat);
    void DetachKeyboard();

    std::unique_ptr<IKeyPreviewOutput> m_preview;
    Observable* m_project;
    std::unique_ptr<CKeyboardControl> m_keyboard;
    int m_start;
    int m_end;
    bool m_setByMouse;
    bool m_setByMidi;
    bool m_mouseRangeDone = true;
    bool m_secondMidiNotePending = false;
    int m_noteA = -1;
    int m_noteB = -1;
    juce::String m_titleText;
    bool m_initialised = false;
};
