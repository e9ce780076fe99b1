#include "text/GuiUtilities.h"

#include "display/DisplayHelpers.h"
#include "text/GuiTextHelpers.h"

#include "fileutil/CRIFF.h"
#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "object/KYRGuiObject.h"
#include "platform/resources.h"
#include "skin/CSkin.h"
#include "skin/ToolkitSettings.h"
#include "imagetools/CImageManager.h"
#include "platform/text.h"
#include "utilities/FileSystemHelpers.h"
#include "utilities/KeyText.h"
#include "utilities/LanguageStrings.h"
#include "utilities/TextHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <strings.h>

namespace
{
GuiMessageBoxRunner* gMessageBoxRunner = nullptr;
std::function<HWND()> gMainWindowQuery;
std::function<bool()> gProjectExistsQuery;
SnapTimeline* gSnapTimeline = nullptr;

std::string& LoopLibraryFolder()
{
    static std::string folder;
    return folder;
}

HWND MessageBoxOwner(HWND owner)
{
    if (owner != nullptr)
        return owner;
    if (gMainWindowQuery)
        if (HWND main = gMainWindowQuery())
            return main;
    return GetDesktopWindow();
}

}

HWND GetMainWindowHandle() { return gMainWindowQuery ? gMainWindowQuery() : nullptr; }

namespace
{
int RunMessageBox(HWND owner, const char* title, const char* text, UINT flags, bool& checked)
{
    int result;
    if (gMessageBoxRunner != nullptr)
        result = gMessageBoxRunner->ShowModal(pv::ThisModule(), owner, title, text, flags, checked);
    else
        result = MessageBoxA(owner, text, title, flags & ~MB_WITH_CHECKBOX);
    LogFmtA("%s - %s", title, text);
    return result;
}

// The text of formatKey filled with the arguments when its conversions are
// those the caller named; otherwise the text itself, unfilled.
void FormatByKey(const char* formatKey, const char* conversions, va_list args, char* text, int size)
{
    char format[2048] = {};
    MyLoadString(formatKey, format, sizeof format, nullptr, true);
    if (conversions != nullptr && PrintfPatternMatches(format, conversions))
    {
        std::vsnprintf(text, static_cast<size_t>(size - 1), format, args);
        text[size - 1] = '\0';
    }
    else
    {
        LogFmtA("Message text '%s' does not take the arguments given; shown unfilled", formatKey);
        pv::CopyBounded(text, static_cast<size_t>(size), format);
    }
}

double ClipTempo(const ClipTiming& clip)
{
    return (clip.followsTempoMap || clip.tempo <= 0.0) ? 120.0 : clip.tempo;
}

int PositiveOr4(int value) { return value > 0 ? value : 4; }

const char* const kMixedNames[] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
const char* const kFlatNames[] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
const char* const kSharpNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// sin(pi/2 * x) by the rational approximation of the faders.
double SineApprox(double x)
{
    const double a = x * x * 2.4674011002723395;
    return (11511339840.0 - ((479249.0 * a - 52785432.0) * a + 1640635920.0) * a) * (1.5707963267948966 * x) /
           (((18361.0 * a + 3177720.0) * a + 277920720.0) * a + 11511339840.0);
}

struct ProgramVersion
{
    bool present = false;
    int major = 0;
    int minor = 0;
    int build = 0;
    DWORD low = 0;
};

ProgramVersion ReadProgramVersion()
{
    ProgramVersion v;
    const pv::ResourceBytes bytes = pv::LoadResourceBytes(nullptr, MAKEINTRESOURCEA(1), RT_VERSION);
    DWORD high = 0, low = 0;
    if (bytes.data == nullptr || !ReadProductVersion(bytes.data, bytes.size, high, low))
        return v;
    v.present = true;
    v.major = static_cast<int>(high >> 16);
    v.minor = static_cast<int>(low >> 16);
    v.build = static_cast<int>(low & 0xFFFF);
    v.low = low;
    return v;
}

bool ProjectExists() { return gProjectExistsQuery && gProjectExistsQuery(); }

juce::Colour PaletteAt(int index)
{
    auto& palette = TrackColourPalette();
    const int size = static_cast<int>(palette.size());
    if (size == 0)
        return juce::Colour();
    if (index == kRandomPaletteIndex)
        index = juce::Random::getSystemRandom().nextInt() % size;
    if (index < 0 || index >= size)
        index = 0;
    return palette[static_cast<size_t>(index)];
}
}

void SetGuiMessageBoxRunner(GuiMessageBoxRunner* runner) { gMessageBoxRunner = runner; }
void SetMainWindowQuery(std::function<HWND()> query) { gMainWindowQuery = std::move(query); }

namespace
{
int ShowBoxByKeys(HWND owner, const char* textKey, const char* titleKey, UINT flags, bool& checked)
{
    char text[2048] = {};
    char title[256] = {};
    MyLoadString(textKey, text, sizeof text, nullptr, true);
    MyLoadString(titleKey, title, sizeof title, nullptr, true);
    return RunMessageBox(MessageBoxOwner(owner), title, text, flags, checked);
}
}

int ShowMessageBoxByKey(const char* textKey, const char* titleKey, UINT flags, HWND owner)
{
    bool checked = false;
    return ShowBoxByKeys(owner, textKey, titleKey, flags, checked);
}

namespace
{
int ShowFormattedBox(HWND owner, const char* formatKey, const char* titleKey, UINT flags, const char* conversions,
                     va_list args, bool& checked)
{
    char text[2048] = {};
    char title[256] = {};
    FormatByKey(formatKey, conversions, args, text, 2047);
    MyLoadString(titleKey, title, sizeof title, nullptr, true);
    return RunMessageBox(MessageBoxOwner(owner), title, text, flags, checked);
}
}

int ShowMessageBoxByKeyFmt(HWND owner, const char* formatKey, const char* titleKey, UINT flags,
                           const char* conversions, ...)
{
    bool checked = false;
    va_list args;
    va_start(args, conversions);
    const int result = ShowFormattedBox(owner, formatKey, titleKey, flags, conversions, args, checked);
    va_end(args);
    return result;
}

int ShowMessageBoxByKeyWithCheck(const char* textKey, const char* titleKey, bool& checked, UINT flags)
{
    return ShowBoxByKeys(nullptr, textKey, titleKey, flags | MB_WITH_CHECKBOX, checked);
}

int ShowMessageBoxByKeyFmtWithCheck(const char* formatKey, const char* titleKey, bool& checked, UINT flags,
                                    const char* conversions, ...)
{
    va_list args;
    va_start(args, conversions);
    const int result = ShowFormattedBox(nullptr, formatKey, titleKey, flags | MB_WITH_CHECKBOX, conversions, args,
                                        checked);
    va_end(args);
    return result;
}

void LoadCheckedFormat(const char* key, const char* conversions, const char* fallback, char* out, int size)
{
    if (out == nullptr || size < 1)
        return;
    char text[512] = {};
    MyLoadString(key, text, sizeof text, nullptr, true);
    pv::CopyBounded(out, static_cast<size_t>(size), PrintfPatternMatches(text, conversions) ? text : fallback);
}

void FormatDuration(int milliseconds, char* out)
{
    if (out == nullptr)
        return;
    char format[33];
    if (milliseconds < 60000)
    {
        LoadCheckedFormat("UTIL_Secs", "d", "%d sec", format, sizeof format);
        std::snprintf(out, 64, format, milliseconds / 1000);
    }
    else if (milliseconds >= 3600000)
    {
        LoadCheckedFormat("UTIL_Hrs", "ddd", "%d:%02d:%02d hrs", format, sizeof format);
        std::snprintf(out, 64, format, milliseconds / 3600000, (milliseconds / 60000) % 60, (milliseconds / 1000) % 60);
    }
    else
    {
        LoadCheckedFormat("UTIL_Mins", "dd", "%d:%02d min", format, sizeof format);
        std::snprintf(out, 64, format, milliseconds / 60000, (milliseconds / 1000) % 60);
    }
}

int FormatDecibels(double gain, char* out, int size, bool withUnit, bool fullPrecision)
{
    if (out == nullptr || size < 1)
        return 0;
    if (gain == 0.0)
    {
        MyLoadString("Neg_InfDB", out, size, nullptr, true);
        return static_cast<int>(std::strlen(out));
    }
    const double db = 20.0 * std::log10(gain);
    const char* sign = db >= 0.0 ? "+" : "";
    char unit[64] = {};
    if (withUnit)
        MyLoadString("decibels", unit, sizeof unit, nullptr, true);
    int written;
    if (withUnit)
        written = std::snprintf(out, static_cast<size_t>(size), fullPrecision ? "%s%f %s" : "%s%0.1f %s", sign, db, unit);
    else
        written = std::snprintf(out, static_cast<size_t>(size), fullPrecision ? "%s%f" : "%s%0.1f", sign, db);
    return std::min(written, size - 1);
}

int GetNoteName(int note, char* out, const NoteNameContext* context)
{
    if (out == nullptr)
        return 0;
    const char* const* names = kMixedNames;
    if (context != nullptr && (context->firstKeyValue != 0 || context->secondKeyValue != 0))
        names = context->secondKeyValue > 0 ? kFlatNames : kSharpNames;
    const int pitchClass = ((note % 12) + 12) % 12;
    const int octave = (note >= 0 ? note / 12 : (note - 11) / 12) - 1;
    char text[32];
    std::snprintf(text, sizeof text, "%s%d", names[pitchClass], octave);
    pv::CopyBounded(out, 8, text);
    return 0;
}

int ParseNoteName(char* text, int size, bool normalise)
{
    if (text == nullptr)
        return -1;
    int pitchClass = -1;
    size_t nameLength = 0;
    for (int i = 0; i < 12; ++i)
    {
        const size_t length = std::strlen(kSharpNames[i]);
        if (strncasecmp(text, kSharpNames[i], length) == 0)
        {
            pitchClass = i;
            nameLength = length;
        }
    }
    if (pitchClass < 0)
    {
        if (!normalise)
            return -1;
        pitchClass = 0;
    }
    const char* rest = text + nameLength;
    const char* digit = std::strpbrk(rest, "0123456789");
    if (digit == nullptr && !normalise)
        return -1;
    // The octave follows the name; a text that names no pitch gives it at its first digit.
    const char* number = rest;
    if (nameLength == 0 && digit != nullptr)
        number = (digit > text && digit[-1] == '-') ? digit - 1 : digit;
    const int note = pitchClass + 12 * std::atoi(number) + 12;
    if (normalise && size > 0)
    {
        char name[16];
        GetNoteName(note, name, nullptr);
        pv::CopyBounded(text, static_cast<size_t>(size), name);
    }
    return note;
}

double SineTaper(double position)
{
    if (position <= 1.0)
        return SineApprox(position);
    return 2.0 - SineApprox(1.0 / position);
}

double ArcSineTaper(double level)
{
    if (level <= 1.0)
        return std::asin(level) * 0.6366197723675814;
    return 1.5707963267948966 / std::asin(2.0 - level);
}

void SetSnapTimeline(SnapTimeline* timeline) { gSnapTimeline = timeline; }

double GetNoteLengthMs(const ClipTiming& clip, int kind)
{
    const double tempo = ClipTempo(clip);
    const int n = PositiveOr4(clip.numerator);
    const int d = PositiveOr4(clip.denominator);
    const double q = 60000.0 / tempo;
    const double w = 240000.0 / (tempo * d);
    switch (kind)
    {
    case 1:
    case 2:
        if (gSnapTimeline == nullptr)
            return 0.0;
        return gSnapTimeline->HasTimeline() ? gSnapTimeline->GetNoteLengthMs(kind) : 1.0;
    case 4: return 8.0 * n * w;
    case 5: return 4.0 * n * w;
    case 6: return 2.0 * n * w;
    case 7: return n * w;
    case 8: return 2.0 * q;
    case 9: return q;
    case 10: return q / 2.0;
    case 11: return q / 4.0;
    case 12: return q / 8.0;
    case 13: return q / 16.0;
    case 14: return q * 2.0 / 3.0;
    case 15: return q / 3.0;
    case 16: return q / 6.0;
    case 17: return q / 12.0;
    case 18: return q / 24.0;
    default: return 0.0;
    }
}

double GetSnapLength(const ClipTiming& clip, double t, int kind)
{
    if (kind == 0)
        return t;
    if (kind == 1 || kind == 2)
        return gSnapTimeline != nullptr ? gSnapTimeline->SnapTime(t, 19, 1) : t;
    static const double grid[] = {0.125, 0.25, 0.5, 1, 2, 4, 8, 16, 32, 64, 6, 12, 24, 48, 96};
    if (kind < 4 || kind > 18)
        return t;
    double g = grid[kind - 4];
    const int n = PositiveOr4(clip.numerator);
    const int d = PositiveOr4(clip.denominator);
    if (kind <= 7 && !(n == 4 && d == 4))
        g *= static_cast<double>(d) / n;
    const double h = 240000.0 / (g * ClipTempo(clip));
    double result = std::trunc(t / h) * h;
    if (std::trunc(t - result) > h / 2.0)
        result += h;
    return result < 0.0 ? 0.0 : result;
}

void SetProjectExistsQuery(std::function<bool()> query) { gProjectExistsQuery = std::move(query); }

bool ReadProductVersion(const void* data, DWORD size, DWORD& high, DWORD& low)
{
    // VS_FIXEDFILEINFO begins with the signature 0xFEEF04BD, DWORD-aligned.
    const auto* bytes = static_cast<const BYTE*>(data);
    for (DWORD at = 0; at + 52 <= size; at += 4)
    {
        DWORD signature;
        std::memcpy(&signature, bytes + at, 4);
        if (signature != 0xFEEF04BDu)
            continue;
        std::memcpy(&high, bytes + at + 16, 4);
        std::memcpy(&low, bytes + at + 20, 4);
        return true;
    }
    return false;
}

void GetProgramNameAndVersion(char* out, int size, bool append, bool withBuild)
{
    if (out == nullptr || size < 1)
        return;
    const ProgramVersion v = ReadProgramVersion();
    char version[32];
    if (!v.present)
        std::strcpy(version, "10");
    else if (v.minor != 0)
        std::snprintf(version, sizeof version, "%d.%d", v.major, v.minor);
    else
        std::snprintf(version, sizeof version, "%d", v.major);
    char format[260];
    if (!ProjectExists())
        LoadCheckedFormat("ProgramNameFmt", "s", "Palaveen %s", format, sizeof format);
    else
        LoadCheckedFormat("ProgramVertexNameFmt", "s", "Palaveen %s Vertex Tier", format, sizeof format);
    char name[261];
    std::snprintf(name, sizeof name, format, version);
    if (append)
    {
        char versionText[64] = {};
        GetProgramVersionText(versionText, 0, withBuild, 0, 0, false, false);
        std::snprintf(out, static_cast<size_t>(size), "%s %s", name, versionText);
    }
    else
    {
        pv::CopyBounded(out, static_cast<size_t>(std::min(size, 260)), name);
    }
}

bool GetProgramVersionText(char* out, int, bool withBuild, int, int, bool keepShort, bool withVersion)
{
    if (out == nullptr)
        return false;
    out[0] = '\0';
    const ProgramVersion v = ReadProgramVersion();
    if (!v.present)
        return false;
    char text[64] = {};
    if (withVersion)
    {
        if (v.minor != 0)
            std::snprintf(text, sizeof text, "%d.%d", v.major, v.minor);
        else
            std::snprintf(text, sizeof text, keepShort ? "%d" : "%d.0", v.major);
    }
    if (withBuild)
    {
        char build[32];
        std::snprintf(build, sizeof build, "Build %d", v.build);
        if (text[0] != '\0')
            std::strncat(text, " ", sizeof text - std::strlen(text) - 1);
        std::strncat(text, build, sizeof text - std::strlen(text) - 1);
    }
    std::strcpy(out, text);
    return true;
}

DWORD GetProductVersionLow() { return ReadProgramVersion().low; }

int GetProgramIconId() { return ProjectExists() ? 244 : 237; }

std::vector<juce::Colour>& TrackColourPalette()
{
    static std::vector<juce::Colour> palette;
    return palette;
}

COLORREF GetPaletteColour(int index)
{
    return SwapRedBlue(PaletteAt(index).getARGB());
}

juce::Colour GetPaletteJuceColour(juce::Colour& out, int index)
{
    out = PaletteAt(index);
    return out;
}

int GetPaletteIndex(const juce::Colour& colour)
{
    if (colour.getARGB() == kRandomPaletteMarker)
        return kRandomPaletteIndex;
    const auto& palette = TrackColourPalette();
    for (size_t i = 0; i < palette.size(); ++i)
        if (palette[i] == colour)
            return static_cast<int>(i);
    return 0;
}

int GetPaletteIndexRef(COLORREF colour)
{
    if (colour == kRandomPaletteMarker)
        return kRandomPaletteIndex;
    return GetPaletteIndex(ColourFromCOLORREF(colour));
}

bool IsPaletteColour(const juce::Colour& colour)
{
    const auto& palette = TrackColourPalette();
    return std::find(palette.begin(), palette.end(), colour) != palette.end();
}

COLORREF GetNearestPaletteColour(COLORREF colour)
{
    auto& palette = TrackColourPalette();
    if (colour == kRandomPaletteMarker)
    {
        if (palette.empty())
            return 0;
        const int pick = std::abs(juce::Random::getSystemRandom().nextInt() % static_cast<int>(palette.size()));
        return SwapRedBlue(palette[static_cast<size_t>(pick)].getARGB());
    }
    const int r = static_cast<int>(colour & 0xFF);
    const int g = static_cast<int>((colour >> 8) & 0xFF);
    const int b = static_cast<int>((colour >> 16) & 0xFF);
    int best = 765;
    int bestIndex = 5;
    for (int i = 0; i < static_cast<int>(palette.size()); ++i)
    {
        const auto& c = palette[static_cast<size_t>(i)];
        const int distance = std::abs(c.getRed() - r) + std::abs(c.getGreen() - g) + std::abs(c.getBlue() - b);
        if (distance < best)
        {
            best = distance;
            bestIndex = i;
        }
    }
    if (bestIndex >= static_cast<int>(palette.size()))
        return 0;
    return SwapRedBlue(palette[static_cast<size_t>(bestIndex)].getARGB());
}

juce::String GetLocalString(const char* key)
{
    return StringFromMultiByte(LoadKeyText(key, true).c_str(), -1);
}

juce::String GetResourceFilePath(const char* name)
{
    char folder[1024] = {};
    GetExeDirectory(folder, sizeof folder, nullptr);
    return StringFromMultiByte(folder, -1) + "palrez/" + StringFromMultiByte(name, -1);
}

WORD FileByteSum(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return 0;
    char block[8096];
    unsigned sum = 0;
    while (file)
    {
        file.read(block, sizeof block);
        const std::streamsize got = file.gcount();
        for (std::streamsize i = 0; i < got; ++i)
            sum += static_cast<unsigned>(static_cast<int>(static_cast<signed char>(block[i])));
    }
    return static_cast<WORD>(sum & 0xFFFF);
}

BYTE* ReadChunkToNewBuffer(CRIFF& riff, DWORD id, DWORD minimumSize, BYTE** out, int searchFlag)
{
    if (!riff.SeekToChunk(id, 0, searchFlag))
        return nullptr;
    _chunkInfo master{};
    _subChunk current{};
    riff.GetCurrentChunkInfo(&master, &current);
    if (current.chunkID != id || current.chunkSize < 8)
        return nullptr;
    // A length read from the file sizes the buffer: never more than the file holds.
    if (CRefObj* stream = riff.GetRefObj())
    {
        const std::int64_t rest = stream->Size() - riff.GetCurrentSubChunkOffset() - 8;
        if (rest < static_cast<std::int64_t>(current.chunkSize))
            return nullptr;
    }
    const DWORD size = std::max(current.chunkSize, minimumSize);
    auto* buffer = new (std::nothrow) BYTE[size]();
    if (buffer == nullptr)
        return nullptr;
    if (riff.ReadCurrentSubChunk(buffer, static_cast<int>(current.chunkSize)) != static_cast<int>(current.chunkSize))
    {
        delete[] buffer;
        return nullptr;
    }
    if (out != nullptr)
        *out = buffer;
    return buffer;
}

void MakeProjectFolderIcon(const char* folder)
{
    const juce::File source(GetResourceFilePath("project"));
    const juce::File target(StringFromMultiByte(folder, -1));
    if (!target.isDirectory())
        return;
    source.getChildFile("Desktop.dat").copyFileTo(target.getChildFile("Desktop.ini"));
    source.getChildFile("folder-icon.ico").copyFileTo(target.getChildFile("folder-icon.ico"));
}

juce::String HelpTopicAddress(const juce::String& page, const juce::String& anchor)
{
    juce::String address = GetOnlineManualAddress();
    if (page.isNotEmpty())
        address << "/" << page;
    if (anchor.isNotEmpty())
        address << "#" << anchor;
    return address;
}

juce::Drawable* GetStoreSkinDrawable(int, const char* name)
{
    TSkinElement element;
    if (name == nullptr || *name == '\0' || !GetGlobalSkin().GetFileElement("store", name, element))
        return nullptr;
    if (gGuiToolkit.imageManager == nullptr)
        return nullptr;
    return gGuiToolkit.imageManager->AddJuceImage(element.path);
}

void OpenHelpTopic(const juce::String& page, const juce::String& anchor)
{
    const juce::String address = HelpTopicAddress(page, anchor);
    if (!address.startsWithIgnoreCase("https://") && !address.startsWithIgnoreCase("http://"))
    {
        LogFmtA("No help address for page '%s'", page.toRawUTF8());
        return;
    }
    juce::URL(address).launchInDefaultBrowser();
}

void SetLoopLibraryFolder(const char* folder) { LoopLibraryFolder() = folder != nullptr ? folder : ""; }

namespace
{
std::string LoopLibraryFile()
{
    std::string path = LoopLibraryFolder();
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path + "palaveen-libmain-10.txt";
}
}

int GetLoopLibraryCount()
{
    std::string file = LoopLibraryFile();
    char text[64] = {};
    MyLoadString("NumLoopLibs", text, sizeof text, file.data());
    return static_cast<int>(std::atol(text));
}

bool GetLoopLibrary(int index, char* address, char* name, int size)
{
    if (index < 0 || index >= GetLoopLibraryCount() || address == nullptr || name == nullptr || size < 1)
        return false;
    std::string file = LoopLibraryFile();
    const std::string urlKey = "LibURL" + std::to_string(index + 1);
    const std::string nameKey = "LibName" + std::to_string(index + 1);
    MyLoadString(urlKey.c_str(), address, size, file.data());
    MyLoadString(nameKey.c_str(), name, size, file.data());
    return urlKey != address;
}
