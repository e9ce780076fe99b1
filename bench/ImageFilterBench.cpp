// The image library's running-sum blur and gradient fills on a 1920 x 1080
// picture (a video frame's size) against straightforward loops on the same
// picture: a blur that sums the whole window for every pixel, and a fill that
// works out the gradient value and colour of every pixel on its own.
#include "imagetools/CImage.h"
#include "imagetools/Gradients.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace
{
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRadius = 8;

void FillNoise(CImage& image)
{
    unsigned seed = 1;
    unsigned char* bits = image.Buffer();
    for (unsigned i = 0; i < image.BufferSize(); ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        bits[i] = static_cast<unsigned char>(seed >> 24);
    }
}

// Every output byte sums its whole window again, rows then columns.
void ReferenceBlur(CImage& image, int r)
{
    const int w = image.Width(), h = image.Height(), bytes = image.BytesPerPixel();
    const unsigned stride = image.WidthBytes();
    std::vector<unsigned char> copy(image.Buffer(), image.Buffer() + image.BufferSize());
    unsigned char* out = image.Buffer();
    const float inverse = 1.0f / static_cast<float>(2 * r + 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int b = 0; b < bytes; ++b)
            {
                int sum = 0;
                for (int i = std::max(0, x - r); i <= std::min(w - 1, x + r); ++i)
                    sum += copy[y * stride + i * bytes + b];
                out[y * stride + x * bytes + b] = static_cast<unsigned char>(static_cast<float>(sum) * inverse);
            }
    copy.assign(image.Buffer(), image.Buffer() + image.BufferSize());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int b = 0; b < bytes; ++b)
            {
                int sum = 0;
                for (int i = std::max(0, y - r); i <= std::min(h - 1, y + r); ++i)
                    sum += copy[i * stride + x * bytes + b];
                out[y * stride + x * bytes + b] = static_cast<unsigned char>(static_cast<float>(sum) * inverse);
            }
}

// The colour of every pixel from its own gradient value.
void ReferenceGradient(CImage& image, TGradientTypes type, COLORREF start, COLORREF end)
{
    TGradientPropertiesInternal props;
    props.width = image.Width();
    props.height = image.Height();
    props.options.type = type;
    const int bytes = image.BytesPerPixel();
    for (int y = 0; y < image.Height(); ++y)
    {
        unsigned char* p = image.Buffer() + static_cast<size_t>(y) * image.WidthBytes();
        for (int x = 0; x < image.Width(); ++x, p += bytes)
        {
            const int u = GetGradientValue(props, x, y, nullptr);
            p[0] = static_cast<unsigned char>(GetBValue(end) * (1000 - u) / 1000 + GetBValue(start) * u / 1000);
            p[1] = static_cast<unsigned char>(GetGValue(end) * (1000 - u) / 1000 + GetGValue(start) * u / 1000);
            p[2] = static_cast<unsigned char>(GetRValue(end) * (1000 - u) / 1000 + GetRValue(start) * u / 1000);
        }
    }
}

CImage& Frame()
{
    static CImage frame(kWidth, kHeight, 32);
    static bool filled = false;
    if (!filled)
    {
        FillNoise(frame);
        filled = true;
    }
    return frame;
}

void BlurOurs(benchmark::State& state)
{
    CImage& frame = Frame();
    for (auto _ : state)
    {
        frame.DoHorizontalBlur(kRadius, false);
        frame.DoVerticalBlur(kRadius, false);
        benchmark::DoNotOptimize(frame.Buffer()[0]);
    }
}

void BlurBaseline(benchmark::State& state)
{
    CImage& frame = Frame();
    for (auto _ : state)
    {
        ReferenceBlur(frame, kRadius);
        benchmark::DoNotOptimize(frame.Buffer()[0]);
    }
}

template <TGradientTypes Type>
void GradientOurs(benchmark::State& state)
{
    CImage& frame = Frame();
    TColorGradientProperties g;
    g.options.type = Type;
    g.startColour = RGB(250, 120, 10);
    g.endColour = RGB(10, 40, 200);
    for (auto _ : state)
    {
        frame.MakeColorGradient(g);
        benchmark::DoNotOptimize(frame.Buffer()[0]);
    }
}

template <TGradientTypes Type>
void GradientBaseline(benchmark::State& state)
{
    CImage& frame = Frame();
    for (auto _ : state)
    {
        ReferenceGradient(frame, Type, RGB(250, 120, 10), RGB(10, 40, 200));
        benchmark::DoNotOptimize(frame.Buffer()[0]);
    }
}
}

BENCHMARK(BlurOurs)->Name("blur radius 8, 1920x1080x32/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BlurBaseline)->Name("blur radius 8, 1920x1080x32/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(GradientOurs<kGradientLeftToRight>)
    ->Name("linear gradient fill, 1920x1080x32/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GradientBaseline<kGradientLeftToRight>)
    ->Name("linear gradient fill, 1920x1080x32/baseline")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GradientOurs<kGradientCircularCentre>)
    ->Name("circular gradient fill, 1920x1080x32/ours")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GradientBaseline<kGradientCircularCentre>)
    ->Name("circular gradient fill, 1920x1080x32/baseline")
    ->Unit(benchmark::kMillisecond);
