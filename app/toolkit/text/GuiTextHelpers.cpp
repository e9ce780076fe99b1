#include "text/GuiTextHelpers.h"

#include "fileutil/Log.h"
#include "platform/text.h"
#include "utilities/CIniFileReader.h"
#include "utilities/LanguageStrings.h"
#include "win32/ToolkitServices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <vector>

namespace
{
UINT CodePageOrCurrent(int codePage)
{
    return codePage < 0 ? GetCurrentCodePage() : static_cast<UINT>(codePage);
}

// Whether the page can turn these bytes into text without loss.
bool BytesConvert(const char* text, size_t length, UINT codePage)
{
    if (codePage == pv::CP_ACP || codePage == pv::CP_UTF8)
        return juce::CharPointer_UTF8::isValidString(text, static_cast<int>(length));
    if (!pv::IsCodePageSupported(codePage))
        return false;
    for (char16_t unit : pv::ToUtf16(std::string_view(text, length), codePage))
        if (unit == 0xFFFD)
            return false;
    return true;
}

// The bytes taken one character each, as they are.
juce::String BytesAsTheyAre(const char* text, size_t length)
{
    juce::String out;
    out.preallocateBytes(length * 2);
    for (size_t i = 0; i < length; ++i)
        out += juce::String::charToString(static_cast<juce::juce_wchar>(static_cast<unsigned char>(text[i])));
    return out;
}

std::string ToCodePage(const juce::String& text)
{
    const UINT page = GetCurrentCodePage();
    if (page == pv::CP_ACP || page == pv::CP_UTF8)
        return text.toStdString();
    const auto* utf16 = text.toUTF16().getAddress();
    return pv::FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(utf16)), page);
}

const char* const kReservedChars[][2] = {
    {"\"", "&34&"}, {"#", "&35&"}, {"@", "&64&"}, {",", "&44&"}, {";", "&59&"},  {":", "&58&"},  {"<", "&60&"},
    {">", "&62&"},  {"*", "&42&"}, {"^", "&94&"}, {"|", "&124&"}, {"?", "&63&"}, {"\\", "&92&"}, {"/", "&47&"},
};

// Trimmed text, or empty (which every number check refuses).
juce::String TrimmedForNumber(const juce::String& text) { return text.trim(); }

bool OnlyChars(const juce::String& text, const char* allowed)
{
    return text.containsOnly(allowed);
}

CIniFileReader& GuiToolsReader()
{
    // Nothing loads a file into it: look-ups give their defaults.
    static CIniFileReader reader;
    return reader;
}
}

juce::String StringFromMultiByte(const char* text, int codePage, DWORD)
{
    if (text == nullptr || *text == '\0')
        return {};
    const size_t length = std::strlen(text);
    const UINT page = CodePageOrCurrent(codePage);
    if (!BytesConvert(text, length, page))
        return BytesAsTheyAre(text, length);
    if (page == pv::CP_ACP || page == pv::CP_UTF8)
        return juce::String(juce::CharPointer_UTF8(text), length);
    const std::u16string wide = pv::ToUtf16(std::string_view(text, length), page);
    return juce::String(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(wide.c_str())));
}

MultiByteBuffer StringToMultiByte(const juce::String& text)
{
    const std::string bytes = ToCodePage(text);
    MultiByteBuffer buffer(new char[bytes.size() + 2]);
    buffer[0] = '\0';
    std::memcpy(buffer.get(), bytes.c_str(), bytes.size() + 1);
    return buffer;
}

bool StringToMultiByteBuf(const juce::String& text, char* buffer, int size)
{
    if (buffer == nullptr || size < 1)
        return false;
    buffer[0] = '\0';
    const std::string bytes = ToCodePage(text);
    pv::CopyBounded(buffer, static_cast<size_t>(size), bytes);
    buffer[size - 1] = '\0';
    return bytes.size() + 1 <= static_cast<size_t>(size);
}

juce::String LoadLocalString(const juce::String& key)
{
    char keyBuffer[512];
    StringToMultiByteBuf(key, keyBuffer, sizeof keyBuffer);
    char text[512] = {};
    MyLoadString(keyBuffer, text, sizeof text, nullptr, true);
    return StringFromMultiByte(text, -1);
}

juce::String LoadLocalStringNoMnemonic(const juce::String& key) { return StripMnemonic(LoadLocalString(key)); }

juce::String LoadLocalStringNoMnemonicIfAny(const juce::String& key)
{
    const juce::String text = LoadLocalString(key);
    return text.containsChar('&') ? StripMnemonic(text) : text;
}

juce::String StripMnemonic(const juce::String& text)
{
    if (!text.contains("&&"))
        return text.removeCharacters("&");
    // From the end: each '&' goes, and one of a doubled pair stays.
    juce::Array<juce::juce_wchar> chars;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        chars.add(*p);
    for (int i = chars.size() - 1; i >= 0; --i)
    {
        if (chars[i] != '&')
            continue;
        chars.remove(i);
        if (i > 0 && chars[i - 1] == '&')
            --i; // the kept one is passed over
    }
    juce::String out;
    for (auto c : chars)
        out += juce::String::charToString(c);
    return out;
}

juce::String GetMnemonicChar(const juce::String& text)
{
    const int length = text.length();
    for (int i = 0; i + 1 < length; ++i)
    {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&')
        {
            ++i;
            continue;
        }
        return juce::String::charToString(text[i + 1]);
    }
    return {};
}

int LoadGuiString(const char* key, char* buffer, int size)
{
    if (buffer == nullptr || size < 1)
        return 0;
    GuiToolsReader().GetString("Strings", key != nullptr ? key : "", key != nullptr ? key : "", buffer,
                               static_cast<unsigned>(size));
    buffer[size - 1] = '\0';
    int length = static_cast<int>(std::strlen(buffer));
    for (int i = 0; i + 1 < length; ++i)
    {
        if (buffer[i] != '\\')
            continue;
        if (buffer[i + 1] == 'n')
        {
            buffer[i] = '\r';
            buffer[i + 1] = '\n';
            ++i;
        }
        else if (buffer[i + 1] == 't')
        {
            buffer[i] = '\t';
            std::memmove(buffer + i + 1, buffer + i + 2, static_cast<size_t>(length - i - 1));
            --length;
        }
    }
    return length;
}

void ConvertNewlineEscapes(char* text) { pvtk::ConvertNewlineEscapes(text); }

void StripTrailingBackslash(char* text)
{
    if (text == nullptr || *text == '\0')
        return;
    const size_t length = std::strlen(text);
    if (text[length - 1] == '\\')
        text[length - 1] = '\0';
}

juce::String EncodeReservedFileNameChars(const juce::String& text)
{
    juce::String out = text;
    for (const auto& pair : kReservedChars)
        out = out.replace(pair[0], pair[1]);
    return out;
}

juce::String DecodeReservedFileNameChars(const juce::String& text)
{
    juce::String out = text;
    for (const auto& pair : kReservedChars)
        out = out.replace(pair[1], pair[0]);
    return out;
}

bool IsDigitsText(const juce::String& text)
{
    const juce::String t = TrimmedForNumber(text);
    return t.isNotEmpty() && OnlyChars(t, "0123456789");
}

bool IsUnsignedDecimalText(const juce::String& text)
{
    const juce::String t = TrimmedForNumber(text);
    if (t.isEmpty() || !OnlyChars(t, "0123456789."))
        return false;
    const int dot = t.indexOfChar('.');
    return dot < 0 || t.indexOfChar(dot + 1, '.') < 0;
}

bool IsSignedIntegerText(const juce::String& text)
{
    const juce::String t = TrimmedForNumber(text);
    if (t.isEmpty() || !OnlyChars(t, "0123456789-"))
        return false;
    const int minus = t.indexOfChar('-');
    if (minus < 0)
        return true;
    return minus == 0 && t.length() > 1 && OnlyChars(t.substring(1), "0123456789");
}

bool IsNumberText(const juce::String& text)
{
    if (IsUnsignedDecimalText(text) || IsSignedIntegerText(text))
        return true;
    const juce::String t = TrimmedForNumber(text);
    if (t.isEmpty() || !OnlyChars(t, "0123456789-."))
        return false;
    const int minus = t.indexOfChar('-');
    if (minus > 0 || (minus == 0 && t.indexOfChar(1, '-') >= 0))
        return false;
    const int dot = t.indexOfChar('.');
    if (dot >= 0 && t.indexOfChar(dot + 1, '.') >= 0)
        return false;
    return t.containsAnyOf("0123456789");
}

void FormatThousands(unsigned value, char* buffer, char separator)
{
    pvtk::FormatNumberWithSeparators(value, buffer, separator);
}

wchar_t* GetClipboardUnicodeText()
{
    const juce::String text = juce::SystemClipboard::getTextFromClipboard();
    if (text.isEmpty())
        return nullptr;
    const std::wstring wide = text.toWideCharPointer();
    auto* out = new wchar_t[wide.size() + 1];
    std::copy(wide.begin(), wide.end(), out);
    out[wide.size()] = L'\0';
    const size_t limit = std::min<size_t>(wide.size() + 1, 32000);
    for (size_t i = 0; i < limit; ++i)
        if (out[i] == L'\t')
            out[i] = L' ';
    return out;
}

int ModifiersToAccelFlags(int juceModifierFlags) { return (juceModifierFlags & 7) * 4; }

int KeyPressToAccelFlags(const juce::KeyPress& key) { return ModifiersToAccelFlags(key.getModifiers().getRawFlags()); }

int CharacterOfScanCode(int scanCode)
{
    // Set-1 scan codes of a US keyboard and the unshifted character of the key.
    switch (scanCode)
    {
    case 0x01: return 27;
    case 0x0E: return 8;
    case 0x0F: return 9;
    case 0x1C: return 13;
    case 0x39: return ' ';
    case 0x37: return '*';
    case 0x4A: return '-';
    case 0x4E: return '+';
    default: break;
    }
    static const char digits[] = "1234567890-=";
    static const char top[] = "QWERTYUIOP[]";
    static const char middle[] = "ASDFGHJKL;'`";
    static const char bottom[] = "ZXCVBNM,./";
    if (scanCode >= 0x02 && scanCode <= 0x0D)
        return digits[scanCode - 0x02];
    if (scanCode >= 0x10 && scanCode <= 0x1B)
        return top[scanCode - 0x10];
    if (scanCode >= 0x1E && scanCode <= 0x29)
        return middle[scanCode - 0x1E];
    if (scanCode == 0x2B)
        return '\\';
    if (scanCode >= 0x2C && scanCode <= 0x35)
        return bottom[scanCode - 0x2C];
    return 0;
}

int KeyCodeFromVirtualKey(int virtualKey, LPARAM lParam, int* textCharacter)
{
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withOnlyMouseButtons();
    const int scanCode = static_cast<int>((lParam >> 16) & 0xFF);
    int keyCode = 0;
    int character = virtualKey;
    if (virtualKey >= '0' && virtualKey <= '9')
    {
        const bool keypad = scanCode >= 71 && scanCode <= 82 && scanCode != 74 && scanCode != 78;
        keyCode = keypad ? juce::KeyPress::numberPad0 + (virtualKey - '0') : virtualKey;
    }
    else
    {
        switch (virtualKey)
        {
        case 8: keyCode = juce::KeyPress::backspaceKey; character = 0; break;
        case 9: keyCode = juce::KeyPress::tabKey; character = 0; break;
        case 13: keyCode = juce::KeyPress::returnKey; character = 0; break;
        case 27: keyCode = juce::KeyPress::escapeKey; character = 0; break;
        case 33: keyCode = juce::KeyPress::pageUpKey; character = 0; break;
        case 34: keyCode = juce::KeyPress::pageDownKey; character = 0; break;
        case 35: keyCode = juce::KeyPress::endKey; character = 0; break;
        case 36: keyCode = juce::KeyPress::homeKey; character = 0; break;
        case 37: keyCode = juce::KeyPress::leftKey; character = 0; break;
        case 38: keyCode = juce::KeyPress::upKey; character = 0; break;
        case 39: keyCode = juce::KeyPress::rightKey; character = 0; break;
        case 40: keyCode = juce::KeyPress::downKey; character = 0; break;
        case 45: keyCode = juce::KeyPress::insertKey; character = 0; break;
        case 46: keyCode = juce::KeyPress::deleteKey; character = 0; break;
        case 178: keyCode = juce::KeyPress::stopKey; character = 0; break;
        case 179: keyCode = juce::KeyPress::playKey; character = 0; break;
        case 106: keyCode = juce::KeyPress::numberPadMultiply; break;
        case 107: keyCode = juce::KeyPress::numberPadAdd; break;
        case 109: keyCode = juce::KeyPress::numberPadSubtract; break;
        case 110: keyCode = juce::KeyPress::numberPadDecimalPoint; break;
        case 111: keyCode = juce::KeyPress::numberPadDivide; break;
        default:
            if (virtualKey >= 112 && virtualKey <= 135)
            {
                static const int functionKeys[] = {
                    juce::KeyPress::F1Key,  juce::KeyPress::F2Key,  juce::KeyPress::F3Key,  juce::KeyPress::F4Key,
                    juce::KeyPress::F5Key,  juce::KeyPress::F6Key,  juce::KeyPress::F7Key,  juce::KeyPress::F8Key,
                    juce::KeyPress::F9Key,  juce::KeyPress::F10Key, juce::KeyPress::F11Key, juce::KeyPress::F12Key,
                    juce::KeyPress::F13Key, juce::KeyPress::F14Key, juce::KeyPress::F15Key, juce::KeyPress::F16Key,
                    juce::KeyPress::F17Key, juce::KeyPress::F18Key, juce::KeyPress::F19Key, juce::KeyPress::F20Key,
                    juce::KeyPress::F21Key, juce::KeyPress::F22Key, juce::KeyPress::F23Key, juce::KeyPress::F24Key,
                };
                keyCode = functionKeys[virtualKey - 112];
                character = 0;
            }
            else
            {
                const int mapped = CharacterOfScanCode(scanCode) & 0xFFFF;
                keyCode = mapped != 0 ? mapped : virtualKey;
            }
            break;
        }
    }
    if (textCharacter != nullptr)
        *textCharacter = character;
    return keyCode;
}

GUID GUIDFromUuid(const juce::Uuid& uuid)
{
    GUID guid{};
    if (uuid.isNull())
        return guid;
    const juce::uint8* b = uuid.getRawData();
    guid.Data1 = (static_cast<DWORD>(b[0]) << 24) | (static_cast<DWORD>(b[1]) << 16) | (static_cast<DWORD>(b[2]) << 8) | b[3];
    guid.Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
    guid.Data3 = static_cast<WORD>((b[6] << 8) | b[7]);
    std::memcpy(guid.Data4, b + 8, 8);
    return guid;
}

juce::Uuid UuidFromGUID(const GUID& guid)
{
    juce::uint8 b[16];
    b[0] = static_cast<juce::uint8>(guid.Data1 >> 24);
    b[1] = static_cast<juce::uint8>(guid.Data1 >> 16);
    b[2] = static_cast<juce::uint8>(guid.Data1 >> 8);
    b[3] = static_cast<juce::uint8>(guid.Data1);
    b[4] = static_cast<juce::uint8>(guid.Data2 >> 8);
    b[5] = static_cast<juce::uint8>(guid.Data2);
    b[6] = static_cast<juce::uint8>(guid.Data3 >> 8);
    b[7] = static_cast<juce::uint8>(guid.Data3);
    std::memcpy(b + 8, guid.Data4, 8);
    return juce::Uuid(b);
}

FontNameList::~FontNameList() { Free(); }

void FontNameList::Free()
{
    if (names != nullptr)
        for (unsigned i = 0; i < allocated; ++i)
            delete[] names[i];
    delete[] names;
    names = nullptr;
    count = allocated = 0;
}

void FillFontNameList(FontNameList& list, const char* const* families, unsigned found)
{
    list.Free();
    list.count = 0;
    list.allocated = found;
    if (found == 0)
        return;
    list.names = new (std::nothrow) char*[found]();
    if (list.names == nullptr)
    {
        LogFmtA("FillComboBoxWithTypeFaces: couldn't allocate memory for %u fonts, returning", found);
        list.allocated = 0;
        return;
    }
    for (unsigned i = 0; i < found; ++i)
    {
        list.names[i] = new (std::nothrow) char[32]();
        if (list.names[i] == nullptr)
        {
            list.Free();
            LogFmtA("FillComboBoxWithTypeFaces: couldn't allocate face-name memory for font %d, returning",
                    static_cast<int>(i));
            return;
        }
    }
    Log("FillComboBoxWithTypeFaces: about to enum available fonts");
    for (unsigned i = 0; i < found; ++i)
    {
        std::strncpy(list.names[i], families[i], 31);
        list.names[i][31] = '\0';
    }
    list.count = found;
    Log("FillComboBoxWithTypeFaces: finished enum of available fonts");
    std::stable_sort(list.names, list.names + found,
                     [](const char* a, const char* b) { return strcasecmp(a, b) < 0; });
    for (unsigned i = 0; i < found; ++i)
    {
        if (list.names[i][0] == '\0')
            continue;
        for (unsigned j = i + 1; j < found; ++j)
            if (strcasecmp(list.names[i], list.names[j]) == 0)
                list.names[j][0] = '\0';
    }
}

void FillComboBoxWithTypeFaces(FontNameList& list)
{
    Log("FillComboBoxWithTypeFaces: about to enum available fonts for count");
    const juce::StringArray families = juce::Font::findAllTypefaceNames();
    LogFmtA("FillComboBoxWithTypeFaces: finished enum of available fonts, count %u",
            static_cast<unsigned>(families.size()));
    std::vector<std::string> names;
    for (const auto& family : families)
        names.push_back(family.toStdString());
    std::vector<const char*> pointers;
    for (const auto& name : names)
        pointers.push_back(name.c_str());
    FillFontNameList(list, pointers.data(), static_cast<unsigned>(pointers.size()));
}

TEXTMETRICA GetFontTextMetrics(HFONT font)
{
    TEXTMETRICA metrics{};
    HDC dc = GetDC(nullptr);
    if (dc == nullptr)
        return metrics;
    HGDIOBJ old = SelectObject(dc, font);
    SetMapMode(dc, MM_TEXT);
    if (!GetTextMetricsA(dc, &metrics))
        metrics = TEXTMETRICA{};
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return metrics;
}

bool LogFontsEqual(const LOGFONTW& a, const LOGFONTW& b)
{
    const std::u16string faceA(a.lfFaceName, std::find(a.lfFaceName, a.lfFaceName + LF_FACESIZE, u'\0'));
    const std::u16string faceB(b.lfFaceName, std::find(b.lfFaceName, b.lfFaceName + LF_FACESIZE, u'\0'));
    const juce::String sa(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(faceA.c_str())));
    const juce::String sb(juce::CharPointer_UTF16(reinterpret_cast<const juce::CharPointer_UTF16::CharType*>(faceB.c_str())));
    return sa.equalsIgnoreCase(sb) && a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth &&
           a.lfEscapement == b.lfEscapement && a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight &&
           a.lfItalic == b.lfItalic && a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut &&
           a.lfCharSet == b.lfCharSet && a.lfOutPrecision == b.lfOutPrecision &&
           a.lfClipPrecision == b.lfClipPrecision && a.lfQuality == b.lfQuality &&
           a.lfPitchAndFamily == b.lfPitchAndFamily;
}

float GetWrappedTextHeight(const juce::Font& font, const juce::String& text, float width, float extraSpacing)
{
    if (text.isEmpty())
        return 0.0f;
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText(font, text, 0.0f, 0.0f);
    const int count = glyphs.getNumGlyphs();
    int lines = 0;
    int i = 0;
    while (i < count)
    {
        ++lines;
        const float lineStart = glyphs.getGlyph(i).getLeft();
        int lastSpace = -1;
        int next = count;
        for (int j = i; j < count; ++j)
        {
            const auto& glyph = glyphs.getGlyph(j);
            const juce::juce_wchar c = glyph.getCharacter();
            if (c == '\n')
            {
                next = j + 1;
                break;
            }
            if (c == '\r')
            {
                next = (j + 1 < count && glyphs.getGlyph(j + 1).getCharacter() == '\n') ? j + 2 : j + 1;
                break;
            }
            if (glyph.getRight() - lineStart > width + 0.0001f && j > i)
            {
                next = lastSpace >= 0 ? lastSpace + 1 : j;
                break;
            }
            if (glyph.isWhitespace())
                lastSpace = j;
        }
        i = next;
    }
    return font.getHeight() + static_cast<float>(lines) * (font.getHeight() + extraSpacing);
}

int JustificationFlagsFromDrawTextFlags(int flags)
{
    int horizontal = juce::Justification::left;
    if (flags & DT_CENTER)
        horizontal = juce::Justification::horizontallyCentred;
    else if (flags & DT_RIGHT)
        horizontal = juce::Justification::right;
    int vertical = juce::Justification::top;
    if (flags & DT_VCENTER)
        vertical = juce::Justification::verticallyCentred;
    else if (flags & DT_BOTTOM)
        vertical = juce::Justification::bottom;
    return horizontal | vertical;
}

juce::Justification JustificationFromDrawTextFlags(int flags)
{
    return juce::Justification(JustificationFlagsFromDrawTextFlags(flags));
}

void DrawAttributedText(juce::AttributedString& text, juce::Graphics& g, const juce::Font& font,
                        const juce::Rectangle<float>& area)
{
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(area.toNearestInt());
    const juce::Justification saved = text.getJustification();
    juce::Rectangle<float> target = area;
    text.setFont(font);
    if (saved.getFlags() & juce::Justification::verticallyCentred)
    {
        target.setTop(area.getY() + std::trunc(area.getHeight() / 2.0f - font.getHeight() / 2.0f));
        text.setJustification(juce::Justification(saved.getFlags() & 0x47));
    }
    text.draw(g, target);
    text.setJustification(saved);
}
