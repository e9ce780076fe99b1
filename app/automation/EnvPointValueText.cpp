#include "EnvPointValueText.h"

#include "utilities/KeyText.h"
#include "utilities/LanguageStrings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace
{
// The relative-change suffix is shown only with the English texts.
bool EnglishTexts()
{
    const char* file = GetStringFile();
    if (file == nullptr || file[0] == '\0')
        return true;
    std::string name(file);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("english") != std::string::npos;
}

template <typename... Args>
std::string Format(const char* format, Args... args)
{
    char out[256];
    std::snprintf(out, sizeof out, format, args...);
    return out;
}
} // namespace

std::string FormatRelativeChange(int kind, double f, double range)
{
    const std::string suffix = EnglishTexts() ? Format(" (%s)", LoadKeyText("Relative").c_str()) : std::string();
    const double d = 2.0 * f;
    switch (kind)
    {
    case kRelativeVolume:
        return Format(d >= 0 ? "+%d%%%s" : "%d%%%s", static_cast<int>(d * 100.0), suffix.c_str());
    case kRelativeTempo:
        return Format(f >= 0 ? "+%g %s%s" : "%g %s%s", f * 320.0, LoadKeyText("BPM").c_str(), suffix.c_str());
    case kRelativeSemitones:
        return Format(f >= 0 ? "+%g %s%s" : "%g %s%s", f * 48.0, LoadKeyText("SDD_Semitones").c_str(), suffix.c_str());
    case kRelativePan:
    {
        if (d == 0.0)
            return LoadKeyText("Center");
        const std::string p = Format(d >= 0 ? "+%d%%" : "%d%%", std::abs(static_cast<int>(d * 100.0)));
        return Format("%s %s%s", p.c_str(), LoadKeyText(d > 0 ? "Right" : "Left").c_str(), suffix.c_str());
    }
    case kRelativeWhole:
    {
        const int r = static_cast<int>(range * f);
        return Format(r >= 0 ? "+%d%s" : "%d%s", r, suffix.c_str());
    }
    default:
    {
        const double r = range * f;
        if (range > 1.0)
            return Format(r >= 0 ? "+%.1f%s" : "%.1f%s", r, suffix.c_str());
        return Format(r >= 0 ? "+%.2f%s" : "%.2f%s", r, suffix.c_str());
    }
    }
}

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
