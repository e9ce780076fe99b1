#include "AutomationServices.h"

#include <cstring>

IAutomationServices*& AutomationServices()
{
    static IAutomationServices* services = nullptr;
    return services;
}

IAutomationViewControls*& AutomationViewControls()
{
    static IAutomationViewControls* controls = nullptr;
    return controls;
}

bool FormatHasConversions(const char* format, const char* expected)
{
    if (format == nullptr || expected == nullptr)
        return false;
    const char* want = expected;
    for (const char* p = format; *p != 0; ++p)
    {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        // Flags, width, precision and length modifiers.
        while (*p != 0 && std::strchr("-+ #0123456789.*hlLqjzt", *p) != nullptr)
        {
            if (*p == '*')
                return false;
            ++p;
        }
        if (*p == 0 || *want == 0)
            return false;
        const char conversion = *p;
        const bool integer = std::strchr("diuxXc", conversion) != nullptr;
        const bool wantInteger = std::strchr("diuxXc", *want) != nullptr;
        if (conversion == 's' ? *want != 's' : !(integer && wantInteger))
            return false;
        ++want;
    }
    return *want == 0;
}
