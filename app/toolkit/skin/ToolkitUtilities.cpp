#include "skin/ToolkitUtilities.h"

#include "utilities/TextHelpers.h"

#include <cstdlib>
#include <cstring>

namespace
{
struct TimestampField
{
    int start;
    int length;
};

constexpr TimestampField kTimestampFields[7] = {{0, 5}, {6, 2}, {9, 2}, {12, 2}, {15, 2}, {18, 2}, {21, 3}};
}

bool ParseTimestamp(SYSTEMTIME* time, const char* text)
{
    if (time == nullptr || text == nullptr || std::strlen(text) != 24)
        return false;
    int values[7] = {};
    for (int i = 0; i < 7; ++i)
    {
        char field[8] = {};
        std::memcpy(field, text + kTimestampFields[i].start, static_cast<unsigned>(kTimestampFields[i].length));
        // The year may be led by a blank.
        const char* digits = field;
        while (*digits == ' ')
            ++digits;
        if (*digits == '\0' || !StringIsNumericA(digits))
            return false;
        values[i] = std::atoi(digits);
    }
    time->wYear = static_cast<WORD>(values[0]);
    time->wMonth = static_cast<WORD>(values[1]);
    time->wDay = static_cast<WORD>(values[2]);
    time->wHour = static_cast<WORD>(values[3]);
    time->wMinute = static_cast<WORD>(values[4]);
    time->wSecond = static_cast<WORD>(values[5]);
    time->wMilliseconds = static_cast<WORD>(values[6]);
    return true;
}
