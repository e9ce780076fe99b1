// Shared GUI utilities of the main program: message boxes by string-table
// key, durations and decibels as text, note names, fader tapers, note lengths
// and grid snapping, the program's name and version, the track colour
// palette, language texts, resource paths, small file helpers, help pages and
// the loop-library list. Texts come from the language string file by key;
// a language text used as a printf format is checked against the arguments
// it will get and replaced by the built-in default when it does not match.
#pragma once

#include "platform/win32/winuser.h"

#include <cstdint>
#include <functional>
#include <vector>

class CRIFF;

namespace juce
{
class Colour;
class Drawable;
class String;
}

// --- Message boxes -------------------------------------------------------------

// The toolkit's message box as the message-box functions drive it; the
// controls subsystem installs its skinned box. Without one the window
// layer's message box is shown (and the check box is not offered).
class GuiMessageBoxRunner
{
public:
    virtual ~GuiMessageBoxRunner() = default;
    // Shows the box modally; checked is in/out (used with flag 0x10000).
    virtual int ShowModal(HINSTANCE module, HWND owner, const char* title, const char* text, UINT flags,
                          bool& checked) = 0;
};
void SetGuiMessageBoxRunner(GuiMessageBoxRunner* runner);
// The main window's native handle as the message boxes' default owner.
void SetMainWindowQuery(std::function<HWND()> query);
// The main window's native handle, null while there is none.
HWND GetMainWindowHandle();

constexpr UINT MB_WITH_CHECKBOX = 0x10000;
int ShowMessageBoxByKey(const char* textKey, const char* titleKey, UINT flags, HWND owner);
// The format forms name the printf conversions of their arguments ("ds": an
// integer, then a text); a language text that does not match them is shown
// unfilled.
int ShowMessageBoxByKeyFmt(HWND owner, const char* formatKey, const char* titleKey, UINT flags,
                           const char* conversions, ...);
int ShowMessageBoxByKeyWithCheck(const char* textKey, const char* titleKey, bool& checked, UINT flags);
int ShowMessageBoxByKeyFmtWithCheck(const char* formatKey, const char* titleKey, bool& checked, UINT flags,
                                    const char* conversions, ...);

// --- Language texts as checked formats ----------------------------------------

// The language text of key when its printf conversions are exactly
// conversions (as PrintfPatternMatches reads them), else fallback; out holds
// size bytes.
void LoadCheckedFormat(const char* key, const char* conversions, const char* fallback, char* out, int size);

// --- Durations, decibels, notes, tapers --------------------------------------------

// "UTIL_Secs" (seconds), "UTIL_Mins" (minutes, seconds) or "UTIL_Hrs" (hours,
// minutes, seconds); out holds at least 64 bytes.
void FormatDuration(int milliseconds, char* out);
// "+0.0" style with one decimal (or full precision), the text of "decibels"
// after a blank with unit; the text of "Neg_InfDB" for a gain of 0.
int FormatDecibels(double gain, char* out, int size, bool withUnit, bool fullPrecision);

// The key context of note names: both values 0 for mixed names, the second
// above 0 for flats, else sharps.
struct NoteNameContext
{
    int firstKeyValue = 0;
    int secondKeyValue = 0;
};
// Writes the name and octave ("C4" for 60) into out (8 bytes at least).
int GetNoteName(int note, char* out, const NoteNameContext* context = nullptr);
// The MIDI note of a name such as "C#4" (sharp names only), or -1. With
// normalise a text that names no pitch counts as C and the text (size bytes)
// is rewritten as the mixed name and octave.
int ParseNoteName(char* text, int size, bool normalise);
double SineTaper(double position);
double ArcSineTaper(double level);

// --- Note lengths and snapping ---------------------------------------------------------

// The tempo and time signature of a clip as the note lengths read them.
struct ClipTiming
{
    double tempo = 120.0;  // beats per minute; 0 or a tempo-map clip counts as 120
    bool followsTempoMap = false;
    int numerator = 4;     // not positive counts as 4
    int denominator = 4;
};
// The sound editor's ruler, which answers note kinds 1 and 2 (installed by
// the audio-editing subsystem while the main window has that editor).
class SnapTimeline
{
public:
    virtual ~SnapTimeline() = default;
    virtual bool HasTimeline() const = 0;
    virtual double GetNoteLengthMs(int kind) = 0;
    virtual double SnapTime(double milliseconds, int kind, int flag) = 0;
};
void SetSnapTimeline(SnapTimeline* timeline);
double GetNoteLengthMs(const ClipTiming& clip, int kind);
double GetSnapLength(const ClipTiming& clip, double milliseconds, int kind);

// --- Program identity ------------------------------------------------------------------

// Whether a project exists yet (names and icons differ before).
void SetProjectExistsQuery(std::function<bool()> query);
void GetProgramNameAndVersion(char* out, int size, bool append, bool withBuild);
bool GetProgramVersionText(char* out, int unused, bool withBuild, int unused2, int unused3, bool keepShort,
                           bool withVersion);
DWORD GetProductVersionLow();
int GetProgramIconId();
// The product version from a version resource image (VS_VERSIONINFO); false
// when the image holds no fixed file information.
bool ReadProductVersion(const void* data, DWORD size, DWORD& high, DWORD& low);

// --- Palette -------------------------------------------------------------------------------

constexpr int kRandomPaletteIndex = -5;
constexpr COLORREF kRandomPaletteMarker = 0xFEFFFFFF;
// The track colour palette that start-up fills.
std::vector<juce::Colour>& TrackColourPalette();
COLORREF GetPaletteColour(int index);
juce::Colour GetPaletteJuceColour(juce::Colour& out, int index);
int GetPaletteIndex(const juce::Colour& colour);
int GetPaletteIndexRef(COLORREF colour);
bool IsPaletteColour(const juce::Colour& colour);
COLORREF GetNearestPaletteColour(COLORREF colour);

// --- Texts, files and folders -----------------------------------------------------------------

juce::String GetLocalString(const char* key);
juce::String GetResourceFilePath(const char* name);
// Sum of the file's bytes as signed 8-bit values, modulo 65536; 0 when it does not open.
WORD FileByteSum(const char* path);
// The chunk in a new zeroed buffer of at least minimumSize bytes (free with
// delete[]); null when not found, shorter than 8 bytes, longer than the rest
// of the file, or not read whole.
BYTE* ReadChunkToNewBuffer(CRIFF& riff, DWORD id, DWORD minimumSize, BYTE** out, int searchFlag);
// Copies the folder icon files of the program's "palrez/project" folder into the folder.
void MakeProjectFolderIcon(const char* folder);

// The image of an element of the skin's "store" section, registered with the
// toolkit's image manager (which owns it); null when the element is missing.
juce::Drawable* GetStoreSkinDrawable(int unused, const char* name);

// --- Help and loop libraries ---------------------------------------------------------------

// The address of a help topic below the online manual's address
// (SetOnlineManualAddress of the object base).
juce::String HelpTopicAddress(const juce::String& page, const juce::String& anchor);
void OpenHelpTopic(const juce::String& page, const juce::String& anchor);
// The folder of the loop-library list "palaveen-libmain-10.txt".
void SetLoopLibraryFolder(const char* folder);
int GetLoopLibraryCount();
bool GetLoopLibrary(int index, char* address, char* name, int size);
