// The small base every control shares: a GUI object that is also an
// Observable and carries the control identifier its owner tells it apart by
// (the identifier is also the id of the control's own timers). Beside it the
// services controls share: the image manager their skins borrow from, the
// default control font, the millisecond tick (injectable for tests) and text
// cuts that keep UTF-8 characters whole.
#pragma once

#include "object/KYRGuiObject.h"
#include "utilities/Observable.h"

#include <cstdint>
#include <functional>

class CImageManager;

constexpr int kGuiControlKind = 2;

// Notification ids of the controls.
constexpr int kNotifyCheckboxToggled = 0x60000000;
constexpr int kNotifyClick = 0x60000001;
constexpr int kNotifyRightClick = 0x60000002;
constexpr int kNotifyEndEdit = 0x60000009;
constexpr int kNotifyDropChoice = 0x6000000A;
constexpr int kNotifyTabChosen = 0x6000000B;
constexpr int kNotifyRadioChecked = 0x6000000C;

class KYRGuiControl : public KYRGuiObject, public Observable
{
public:
    explicit KYRGuiControl(int controlId, int width = 1, int height = 1);
    ~KYRGuiControl() override;

    int GetControlId() const { return m_controlId; }

protected:
    // The notification data of a control: its identifier widened to a pointer.
    void SendControlNotification(int message);

    int m_controlId;
};

// --- Shared services of the controls ---
// The toolkit's image manager (toolkit settings).
CImageManager* GetControlImageManager();
void SetDefaultControlFont(const juce::Font& font);
juce::Font GetDefaultControlFont();
// The small GUI font: the control font two pixels lower (at least 9).
juce::Font GetSmallControlFont();

// Monotonic milliseconds (64-bit, so differences never wrap). Tests install a
// clock of their own; an empty function restores the system's.
std::uint64_t ControlTickMs();
void SetControlTickSource(std::function<std::uint64_t()> source);

// Copies text into buffer (size bytes, always terminated), cut to at most
// size - 1 bytes without splitting a UTF-8 character; returns the bytes copied.
int CopyTextCut(char* buffer, int size, const char* text);
// The number of bytes of text (length bytes) that fit into maxBytes without
// splitting a UTF-8 character.
int Utf8CutLength(const char* text, int length, int maxBytes);
// Whether the application's command manager maps the key to a command.
bool IsApplicationCommandKey(const juce::KeyPress& key);
// The localised text of key cut to size - 1 bytes; the key itself when missing.
int LoadControlString(const char* key, char* buffer, int size);
