// Printf patterns from the language file are used only when their
// conversions are the expected ones.
#include "tonehub/sounds/EngineTextFormat.h"

#include <gtest/gtest.h>

TEST(EngineTextFormat, PatternsMustHaveExactlyTheExpectedConversions)
{
    struct Case
    {
        const char* pattern;
        const char* conversions;
        bool used;
    } cases[] = {
        {"Channel %d", "d", true},
        {"Channel %i", "d", true},
        {"%s (preset)", "s", true},
        {"%-20s|%3d%%", "sd", true},
        {"100%% %s", "s", true},
        {"Channel", "d", false},       // too few
        {"%d %d", "d", false},         // too many
        {"%s", "d", false},            // wrong kind
        {"%n%s", "s", false},          // writes through a pointer
        {"%*d", "d", false},           // takes a hidden argument
        {"%ld", "d", false},           // length modifiers change the argument
        {"%s%", "s", false},           // dangling percent
        {"plain text", "", true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(EnginePatternMatches(k.pattern, k.conversions), k.used) << k.pattern;
    EXPECT_FALSE(EnginePatternMatches(nullptr, "d"));
}

TEST(EngineTextFormat, AMissingKeyFallsBackToTheBuiltInPattern)
{
    char out[64];
    EnginePattern("NO_SUCH_KEY_IN_ANY_FILE", "d", "Channel %d", out, sizeof(out));
    EXPECT_STREQ(out, "Channel %d");
}
