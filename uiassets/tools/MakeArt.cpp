// Draws the bitmaps and cursors of the GUI resource library and writes them
// as .bmp and .cur files for the resource compiler: 16 x 16 device-independent
// bitmaps of 8 bits (256-entry palette) or 4 bits (16 colours), bottom-up and
// uncompressed, and two 32 x 32 cursors (monochrome and 16 colours).
// Usage: MakeArt <output folder>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
struct Rgb
{
    std::uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The transparent background: the skinned buttons take the first pixel's colour as transparent.
constexpr Rgb kKey{255, 0, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGreen{0, 160, 0};
constexpr Rgb kDarkGreen{0, 96, 0};
constexpr Rgb kRed{220, 30, 30};
constexpr Rgb kDarkRed{128, 0, 0};
constexpr Rgb kBlue{30, 90, 210};
constexpr Rgb kDarkBlue{0, 0, 128};
constexpr Rgb kYellow{255, 210, 0};
constexpr Rgb kOrange{255, 140, 0};
constexpr Rgb kGrey{160, 160, 160};
constexpr Rgb kDarkGrey{90, 90, 90};
constexpr Rgb kCyan{0, 170, 200};
constexpr Rgb kPurple{140, 60, 170};

// The 16 colours of 4-bit pictures (the classic VGA set, magenta as background).
const std::array<Rgb, 16> kVga{{{0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128},
                                 {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},
                                 {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}}};

// 5 x 7 glyphs for the letters the pictures use.
const char* Glyph(char c)
{
    switch (c)
    {
    case 'B': return "XXXX.X...XX...XXXXX.X...XX...XXXXX.";
    case 'I': return ".XXX...X....X....X....X....X...XXX.";
    case 'U': return "X...XX...XX...XX...XX...XX...X.XXX.";
    case 'T': return "XXXXX..X....X....X....X....X....X..";
    case '?': return ".XXX.X...X....X...X...X.........X..";
    case 'A': return ".XXX.X...XX...XXXXXXX...XX...XX...X";
    case 'i': return "..X.........XX....X....X....X...XXX";
    default: return "...................................";
    }
}

struct Picture
{
    int size;
    std::vector<Rgb> pixels;
    explicit Picture(int s) : size(s), pixels(static_cast<size_t>(s * s), kKey) {}
    void Set(int x, int y, Rgb c)
    {
        if (x >= 0 && y >= 0 && x < size && y < size)
            pixels[static_cast<size_t>(y * size + x)] = c;
    }
    Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y * size + x)]; }
    void Box(int x0, int y0, int x1, int y1, Rgb c) // inclusive
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Set(x, y, c);
    }
    void Frame(int x0, int y0, int x1, int y1, Rgb c)
    {
        Line(x0, y0, x1, y0, c);
        Line(x1, y0, x1, y1, c);
        Line(x1, y1, x0, y1, c);
        Line(x0, y1, x0, y0, c);
    }
    void Line(int x0, int y0, int x1, int y1, Rgb c, int thick = 1)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;)
        {
            for (int t = 0; t < thick; ++t)
                Set(x0 + (dx >= -dy ? 0 : t), y0 + (dx >= -dy ? t : 0), c);
            if (x0 == x1 && y0 == y1)
                break;
            const int e2 = 2 * err;
            if (e2 >= dy)
            {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx)
            {
                err += dx;
                y0 += sy;
            }
        }
    }
    void Disc(double cx, double cy, double r, Rgb c)
    {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r)
                    Set(x, y, c);
    }
    void Ring(double cx, double cy, double r, Rgb c, double width = 1.0)
    {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                const double d2 = (x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy);
                if (d2 <= r * r && d2 >= (r - width) * (r - width))
                    Set(x, y, c);
            }
    }
    void Text(char ch, int x, int y, Rgb c, bool bold = false)
    {
        const char* g = Glyph(ch);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g[row * 5 + col] == 'X')
                {
                    Set(x + col, y + row, c);
                    if (bold)
                        Set(x + col + 1, y + row, c);
                }
    }
    void Arrow(int x0, int y0, int x1, int y1, Rgb c)
    {
        Line(x0, y0, x1, y1, c, 2);
        const int dx = x1 > x0 ? -1 : x1 < x0 ? 1 : 0;
        const int dy = y1 > y0 ? -1 : y1 < y0 ? 1 : 0;
        for (int k = 1; k <= 3; ++k)
        {
            Set(x1 + dx * k + (dy != 0 ? k : 0), y1 + dy * k + (dx != 0 ? k : 0), c);
            Set(x1 + dx * k - (dy != 0 ? k : 0), y1 + dy * k - (dx != 0 ? k : 0), c);
        }
    }
};

using Draw = void (*)(Picture&);

struct Bitmap
{
    int id;
    int bits;
    Draw draw;
};

void Check(Picture& p)
{
    p.Line(2, 8, 6, 12, kDarkGreen, 2);
    p.Line(6, 12, 13, 3, kDarkGreen, 2);
    p.Line(3, 8, 6, 11, kGreen);
    p.Line(6, 11, 12, 3, kGreen);
}
void Cross(Picture& p)
{
    p.Line(3, 3, 12, 12, kRed, 2);
    p.Line(12, 3, 3, 12, kRed, 2);
}
void Help(Picture& p)
{
    p.Disc(8, 8, 7.5, kBlue);
    p.Ring(8, 8, 7.5, kDarkBlue);
    p.Text('?', 6, 4, kWhite);
}
void CancelAlt(Picture& p)
{
    p.Disc(8, 8, 7.5, kRed);
    p.Ring(8, 8, 7.5, kDarkRed);
    p.Line(5, 5, 10, 10, kWhite, 2);
    p.Line(10, 5, 5, 10, kWhite, 2);
}
void Apply(Picture& p)
{
    p.Box(2, 2, 11, 13, kWhite);
    p.Frame(2, 2, 11, 13, kDarkGrey);
    for (int y = 4; y <= 10; y += 2)
        p.Line(4, y, 9, y, kGrey);
    p.Line(7, 11, 9, 13, kDarkGreen, 2);
    p.Line(9, 13, 14, 6, kDarkGreen, 2);
}
void Save(Picture& p)
{
    p.Box(2, 2, 13, 13, kBlue);
    p.Frame(2, 2, 13, 13, kDarkBlue);
    p.Box(4, 3, 11, 7, kWhite);
    p.Box(5, 10, 10, 13, kGrey);
    p.Box(8, 11, 9, 12, kDarkBlue);
}
void ColorExtra(Picture& p)
{
    p.Box(1, 1, 6, 6, kRed);
    p.Box(9, 1, 14, 6, kGreen);
    p.Box(1, 9, 6, 14, kBlue);
    p.Box(9, 9, 14, 14, kYellow);
    p.Frame(0, 0, 15, 15, kDarkGrey);
}
void LetterPicture(Picture& p, char c, Rgb col, bool bold)
{
    p.Text(c, 5, 3, col, bold);
}
void Bold(Picture& p) { LetterPicture(p, 'B', kBlack, true); }
void Italic(Picture& p)
{
    const char* g = Glyph('I');
    for (int row = 0; row < 7; ++row)
        for (int col = 0; col < 5; ++col)
            if (g[row * 5 + col] == 'X')
                p.Set(5 + col + (6 - row) / 2, 4 + row, kBlack);
}
void Underline(Picture& p)
{
    LetterPicture(p, 'U', kBlack, false);
    p.Line(3, 12, 12, 12, kBlack);
}
void TextTool(Picture& p)
{
    p.Text('T', 3, 3, kDarkBlue, true);
    p.Line(2, 12, 13, 12, kGrey);
}
void RectTool(Picture& p)
{
    p.Box(2, 4, 13, 11, kCyan);
    p.Frame(2, 4, 13, 11, kDarkBlue);
}
void EllipseTool(Picture& p)
{
    p.Disc(8, 8, 6, kOrange);
    p.Ring(8, 8, 6, kDarkRed);
}
void LineTool(Picture& p)
{
    p.Line(2, 13, 13, 2, kBlack, 2);
}
void ImageTool(Picture& p)
{
    p.Box(1, 2, 14, 13, kCyan);
    p.Frame(1, 2, 14, 13, kDarkGrey);
    p.Disc(11, 5.5, 1.6, kYellow);
    for (int x = 2; x <= 13; ++x)
    {
        const int h = x < 7 ? 12 - (x - 2) : 12 - (11 - x);
        for (int y = std::max(h, 6); y <= 12; ++y)
            p.Set(x, y, kDarkGreen);
    }
}
void CurveLabel(Picture& p)
{
    p.Line(1, 13, 14, 13, kDarkGrey);
    for (int x = 1; x <= 14; ++x)
    {
        const double t = (x - 7.5) / 7.0;
        p.Set(x, static_cast<int>(12 - 8 * (1 - t * t)), kBlue);
    }
}
void CurveFree(Picture& p)
{
    for (int x = 1; x <= 14; ++x)
    {
        const double t = (x - 7.5) / 7.0;
        p.Set(x, static_cast<int>(13 - 10 * (1 - t * t)), kBlue);
    }
    p.Disc(2, 12, 1.5, kRed);
    p.Disc(13, 12, 1.5, kRed);
}
void Clockwise(Picture& p)
{
    p.Ring(8, 8, 6, kDarkBlue, 1.5);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 7; ++x)
            p.Set(x, y, kKey);
    p.Box(1, 1, 6, 1, kDarkBlue);
    p.Line(7, 1, 5, 0, kDarkBlue);
    p.Line(7, 1, 5, 3, kDarkBlue);
}
void AntiClockwise(Picture& p)
{
    p.Ring(8, 8, 6, kDarkBlue, 1.5);
    for (int y = 0; y < 8; ++y)
        for (int x = 9; x < 16; ++x)
            p.Set(x, y, kKey);
    p.Box(9, 1, 14, 1, kDarkBlue);
    p.Line(8, 1, 10, 0, kDarkBlue);
    p.Line(8, 1, 10, 3, kDarkBlue);
}
void AlignLines(Picture& p, int mode)
{
    const int widths[5] = {12, 8, 12, 6, 10};
    for (int i = 0; i < 5; ++i)
    {
        const int w = mode == 3 ? 12 : widths[i];
        const int x0 = mode == 0 || mode == 3 ? 2 : mode == 1 ? 8 - w / 2 : 14 - w;
        p.Line(x0, 3 + 2 * i, x0 + w - 1, 3 + 2 * i, kBlack);
    }
}
void AlignLeft(Picture& p) { AlignLines(p, 0); }
void AlignCentre(Picture& p) { AlignLines(p, 1); }
void AlignRight(Picture& p) { AlignLines(p, 2); }
void Justify(Picture& p) { AlignLines(p, 3); }
void ArrowUp(Picture& p) { p.Arrow(8, 13, 8, 2, kDarkBlue); }
void ArrowDown(Picture& p) { p.Arrow(8, 2, 8, 13, kDarkBlue); }
void ArrowLeft(Picture& p) { p.Arrow(13, 8, 2, 8, kDarkBlue); }
void ArrowRight(Picture& p) { p.Arrow(2, 8, 13, 8, kDarkBlue); }
void ToFront(Picture& p)
{
    p.Box(1, 1, 8, 8, kGrey);
    p.Frame(1, 1, 8, 8, kDarkGrey);
    p.Box(6, 6, 14, 14, kYellow);
    p.Frame(6, 6, 14, 14, kDarkGrey);
}
void ToBack(Picture& p)
{
    p.Box(6, 6, 14, 14, kGrey);
    p.Frame(6, 6, 14, 14, kDarkGrey);
    p.Box(1, 1, 8, 8, kYellow);
    p.Frame(1, 1, 8, 8, kDarkGrey);
}
void Rotate(Picture& p)
{
    p.Ring(8, 8, 6, kPurple, 1.5);
    for (int y = 9; y < 16; ++y)
        for (int x = 0; x < 8; ++x)
            p.Set(x, y, kKey);
    p.Line(1, 8, 3, 11, kPurple);
    p.Line(3, 8, 3, 11, kPurple);
}
void ZoomIn(Picture& p)
{
    p.Ring(6, 6, 5, kDarkGrey, 1.5);
    p.Line(10, 10, 14, 14, kDarkGrey, 2);
    p.Line(4, 6, 8, 6, kBlack);
    p.Line(6, 4, 6, 8, kBlack);
}
void ZoomOut(Picture& p)
{
    p.Ring(6, 6, 5, kDarkGrey, 1.5);
    p.Line(10, 10, 14, 14, kDarkGrey, 2);
    p.Line(4, 6, 8, 6, kBlack);
}
void Grid(Picture& p)
{
    for (int i = 1; i <= 14; i += 4)
    {
        p.Line(i, 1, i, 13, kGrey);
        p.Line(1, i, 13, i, kGrey);
    }
}
void Lock(Picture& p)
{
    p.Ring(8, 6, 4, kDarkGrey, 1.5);
    p.Box(3, 7, 12, 14, kYellow);
    p.Frame(3, 7, 12, 14, kDarkGrey);
    p.Box(7, 9, 8, 12, kDarkGrey);
}
void Unlock(Picture& p)
{
    p.Ring(11, 5, 3.5, kDarkGrey, 1.5);
    p.Box(2, 7, 10, 14, kYellow);
    p.Frame(2, 7, 10, 14, kDarkGrey);
}
void Dropper(Picture& p)
{
    p.Line(3, 12, 10, 5, kDarkGrey, 2);
    p.Disc(12, 4, 2.5, kBlack);
    p.Set(2, 13, kRed);
    p.Set(3, 13, kRed);
}
void Dot(Picture& p) { p.Disc(8, 8, 4, kDarkBlue); }
void Square(Picture& p) { p.Box(4, 4, 11, 11, kDarkBlue); }
void Triangle(Picture& p)
{
    for (int y = 3; y <= 12; ++y)
        p.Line(8 - (y - 3) / 2, y, 8 + (y - 3) / 2, y, kDarkGreen);
}
void Star(Picture& p)
{
    p.Line(8, 1, 8, 14, kOrange, 2);
    p.Line(1, 8, 14, 8, kOrange, 2);
    p.Line(3, 3, 12, 12, kOrange);
    p.Line(12, 3, 3, 12, kOrange);
}
void Plus(Picture& p)
{
    p.Box(7, 3, 8, 12, kDarkGreen);
    p.Box(3, 7, 12, 8, kDarkGreen);
}
void Minus(Picture& p) { p.Box(3, 7, 12, 8, kDarkRed); }
void Letter(Picture& p) { LetterPicture(p, 'A', kBlack, false); }
void Info(Picture& p)
{
    p.Disc(8, 8, 7, kBlue);
    p.Text('i', 6, 4, kWhite);
}

const Bitmap kBitmaps[] = {
    // 8 bits a pixel
    {15108, 8, Bold}, {15109, 8, Italic}, {15110, 8, AlignLeft}, {15111, 8, RectTool}, {15112, 8, EllipseTool},
    {15113, 8, LineTool}, {15114, 8, ImageTool}, {15117, 8, Underline}, {15130, 8, TextTool}, {15138, 8, AlignCentre},
    {15139, 8, AlignRight}, {15140, 8, Justify}, {15141, 8, ArrowUp}, {15142, 8, ArrowDown}, {15143, 8, ToFront},
    {15145, 8, CurveLabel}, {15146, 8, CurveFree}, {15147, 8, Clockwise}, {15148, 8, AntiClockwise},
    {15149, 8, ToBack}, {15152, 8, Check}, {15153, 8, Cross}, {15154, 8, Help}, {15155, 8, CancelAlt},
    {15156, 8, Rotate}, {15157, 8, Apply}, {15174, 8, ColorExtra}, {15177, 8, Save}, {15179, 8, ZoomIn},
    {15180, 8, ZoomOut}, {15181, 8, Grid}, {15182, 8, Lock}, {15183, 8, Unlock}, {15185, 8, Dropper},
    // 4 bits a pixel
    {15162, 4, ArrowLeft}, {15163, 4, ArrowRight}, {15164, 4, ArrowUp}, {15165, 4, ArrowDown}, {15166, 4, Dot},
    {15167, 4, Square}, {15168, 4, Triangle}, {15169, 4, Star}, {15170, 4, Plus}, {15171, 4, Minus},
    {15172, 4, Letter}, {15178, 4, Info},
};

void Put16(std::vector<std::uint8_t>& out, unsigned v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void InfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bits, unsigned imageSize)
{
    Put32(out, 40);
    Put32(out, static_cast<unsigned>(width));
    Put32(out, static_cast<unsigned>(height));
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(bits));
    Put32(out, 0); // BI_RGB
    Put32(out, imageSize);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0); // all palette entries
    Put32(out, 0);
}

int Nearest(const Rgb& c, const std::vector<Rgb>& palette)
{
    int best = 0;
    long bestD = 1L << 30;
    for (size_t i = 0; i < palette.size(); ++i)
    {
        const long dr = c.r - palette[i].r, dg = c.g - palette[i].g, db = c.b - palette[i].b;
        const long d = dr * dr + dg * dg + db * db;
        if (d < bestD)
        {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

bool WriteBitmap(const std::string& folder, const Bitmap& b)
{
    Picture p(16);
    b.draw(p);
    std::vector<Rgb> palette;
    if (b.bits == 4)
        palette.assign(kVga.begin(), kVga.end());
    else
    {
        palette.push_back(kKey);
        for (const auto& c : p.pixels)
        {
            bool known = false;
            for (const auto& q : palette)
                known |= q == c;
            if (!known)
                palette.push_back(c);
        }
        palette.resize(256, Rgb{0, 0, 0});
    }
    const int stride = ((16 * b.bits + 31) / 32) * 4;
    const unsigned imageSize = static_cast<unsigned>(stride * 16);
    const unsigned paletteBytes = static_cast<unsigned>(palette.size() * 4);
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, 14 + 40 + paletteBytes + imageSize);
    Put32(out, 0);
    Put32(out, 14 + 40 + paletteBytes);
    InfoHeader(out, 16, 16, b.bits, imageSize);
    for (const auto& c : palette)
    {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = 15; y >= 0; --y) // bottom-up
    {
        std::vector<std::uint8_t> row(static_cast<size_t>(stride), 0);
        for (int x = 0; x < 16; ++x)
        {
            const int i = Nearest(p.At(x, y), palette);
            if (b.bits == 8)
                row[static_cast<size_t>(x)] = static_cast<std::uint8_t>(i);
            else
                row[static_cast<size_t>(x / 2)] |= static_cast<std::uint8_t>((x & 1) ? i : (i << 4));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return WriteFile(folder + "/bitmap" + std::to_string(b.id) + ".bmp", out);
}

// A cursor file: one 32 x 32 image with its hot spot. Cells: '.' transparent,
// 'k' black, 'w' white; 16-colour cursors may also use 'r' (red).
bool WriteCursor(const std::string& path, const std::vector<std::string>& art, int bits, int hotX, int hotY)
{
    const int size = 32;
    std::vector<Rgb> palette;
    if (bits == 1)
        palette = {kBlack, kWhite};
    else
        palette.assign(kVga.begin(), kVga.end());
    const int xorStride = ((size * bits + 31) / 32) * 4;
    const int andStride = ((size + 31) / 32) * 4;
    std::vector<std::uint8_t> image;
    const unsigned xorBytes = static_cast<unsigned>(xorStride * size);
    const unsigned andBytes = static_cast<unsigned>(andStride * size);
    InfoHeader(image, size, size * 2, bits, xorBytes + andBytes);
    for (const auto& c : palette)
    {
        image.push_back(c.b);
        image.push_back(c.g);
        image.push_back(c.r);
        image.push_back(0);
    }
    std::vector<std::uint8_t> xorPart, andPart;
    for (int y = size - 1; y >= 0; --y)
    {
        std::vector<std::uint8_t> xrow(static_cast<size_t>(xorStride), 0), arow(static_cast<size_t>(andStride), 0);
        for (int x = 0; x < size; ++x)
        {
            const char cell = art[static_cast<size_t>(y)][static_cast<size_t>(x)];
            const bool transparent = cell == '.';
            const Rgb colour = cell == 'w' ? kWhite : cell == 'r' ? kRed : kBlack;
            if (transparent)
                arow[static_cast<size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            const int index = transparent ? 0 : Nearest(colour, palette);
            if (bits == 1)
            {
                if (index)
                    xrow[static_cast<size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
            else
                xrow[static_cast<size_t>(x / 2)] |= static_cast<std::uint8_t>((x & 1) ? index : (index << 4));
        }
        xorPart.insert(xorPart.end(), xrow.begin(), xrow.end());
        andPart.insert(andPart.end(), arow.begin(), arow.end());
    }
    image.insert(image.end(), xorPart.begin(), xorPart.end());
    image.insert(image.end(), andPart.begin(), andPart.end());
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 2); // cursor
    Put16(out, 1);
    out.push_back(static_cast<std::uint8_t>(size));
    out.push_back(static_cast<std::uint8_t>(size));
    out.push_back(static_cast<std::uint8_t>(bits == 1 ? 2 : 16));
    out.push_back(0);
    Put16(out, static_cast<unsigned>(hotX));
    Put16(out, static_cast<unsigned>(hotY));
    Put32(out, static_cast<unsigned>(image.size()));
    Put32(out, 6 + 16);
    out.insert(out.end(), image.begin(), image.end());
    return WriteFile(path, out);
}

std::vector<std::string> PlaceCursorArt()
{
    // An arrow (tip at 0, 1) with a small frame: "an object goes here".
    std::vector<std::string> a(32, std::string(32, '.'));
    for (int y = 1; y <= 17; ++y)
    {
        const int w = y <= 12 ? y : 12 - (y - 12);
        for (int x = 0; x < std::max(1, w); ++x)
            a[static_cast<size_t>(y)][static_cast<size_t>(x)] = (x == 0 || x == w - 1 || y == 17) ? 'k' : 'w';
    }
    for (int y = 20; y <= 30; ++y)
        for (int x = 14; x <= 28; ++x)
        {
            const bool edge = y == 20 || y == 30 || x == 14 || x == 28;
            a[static_cast<size_t>(y)][static_cast<size_t>(x)] = edge ? 'k' : (((x + y) & 1) ? 'w' : '.');
        }
    return a;
}

std::vector<std::string> FrameCursorArt()
{
    // A four-way cross centred on (7, 7).
    std::vector<std::string> a(32, std::string(32, '.'));
    auto set = [&](int x, int y, char c) {
        if (x >= 0 && y >= 0 && x < 32 && y < 32)
            a[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
    };
    for (int i = 0; i <= 14; ++i)
    {
        set(i, 6, 'w');
        set(i, 8, 'w');
        set(6, i, 'w');
        set(8, i, 'w');
    }
    for (int i = 0; i <= 14; ++i)
    {
        set(i, 7, 'k');
        set(7, i, 'k');
    }
    for (int k = 1; k <= 3; ++k)
    {
        set(k, 7 - k, 'r');
        set(k, 7 + k, 'r');
        set(14 - k, 7 - k, 'r');
        set(14 - k, 7 + k, 'r');
        set(7 - k, k, 'r');
        set(7 + k, k, 'r');
        set(7 - k, 14 - k, 'r');
        set(7 + k, 14 - k, 'r');
    }
    return a;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: MakeArt <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    for (const auto& b : kBitmaps)
        if (!WriteBitmap(folder, b))
        {
            std::fprintf(stderr, "MakeArt: cannot write bitmap %d\n", b.id);
            return 1;
        }
    if (!WriteCursor(folder + "/place.cur", PlaceCursorArt(), 1, 0, 1)
        || !WriteCursor(folder + "/frame.cur", FrameCursorArt(), 4, 7, 7))
    {
        std::fprintf(stderr, "MakeArt: cannot write cursors\n");
        return 1;
    }
    return 0;
}
