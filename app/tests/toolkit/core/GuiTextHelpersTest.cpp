// Text helpers: conversions, mnemonics, reserved file-name characters, number
// texts, thousands, key codes, GUIDs, font lists and justification.
#include "text/GuiTextHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(GuiTextHelpers, MultiByteConversions)
{
    EXPECT_EQ(juce::String(), StringFromMultiByte(nullptr));
    EXPECT_EQ(juce::String(), StringFromMultiByte(""));
    EXPECT_EQ(juce::String::fromUTF8("Grüße"), StringFromMultiByte("Gr\xc3\xbc\xc3\x9f" "e"));
    // 300 bytes convert as a whole.
    const std::string longText(300, 'x');
    EXPECT_EQ(300, StringFromMultiByte(longText.c_str()).length());
    // Bytes that are not text of the page come back one character each.
    const juce::String raw = StringFromMultiByte("a\xff" "b");
    ASSERT_EQ(3, raw.length());
    EXPECT_EQ(0xff, static_cast<int>(raw[1]));
    // Code page 1252 goes through its own table.
    EXPECT_EQ(juce::String::fromUTF8("\xc3\xa9"), StringFromMultiByte("\xe9", 1252));

    auto shared = StringToMultiByte(juce::String::fromUTF8("h\xc3\xa9"));
    EXPECT_STREQ("h\xc3\xa9", shared.get());
    EXPECT_STREQ("", StringToMultiByte(juce::String()).get());

    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_FALSE(StringToMultiByteBuf("abcdef", buffer, sizeof buffer));
    EXPECT_EQ('\0', buffer[3]);
    EXPECT_STREQ("abc", buffer);
    EXPECT_TRUE(StringToMultiByteBuf("abc", buffer, sizeof buffer));
    EXPECT_FALSE(StringToMultiByteBuf("abc", nullptr, 4));
    EXPECT_FALSE(StringToMultiByteBuf("abc", buffer, 0));
}

TEST(GuiTextHelpers, MnemonicTable)
{
    struct Case
    {
        const char* text;
        const char* stripped;
        const char* mnemonic;
    };
    const Case cases[] = {
        {"&File", "File", "F"},
        {"Save && Exit", "Save & Exit", ""},
        {"A&&B&C", "A&BC", "C"},
        {"Save && E&xit", "Save & Exit", "x"},
        {"A&&B", "A&B", ""},
        {"", "", ""},
        {"Trailing&", "Trailing", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(juce::String(c.stripped), StripMnemonic(c.text));
        EXPECT_EQ(juce::String(c.mnemonic), GetMnemonicChar(c.text));
    }
}

TEST(GuiTextHelpers, SmallTextTransformations)
{
    char text[64];
    std::strcpy(text, "one\\ntwo\\n");
    ConvertNewlineEscapes(text);
    EXPECT_STREQ("one\r\ntwo\r\n", text);
    std::strcpy(text, "folder\\");
    StripTrailingBackslash(text);
    EXPECT_STREQ("folder", text);
    StripTrailingBackslash(text);
    EXPECT_STREQ("folder", text);
    StripTrailingBackslash(nullptr);

    // Nothing loads the GUI-tools reader: the key comes back, escapes expanded.
    char out[64];
    EXPECT_EQ(static_cast<int>(std::strlen("a\tb\r\nc")), LoadGuiString("a\\tb\\nc", out, sizeof out));
    EXPECT_STREQ("a\tb\r\nc", out);
    EXPECT_EQ(0, LoadGuiString("key", nullptr, 10));
}

TEST(GuiTextHelpers, ReservedFileNameCharacters)
{
    struct Case
    {
        const char* plain;
        const char* encoded;
    };
    const Case cases[] = {
        {"a:b", "a&58&b"},
        {"\"#@,;:<>*^|?\\/", "&34&&35&&64&&44&&59&&58&&60&&62&&42&&94&&124&&63&&92&&47&"},
        {"Ctrl+Shift+A", "Ctrl+Shift+A"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(juce::String(c.encoded), EncodeReservedFileNameChars(c.plain));
        EXPECT_EQ(juce::String(c.plain), DecodeReservedFileNameChars(c.encoded));
        // What the encoding leaves is a legal file name.
        EXPECT_EQ(EncodeReservedFileNameChars(c.plain), juce::File::createLegalFileName(EncodeReservedFileNameChars(c.plain)));
    }
}

TEST(GuiTextHelpers, NumberTextTable)
{
    struct Case
    {
        const char* text;
        bool digits, unsignedDecimal, signedInteger, number;
    };
    const Case cases[] = {
        {"12", true, true, true, true},
        {" 12 ", true, true, true, true},
        {"-1.5", false, false, false, true},
        {".5", false, true, false, true},
        {"1.", false, true, false, true},
        {"-12", false, false, true, true},
        {"1-2", false, false, false, false},
        {"1.2.3", false, false, false, false},
        {"--1", false, false, false, false},
        {"-", false, false, false, false},
        {"", false, false, false, false},
        {"   ", false, false, false, false},
        {"1e5", false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(c.digits, IsDigitsText(c.text));
        EXPECT_EQ(c.unsignedDecimal, IsUnsignedDecimalText(c.text));
        EXPECT_EQ(c.signedInteger, IsSignedIntegerText(c.text));
        EXPECT_EQ(c.number, IsNumberText(c.text));
    }
}

TEST(GuiTextHelpers, ThousandsTable)
{
    struct Case
    {
        unsigned value;
        char separator;
        const char* text;
    };
    const Case cases[] = {
        {0, ',', "0"},           {999, ',', "999"},           {1000, ',', "1,000"},
        {1234567, ',', "1,234,567"}, {1000000, '.', "1.000.000"}, {4294967295u, ',', "4,294,967,295"},
        {1000001, ' ', "1 000 001"},
    };
    for (const auto& c : cases)
    {
        char out[14];
        FormatThousands(c.value, out, c.separator);
        EXPECT_STREQ(c.text, out);
    }
    FormatThousands(5, nullptr, ',');
}

TEST(GuiTextHelpers, KeyCodeTable)
{
    struct Case
    {
        int virtualKey;
        int scanCode;
        int keyCode;
        int character;
    };
    const Case cases[] = {
        {55, 71, juce::KeyPress::numberPad0 + 7, 55},  // keypad 7
        {55, 8, 55, 55},                               // the 7 of the top row
        {48, 82, juce::KeyPress::numberPad0, 48},
        {52, 74, 52, 52},                              // scan code 74 is not a digit key
        {8, 14, juce::KeyPress::backspaceKey, 0},
        {13, 28, juce::KeyPress::returnKey, 0},
        {27, 1, juce::KeyPress::escapeKey, 0},
        {33, 73, juce::KeyPress::pageUpKey, 0},
        {40, 80, juce::KeyPress::downKey, 0},
        {46, 83, juce::KeyPress::deleteKey, 0},
        {112, 59, juce::KeyPress::F1Key, 0},
        {135, 0, juce::KeyPress::F24Key, 0},
        {179, 0, juce::KeyPress::playKey, 0},
        {107, 78, juce::KeyPress::numberPadAdd, 107},
        {65, 30, 'A', 65},                             // the scan code's character
        {186, 39, ';', 186},
        {200, 0, 200, 200},                            // no character: the virtual key
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.virtualKey);
        int character = -1;
        EXPECT_EQ(c.keyCode, KeyCodeFromVirtualKey(c.virtualKey, static_cast<LPARAM>(c.scanCode) << 16, &character));
        EXPECT_EQ(c.character, character);
    }
    EXPECT_EQ(juce::KeyPress::escapeKey, KeyCodeFromVirtualKey(27, 0));

    EXPECT_EQ(FSHIFT | FCONTROL | FALT, ModifiersToAccelFlags(7));
    EXPECT_EQ(FCONTROL, ModifiersToAccelFlags(juce::ModifierKeys::ctrlModifier | 0x10));
    EXPECT_EQ(FSHIFT | FALT, KeyPressToAccelFlags(juce::KeyPress('a', juce::ModifierKeys::shiftModifier |
                                                                             juce::ModifierKeys::altModifier, 0)));
}

TEST(GuiTextHelpers, GuidAndUuid)
{
    const juce::Uuid uuid("00112233-4455-6677-8899-aabbccddeeff");
    const GUID guid = GUIDFromUuid(uuid);
    EXPECT_EQ(0x00112233u, guid.Data1);
    EXPECT_EQ(0x4455, guid.Data2);
    EXPECT_EQ(0x6677, guid.Data3);
    const BYTE data4[] = {0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    EXPECT_EQ(0, std::memcmp(data4, guid.Data4, 8));
    EXPECT_EQ(uuid, UuidFromGUID(guid));
    EXPECT_EQ(GUID{}, GUIDFromUuid(juce::Uuid::null()));
    EXPECT_TRUE(UuidFromGUID(GUID{}).isNull());
}

TEST(GuiTextHelpers, FontNameListSortedAndBlanked)
{
    const char* families[] = {"arial", "Verdana", "Arial", "DejaVu Sans", "ARIAL"};
    FontNameList list;
    FillFontNameList(list, families, 5);
    ASSERT_EQ(5u, list.count);
    EXPECT_STREQ("arial", list.names[0]);  // the first stays, its repeats are blanked
    EXPECT_STREQ("", list.names[1]);
    EXPECT_STREQ("", list.names[2]);
    EXPECT_STREQ("DejaVu Sans", list.names[3]);
    EXPECT_STREQ("Verdana", list.names[4]);
    FillFontNameList(list, families, 0);
    EXPECT_EQ(0u, list.count);
}

TEST(GuiTextHelpers, JustificationFromDrawTextFlags)
{
    struct Case
    {
        int flags;
        int justification;
    };
    const Case cases[] = {
        {DT_CENTER | DT_VCENTER, 36}, {DT_CENTER | DT_BOTTOM, 20}, {DT_CENTER, 12},
        {DT_RIGHT | DT_VCENTER, 34},  {DT_RIGHT | DT_BOTTOM, 18},  {DT_RIGHT, 10},
        {DT_VCENTER, 33},             {DT_BOTTOM, 17},             {0, 9},
        {DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM, 36},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.justification, JustificationFromDrawTextFlags(c.flags).getFlags()) << c.flags;
    static_assert(juce::Justification::centred == 36 && juce::Justification::centredLeft == 33);
}

TEST(GuiTextHelpers, LogFontsCompareFaceWithoutCase)
{
    LOGFONTW a{};
    a.lfHeight = 12;
    const char16_t face[] = u"Arial";
    std::memcpy(a.lfFaceName, face, sizeof face);
    LOGFONTW b = a;
    b.lfFaceName[0] = u'a';
    EXPECT_TRUE(LogFontsEqual(a, b));
    b.lfWeight = 700;
    EXPECT_FALSE(LogFontsEqual(a, b));
}

TEST(GuiTextHelpers, WrappedTextHeightCountsLines)
{
    const juce::Font font(20.0f);
    EXPECT_EQ(0.0f, GetWrappedTextHeight(font, "", 100.0f, 0.0f));
    const float one = GetWrappedTextHeight(font, "a", 1000.0f, 2.0f);
    EXPECT_FLOAT_EQ(font.getHeight() * 2 + 2.0f, one);
    EXPECT_FLOAT_EQ(font.getHeight() * 3 + 4.0f, GetWrappedTextHeight(font, "a\nb", 1000.0f, 2.0f));
    EXPECT_FLOAT_EQ(font.getHeight() * 3, GetWrappedTextHeight(font, "a\r\nb", 1000.0f, 0.0f));
    // Wrapped at the blank before the word that passes the width.
    const float width = font.getStringWidthFloat("word word");
    EXPECT_FLOAT_EQ(font.getHeight() * 3, GetWrappedTextHeight(font, "word word word", width + 1.0f, 0.0f));
}
