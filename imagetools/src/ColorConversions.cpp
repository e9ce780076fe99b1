#include "imagetools/ColorConversions.h"

#include <algorithm>

THueSatLight RGBtoHSL(double r, double g, double b)
{
    THueSatLight out;
    const double hi = std::max({r, g, b});
    const double lo = std::min({r, g, b});
    const double l = (hi + lo) / 2.0;
    out.lightness = l;
    if (l <= 0.0)
        return out;
    const double d = hi - lo;
    if (d <= 0.0)
        return out;
    out.saturation = l <= 0.5 ? d / (hi + lo) : d / (2.0 - hi - lo);
    const double rp = (hi - r) / d, gp = (hi - g) / d, bp = (hi - b) / d;
    double h;
    if (r == hi)
        h = g == lo ? 5.0 + bp : 1.0 - gp;
    else if (g == hi)
        h = b == lo ? 1.0 + rp : 3.0 - bp;
    else
        h = r == lo ? 3.0 + gp : 5.0 - rp;
    out.hue = h / 6.0;
    return out;
}

THueSatLight RGBtoHSL(COLORREF colour)
{
    return RGBtoHSL(GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0);
}

COLORREF HSLtoRGB(THueSatLight hsl)
{
    const double l = hsl.lightness, s = hsl.saturation;
    const double v = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    if (v <= 0.0)
        return 0;
    const double h = hsl.hue == 1.0 ? 0.0 : hsl.hue;
    const double m = 2.0 * l - v;
    const double k = h * 6.0;
    const int sextant = static_cast<int>(k);
    const double f = k - sextant;
    const double vsf = ((v - m) / v) * v * f;
    const double mid1 = m + vsf, mid2 = v - vsf;
    double r = 0, g = 0, b = 0;
    switch (sextant)
    {
    case 0: r = v; g = mid1; b = m; break;
    case 1: r = mid2; g = v; b = m; break;
    case 2: r = m; g = v; b = mid1; break;
    case 3: r = m; g = mid2; b = v; break;
    case 4: r = mid1; g = m; b = v; break;
    case 5: r = v; g = m; b = mid2; break;
    default: break;
    }
    auto byte = [](double x) { return x <= 0.0 ? BYTE{0} : static_cast<BYTE>(static_cast<long long>(x * 255.0) & 255); };
    return RGB(byte(r), byte(g), byte(b));
}

TCMYK RBGtoCMYK(COLORREF colour)
{
    const double c = 1.0 - GetRValue(colour) / 255.0;
    const double m = 1.0 - GetGValue(colour) / 255.0;
    const double y = 1.0 - GetBValue(colour) / 255.0;
    const double k = std::min({c, m, y});
    TCMYK out;
    out.black = k;
    if (k >= 1.0)
    {
        out.cyan = out.magenta = out.yellow = 1.0;
        return out;
    }
    auto part = [k](double x) { return std::clamp((x - k) / (1.0 - k), 0.0, 1.0); };
    out.cyan = part(c);
    out.magenta = part(m);
    out.yellow = part(y);
    return out;
}

COLORREF CMYKtoRGB(TCMYK cmyk)
{
    auto channel = [&](double x) {
        double v = (1.0 - std::min(1.0, x * (1.0 - cmyk.black) + cmyk.black)) * 255.0;
        v = std::min(v, 255.0);
        const int i = static_cast<int>(v);
        return static_cast<BYTE>(i < 0 ? 0 : i);
    };
    return RGB(channel(cmyk.cyan), channel(cmyk.magenta), channel(cmyk.yellow));
}

COLORREF AlphaBlendColors(COLORREF top, COLORREF bottom, int opacity)
{
    if (opacity > 254)
        return top;
    if (opacity <= 0)
        return bottom;
    auto mix = [opacity](int t, int b) { return static_cast<BYTE>((b * (255 - opacity) + opacity * t) / 255); };
    return RGB(mix(GetRValue(top), GetRValue(bottom)), mix(GetGValue(top), GetGValue(bottom)),
               mix(GetBValue(top), GetBValue(bottom)));
}
