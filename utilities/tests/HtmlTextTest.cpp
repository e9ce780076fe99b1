// HTML character references decoded in place, and links built from words.
#include "utilities/TextHelpers.h"

#include "TestEnv.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
std::string Decode(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back(0);
    DeHTMLifyString(buffer.data(), static_cast<unsigned>(buffer.size()));
    return buffer.data();
}

std::string Links(const std::string& text)
{
    char out[1024];
    ParseForHTML(text.c_str(), static_cast<long>(text.size()), out, sizeof(out));
    return out;
}
}

TEST(DeHTMLifyString, ReferencesEntitiesAndBlanks)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"&#x41;&#65;", "AA"},
        {"&#x100;", "?"},
        {"&lt;b&gt;bold&lt;/b&gt;", "<b>bold</b>"},
        {"a%20b%20", "a b "},
        {"&AMP;", "&"},
        {"&#x;", "&#x;"},                 // no digits
        {"&nosuch;", "&nosuch;"},         // not in the table
        {"&#65", "&#65"},                 // no ';'
        {"&#x000000000000041;", "A"},     // 15 digits
        {"&amp;lt;", "&lt;"},             // a decoded '&' is not decoded again
        {"&quot;&apos;&nbsp;", "\"' "},
        {"&eacute;&Eacute;", "??"},
        {"&notin;", "&notin;"},           // only whole names match
        {"&#4294967361;", "?"},           // large values are not wrapped into small ones
        {"&#0;x", "?x"},                  // never a terminator in the middle
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, Decode(c.in)) << c.in;
    // 16 digits are too many: the reference stays as it is.
    EXPECT_EQ("&#x0000000000000041;", Decode("&#x0000000000000041;"));
}

TEST(DeHTMLifyString, NumericReferencesMatchPythonUnescape)
{
    if (!pvtest::haveTool("python3"))
        GTEST_SKIP() << "python3 missing";
    // Values below 256 outside the C1 range, which Python maps through code page 1252.
    std::vector<int> values;
    for (int v = 32; v < 256; ++v)
        if (v < 127 || v >= 160)
            values.push_back(v);
    std::ostringstream script;
    script << "python3 -c \"import html,sys\nfor v in [";
    for (int v : values)
        script << v << ',';
    script << "]: sys.stdout.buffer.write(html.unescape('&#%d;' % v).encode('utf-8').hex().encode() + b' ' + "
              "html.unescape('&#x%x;' % v).encode('utf-8').hex().encode() + b'\\n')\"";
    std::istringstream expected(pvtest::capture(script.str()));
    auto hex = [](const std::string& s) {
        std::string out;
        char buffer[3];
        for (unsigned char c : s)
        {
            std::snprintf(buffer, sizeof(buffer), "%02x", c);
            out += buffer;
        }
        return out;
    };
    for (int v : values)
    {
        std::string decimal, hexadecimal;
        ASSERT_TRUE(expected >> decimal >> hexadecimal);
        char reference[16];
        std::snprintf(reference, sizeof(reference), "&#%d;", v);
        EXPECT_EQ(decimal, hex(Decode(reference))) << reference;
        std::snprintf(reference, sizeof(reference), "&#x%x;", v);
        EXPECT_EQ(hexadecimal, hex(Decode(reference))) << reference;
    }
}

TEST(ParseForHTML, AddressesBecomeEscapedLinks)
{
    struct Case
    {
        const char* in;
        const char* out;
    } cases[] = {
        {"see http://a.example/x now", "see <a href=\"http://a.example/x\">http://a.example/x</a> now"},
        {"visit www.site.com", "visit <a href=\"http://www.site.com\">www.site.com</a>"},
        {"mail bob@mail.org", "mail <a href=\"mailto:bob@mail.org\">bob@mail.org</a>"},
        {"mailto:bob@mail.org", "<a href=\"mailto:bob@mail.org\">bob@mail.org</a>"},
        {"www alone", "www alone"},
        {"<a href=\"http://x.org\">x</a>", "<a href=\"http://x.org\">x</a>"},
        {"  plain\ttext\n", "  plain\ttext\n"},
        // Quotes and ampersands in an address cannot leave the attribute.
        {"http://a.org/?q=\"><script>", "<a href=\"http://a.org/?q=&quot;\">http://a.org/?q=&quot;</a>><script>"},
        {"http://a.org/?x=1&y=2", "<a href=\"http://a.org/?x=1&amp;y=2\">http://a.org/?x=1&amp;y=2</a>"},
        // Another scheme in front of the address makes no link.
        {"javascript:alert(1)//http://x", "javascript:alert(1)//http://x"},
        {"https://secure.example/a", "<a href=\"https://secure.example/a\">https://secure.example/a</a>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, Links(c.in)) << c.in;

    char small[12];
    ParseForHTML("go www.a.com", 12, small, sizeof(small));
    EXPECT_STREQ("go <a href=", small);
}
