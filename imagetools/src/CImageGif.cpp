// The GIF reader: the first picture of a GIF87a/GIF89a file, decoded by our own
// LZW decoder into a packed bitmap of 1, 4 or 8 bits per pixel and then
// expanded through its colour table into a 24-bit picture.
#include "imagetools/CImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Largest picture accepted: sizes are 64-bit checked and capped well below
// what a 32-bit size field or an allocation could hold.
constexpr unsigned long long kMaxGifPixels = 1ULL << 28;

// The most pixels a well-formed LZW stream of this many bytes gives: codes are at
// least 3 bits wide and each is at most one pixel longer than the one before
// (and no longer than the decoder's stack). A picture larger than its data can
// fill is refused before anything is allocated for it.
unsigned long long MaxGifPixelsFrom(unsigned long long bytes)
{
    constexpr unsigned long long longest = 8192;
    const unsigned long long codes = bytes * 8 / 3;
    if (codes <= longest)
        return codes * (codes + 1) / 2;
    return longest * (longest + 1) / 2 + (codes - longest) * longest;
}

class GifDecoder
{
public:
    ~GifDecoder() { Reset(); }

    // The packed bitmap (header, colours, rows bottom-up) or empty on failure.
    std::vector<unsigned char> Decode(const char* path)
    {
        Reset();
        m_file = path ? std::fopen(path, "rb") : nullptr;
        if (!m_file)
            return {};
        unsigned long long fileSize = 0;
        if (std::fseek(m_file, 0, SEEK_END) == 0)
        {
            const long end = std::ftell(m_file);
            fileSize = end > 0 ? static_cast<unsigned long long>(end) : 0;
        }
        if (std::fseek(m_file, 0, SEEK_SET) != 0)
            return Fail();
        unsigned char screen[13];
        if (!ReadBytes(screen, 13))
            return Fail();
        if (screen[0] != 'G' || screen[1] != 'I' || screen[2] != 'F' || screen[3] < '0' || screen[3] > '9' ||
            screen[4] < '0' || screen[4] > '9' || screen[5] < 'A' || screen[5] > 'z')
            return Fail();
        const unsigned char packed = screen[10];
        if (!(packed & 0x80))
            return Fail();
        m_colourCount = 1 << ((packed & 7) + 1);
        if (!ReadBytes(&m_colours[0][0], static_cast<size_t>(m_colourCount) * 3))
            return Fail();
        std::memcpy(m_global, m_colours, sizeof m_global);
        const int globalCount = m_colourCount;

        int introducer = ReadByte();
        while (introducer == 0x21)
        {
            ReadByte(); // label
            for (;;)
            {
                const int size = ReadByte();
                if (size <= 0)
                    break;
                if (!Skip(static_cast<size_t>(size)))
                    break;
            }
            introducer = ReadByte();
        }
        if (introducer != 0x2C)
            return Fail();
        unsigned char desc[9];
        if (!ReadBytes(desc, 9))
            return Fail();
        m_width = desc[4] | (desc[5] << 8);
        m_height = desc[6] | (desc[7] << 8);
        m_interlaced = (desc[8] & 0x40) != 0;
        bool local = false;
        if (desc[8] & 0x80)
        {
            const int n = 1 << ((desc[8] & 7) + 1);
            if (ReadBytes(&m_colours[0][0], static_cast<size_t>(n) * 3))
            {
                m_colourCount = n;
                local = true;
            }
        }
        if (!local)
        {
            std::memcpy(m_colours, m_global, sizeof m_global);
            m_colourCount = globalCount;
        }
        if (m_colourCount > 16)
            m_colourCount = 256;
        else if (m_colourCount > 2 && m_colourCount < 16)
            m_colourCount = 16;
        m_depth = m_colourCount == 256 ? 8 : m_colourCount == 16 ? 4 : 1;
        const unsigned long long rowBytes = ((static_cast<unsigned long long>(m_width) * m_depth + 31) / 32) * 4;
        const unsigned long long pixels = static_cast<unsigned long long>(m_width) * m_height;
        if (m_width == 0 || m_height == 0 || pixels > kMaxGifPixels ||
            pixels > MaxGifPixelsFrom(fileSize > m_read ? fileSize - m_read : 0))
            return Fail();
        m_rowBytes = static_cast<size_t>(rowBytes);
        const size_t headerSize = 40 + static_cast<size_t>(m_colourCount) * 4;
        const size_t total = headerSize + m_rowBytes * static_cast<size_t>(m_height);
        std::vector<unsigned char> out;
        try
        {
            out.assign(total, 0);
            m_line.assign(static_cast<size_t>(m_width) * 2, 0);
            if (m_interlaced)
                m_rowMap.assign(static_cast<size_t>(m_height), 0);
        }
        catch (const std::bad_alloc&)
        {
            return Fail();
        }
        m_currentRow = -8;
        m_pass = 0;
        BITMAPINFOHEADER h{};
        h.biSize = 40;
        h.biWidth = m_width;
        h.biHeight = m_height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(m_depth);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(m_rowBytes * static_cast<size_t>(m_height));
        h.biClrUsed = h.biClrImportant = static_cast<DWORD>(m_colourCount);
        std::memcpy(out.data(), &h, sizeof h);
        for (int i = 0; i < m_colourCount; ++i)
        {
            unsigned char* q = out.data() + 40 + static_cast<size_t>(i) * 4;
            q[0] = m_colours[i][2];
            q[1] = m_colours[i][1];
            q[2] = m_colours[i][0];
            q[3] = 0;
        }
        m_bits = out.data() + headerSize;
        DecodeLzw();
        m_bits = nullptr;
        Reset();
        return out;
    }

private:
    std::vector<unsigned char> Fail()
    {
        Reset();
        return {};
    }

    void Reset()
    {
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
        m_fill = m_pos = 0;
        m_read = 0;
        m_line.clear();
        m_rowMap.clear();
        m_linesDone = 0;
        m_lineFill = 0;
        m_blockLeft = 0;
        m_blockPos = 0;
        m_bitBuffer = 0;
        m_bitCount = 0;
    }

    int ReadByte()
    {
        if (m_pos >= m_fill)
        {
            if (!m_file)
                return -1;
            m_fill = std::fread(m_buffer, 1, sizeof m_buffer, m_file);
            m_pos = 0;
            if (m_fill == 0)
                return -1;
        }
        ++m_read;
        return m_buffer[m_pos++];
    }

    bool ReadBytes(unsigned char* out, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
        {
            const int b = ReadByte();
            if (b < 0)
                return false;
            out[i] = static_cast<unsigned char>(b);
        }
        return true;
    }

    bool Skip(size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            if (ReadByte() < 0)
                return false;
        return true;
    }

    // Next code, least significant bit first; -1 at the end of the file.
    int ReadCode()
    {
        while (m_bitCount < m_codeWidth)
        {
            if (m_blockPos >= m_blockLeft)
            {
                int size;
                do
                    size = ReadByte();
                while (size == 0);
                if (size < 0)
                    return -1;
                if (!ReadBytes(m_block, static_cast<size_t>(size)))
                    return -1;
                m_blockLeft = size;
                m_blockPos = 0;
            }
            m_bitBuffer |= static_cast<unsigned long>(m_block[m_blockPos++]) << m_bitCount;
            m_bitCount += 8;
        }
        const int code = static_cast<int>(m_bitBuffer & ((1ul << m_codeWidth) - 1));
        m_bitBuffer >>= m_codeWidth;
        m_bitCount -= m_codeWidth;
        return code;
    }

    void Push(unsigned char value)
    {
        if (m_stackTop < kTableSize - 1)
            m_stack[m_stackTop++] = value;
    }

    void DecodeLzw()
    {
        const int m = ReadByte();
        if (m < 2 || m > 9)
            return;
        const int clear = 1 << m, end = clear + 1, firstFree = clear + 2;
        auto resetTable = [&] {
            m_codeWidth = m + 1;
            m_nextFree = firstFree;
            m_codeLimit = 1 << (m + 1);
        };
        resetTable();
        int previous = -1, firstChar = 0;
        for (;;)
        {
            if (m_linesDone >= m_height)
                return;
            int code = ReadCode();
            if (code < 0 || code == end)
                return;
            m_stackTop = 0;
            if (code == clear)
            {
                resetTable();
                do
                    code = ReadCode();
                while (code == clear);
                if (code < 0 || code == end)
                    return;
                if (code >= m_nextFree)
                    code = 0;
                Push(static_cast<unsigned char>(code));
                previous = code;
                firstChar = code;
            }
            else
            {
                int expand = code;
                if (code >= m_nextFree)
                {
                    if (previous < 0)
                        expand = 0;
                    else
                    {
                        Push(static_cast<unsigned char>(firstChar));
                        expand = previous;
                    }
                }
                int pushes = 0;
                while (expand >= firstFree && expand < kTableSize)
                {
                    if (pushes++ < kTableSize - 2)
                        Push(m_suffix[expand]);
                    else
                        break;
                    expand = m_prefix[expand];
                }
                if (expand >= firstFree)
                    expand = 0;
                Push(static_cast<unsigned char>(expand));
                firstChar = expand;
                if (previous >= 0 && m_nextFree < m_codeLimit && m_nextFree < 8192)
                {
                    m_prefix[m_nextFree] = static_cast<unsigned short>(previous);
                    m_suffix[m_nextFree] = static_cast<unsigned char>(firstChar);
                    ++m_nextFree;
                }
                if (m_nextFree >= m_codeLimit && m_codeWidth < 12)
                {
                    m_codeLimit *= 2;
                    ++m_codeWidth;
                }
                previous = code;
            }
            while (m_stackTop > 0)
            {
                m_line[m_lineFill++] = m_stack[--m_stackTop];
                if (m_lineFill >= m_width)
                {
                    DeliverLine();
                    m_lineFill = 0;
                    if (m_linesDone >= m_height)
                        return;
                }
            }
        }
    }

    int NextInterlacedRow()
    {
        static const int steps[4] = {8, 8, 4, 2};
        static const int starts[4] = {-8, -4, -2, -1};
        while (m_pass < 4)
        {
            m_currentRow += steps[m_pass];
            if (m_currentRow >= m_height)
            {
                if (++m_pass >= 4)
                    return -1;
                m_currentRow = starts[m_pass];
                continue;
            }
            if (m_rowMap[static_cast<size_t>(m_currentRow)])
                continue;
            m_rowMap[static_cast<size_t>(m_currentRow)] = 1;
            return m_currentRow;
        }
        return -1;
    }

    void DeliverLine()
    {
        const int n = m_linesDone++;
        const int row = m_interlaced ? NextInterlacedRow() : n;
        if (row < 0 || row >= m_height)
            return;
        unsigned char* out = m_bits + static_cast<size_t>(m_height - 1 - row) * m_rowBytes;
        if (m_depth == 8)
        {
            std::memcpy(out, m_line.data(), static_cast<size_t>(m_width));
            return;
        }
        for (int x = 0; x < m_width; ++x)
        {
            const int index = m_line[static_cast<size_t>(x)] % m_colourCount;
            if (m_depth == 4)
            {
                const size_t at = static_cast<size_t>(x) / 2;
                if (at < m_rowBytes)
                    out[at] = static_cast<unsigned char>((x & 1) ? (out[at] | index) : (out[at] | (index << 4)));
            }
            else if (index)
            {
                const size_t at = static_cast<size_t>(x) / 8;
                if (at < m_rowBytes)
                    out[at] = static_cast<unsigned char>(out[at] | (0x80 >> (x & 7)));
            }
        }
    }

    static constexpr int kTableSize = 8193;

    FILE* m_file = nullptr;
    unsigned char m_buffer[32768];
    size_t m_fill = 0;
    size_t m_pos = 0;
    // Bytes taken from the file so far.
    unsigned long long m_read = 0;
    unsigned char m_colours[256][3] = {};
    unsigned char m_global[256][3] = {};
    int m_width = 0;
    int m_height = 0;
    bool m_interlaced = false;
    int m_colourCount = 0;
    int m_depth = 8;
    size_t m_rowBytes = 0;
    int m_codeWidth = 0;
    int m_nextFree = 0;
    int m_codeLimit = 0;
    unsigned short m_prefix[kTableSize] = {};
    unsigned char m_suffix[kTableSize] = {};
    unsigned char m_stack[kTableSize] = {};
    int m_stackTop = 0;
    unsigned char m_block[256] = {};
    int m_blockLeft = 0;
    int m_blockPos = 0;
    unsigned long m_bitBuffer = 0;
    int m_bitCount = 0;
    std::vector<unsigned char> m_line;
    int m_lineFill = 0;
    int m_linesDone = 0;
    std::vector<unsigned char> m_rowMap;
    int m_currentRow = -8;
    int m_pass = 0;
    unsigned char* m_bits = nullptr;
};
}

bool CImage::OpenGIF(const char* path)
{
    ScopedLock lock(*this);
    auto decoder = std::make_unique<GifDecoder>();
    const std::vector<unsigned char> packed = decoder->Decode(path);
    decoder.reset();
    if (packed.size() < 40)
        return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed.data(), sizeof h);
    const int depth = h.biBitCount;
    if (depth != 1 && depth != 4 && depth != 8)
        return false;
    if (!SetSize(h.biWidth, h.biHeight, 24, true))
        return false;
    const int colours = static_cast<int>(h.biClrUsed);
    const unsigned char* table = packed.data() + 40;
    const unsigned char* bits = table + static_cast<size_t>(colours) * 4;
    const size_t rowBytes = ((static_cast<size_t>(h.biWidth) * depth + 31) / 32) * 4;
    const unsigned stride = m_buffer.WidthBytes();
    for (int i = 0; i < h.biHeight; ++i)
    {
        const unsigned char* in = bits + static_cast<size_t>(i) * rowBytes;
        unsigned char* out = m_buffer.Buffer() + static_cast<size_t>(i) * stride;
        for (int x = 0; x < h.biWidth; ++x, out += 3)
        {
            int index;
            if (depth == 8)
                index = in[x];
            else if (depth == 4)
                index = (x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);
            else
                index = (in[x / 8] >> (7 - (x % 8))) & 1;
            if (index < colours)
            {
                const unsigned char* c = table + static_cast<size_t>(index) * 4;
                out[0] = c[0];
                out[1] = c[1];
                out[2] = c[2];
            }
        }
    }
    m_originalDepth = static_cast<unsigned>(h.biPlanes * depth);
    m_fileType = kImageTypeGIF;
    m_bValidFull = IsValidFull();
    return true;
}
