#include "EnvPointValueText.h"

#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

std::string NegativeInfinityText()
{
    char text[64] = {};
    MyLoadString("Neg_InfDB", text, sizeof text);
    return text[0] != 0 ? std::string(text) : std::string("-inf dB");
}

std::string FormatEnvPointValue(const TEnvPointValueFormat& format, double value)
{
    char text[64] = {};
    if (format.kind == 0 && format.decibels)
    {
        if (value <= 0.0)
            return NegativeInfinityText();
        const double db = 20.0 * std::log10(value);
        std::snprintf(text, sizeof text, db >= 0.0 ? "+%0.1f" : "%0.1f", db);
    }
    else if (format.scale == 1000.0)
        std::snprintf(text, sizeof text, format.raw ? "%f" : "%.2f", format.raw ? value : value * 100.0);
    else
        std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
    return text;
}

bool ParseEnvPointValue(const TEnvPointValueFormat& format, const std::string& text, double& value, bool& rewrite)
{
    rewrite = false;
    double typed;
    const std::string negInf = NegativeInfinityText();
    const bool isNegInf =
        format.kind == 0 && format.decibels && text.size() >= negInf.size() &&
        std::equal(negInf.begin(), negInf.end(), text.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                               std::tolower(static_cast<unsigned char>(b)); });
    if (isNegInf)
        typed = 0.0;
    else
    {
        const char* begin = text.c_str();
        char* end = nullptr;
        const double number = std::strtod(begin, &end);
        if (end == begin || !std::isfinite(number))
            return false;
        if (format.kind == 0 && format.decibels)
            typed = std::pow(10.0, number * 0.05);
        else if (format.scale == 1000.0 && !format.raw)
            typed = number * 0.01;
        else
            typed = number;
    }
    const double clamped = std::min(format.maxValue, std::max(format.minValue, typed));
    rewrite = clamped != typed;
    value = clamped;
    return true;
}

double EnvPointSliderPosition(const TEnvPointValueFormat& format, double value)
{
    const double range = format.maxValue - format.minValue;
    if (!(range > 0.0))
        return 0.0;
    return std::min(1.0, std::max(0.0, (value - format.minValue) / range));
}

double EnvPointValueFromSlider(const TEnvPointValueFormat& format, double position)
{
    return format.minValue + (format.maxValue - format.minValue) * std::min(1.0, std::max(0.0, position));
}
