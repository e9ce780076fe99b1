#include "tonehub/sounds/CConv2Ogg.h"

#include "WriterFileHelpers.h"

#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/TMusicInfo.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

struct CConv2Ogg::Encoder
{
    ogg_stream_state stream{};
    ogg_page page{};
    ogg_packet packet{};
    vorbis_info info{};
    vorbis_comment comments{};
    vorbis_dsp_state dsp{};
    vorbis_block block{};
    bool infoReady = false;
    bool commentsReady = false;
    bool running = false;
    LONG written = 0;

    ~Encoder() { clear(); }
    void clear()
    {
        if (running)
        {
            ogg_stream_clear(&stream);
            vorbis_block_clear(&block);
            vorbis_dsp_clear(&dsp);
            running = false;
        }
        if (commentsReady)
            vorbis_comment_clear(&comments);
        if (infoReady)
            vorbis_info_clear(&info);
        commentsReady = infoReady = false;
    }
};

struct vcedit_state
{
    ogg_sync_state* oy = nullptr;
    ogg_stream_state* os = nullptr;
    vorbis_comment* vc = nullptr;
    FILE* in = nullptr;
    long serial = 0;
    std::vector<unsigned char> mainbuf;
    std::vector<unsigned char> bookbuf;
    std::string lasterror;
};

namespace
{
constexpr int kOggPresetRates[] = {64, 96, 128, 160, 192, 256, 350};
constexpr int kChunk = 4096;

bool writePage(FILE* out, const ogg_page& page)
{
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out) == static_cast<size_t>(page.body_len);
}

// Reads the next page of the input into page; false at the end of the input.
bool nextPage(vcedit_state* s, ogg_page* page, bool* damaged)
{
    for (;;)
    {
        const int r = ogg_sync_pageout(s->oy, page);
        if (r > 0)
            return true;
        if (r < 0)
        {
            if (damaged != nullptr)
                *damaged = true;
            continue;
        }
        char* buffer = ogg_sync_buffer(s->oy, kChunk);
        const size_t got = std::fread(buffer, 1, kChunk, s->in);
        ogg_sync_wrote(s->oy, static_cast<long>(got));
        if (got == 0)
            return false;
    }
}
} // namespace

CConv2Ogg::CConv2Ogg()
{
    m_conversionType = kConvOgg;
    m_formatTag = kFormatTagOgg;
    m_defaultExt = "ogg";
    m_tagType = kTagNone;
}

CConv2Ogg::~CConv2Ogg() = default;

void CConv2Ogg::WriteAdditionalComment(const char* field, const char* text)
{
    if (m_enc && m_enc->commentsReady && field != nullptr && text != nullptr)
        vorbis_comment_add_tag(&m_enc->comments, field, text);
}

void CConv2Ogg::AddComments(TMusicInfo* info, vorbis_comment* vc)
{
    if (info == nullptr || vc == nullptr)
        return;
    auto add = [vc](const char* field, const char* text) {
        if (text != nullptr && text[0] != '\0')
            vorbis_comment_add_tag(vc, field, text);
    };
    add("TITLE", info->title);
    add("ARTIST", info->artist);
    add("ALBUM", info->album);
    if (info->genreIndex >= 0 && info->genreIndex < 255)
        writerfiles::GenreIndexText(info->genreIndex, info->genreText, sizeof(info->genreText));
    add("GENRE", info->genreText);
    add("DESCRIPTION", info->comment);
    add("ENCODER", info->encoder);
    add("COPYRIGHT", info->copyright);
    char number[32];
    if (info->year > 0)
    {
        std::snprintf(number, sizeof(number), "%d", info->year);
        add("DATE", number);
    }
    if (info->track > 0)
    {
        std::snprintf(number, sizeof(number), "%d", info->track);
        add("TRACKNUMBER", number);
    }
}

bool CConv2Ogg::WritePages(bool flush)
{
    Encoder& e = *m_enc;
    for (;;)
    {
        const int r = flush ? ogg_stream_flush(&e.stream, &e.page) : ogg_stream_pageout(&e.stream, &e.page);
        if (r == 0)
            return true;
        if (Write(e.page.header, static_cast<int>(e.page.header_len)) != e.page.header_len ||
            Write(e.page.body, static_cast<int>(e.page.body_len)) != e.page.body_len)
            return false;
        e.written += static_cast<LONG>(e.page.header_len + e.page.body_len);
        if (!flush && ogg_page_eos(&e.page) != 0)
            return true;
    }
}

int CConv2Ogg::Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX*, TMusicInfo* musicInfo)
{
    if (target == nullptr)
        return 0;
    if (CFileObj::Create(path) == 0)
        return 0;
    m_enc = std::make_unique<Encoder>();
    Encoder& e = *m_enc;
    vorbis_info_init(&e.info);
    e.infoReady = true;
    m_channels = target->wfx.nChannels;
    // Every mode encodes at the record's own rate.
    const long rate = static_cast<long>(target->wfx.nSamplesPerSec);
    long bitRate = static_cast<long>(target->bitRate) * 1000;
    if (m_channels == 1)
        bitRate = std::min(bitRate, 192000L);
    int result = 0;
    if (target->averageBitRate != 0)
        result = vorbis_encode_init(&e.info, m_channels, rate, -1, bitRate, -1);
    else if (target->variableBitRate != 0)
        result = vorbis_encode_init_vbr(&e.info, m_channels, rate, (target->vbrQuality - 10) * 0.01f);
    else
        result = vorbis_encode_init(&e.info, m_channels, rate, bitRate, bitRate, bitRate);
    // The data comes in the record's layout: anything but 16-bit PCM goes
    // through the 16-bit conversion, in every mode.
    m_sourceBits = target->wfx.wBitsPerSample;
    m_sourceFloat = target->wfx.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ||
                    (target->extendedFormatTag == WAVE_FORMAT_IEEE_FLOAT);
    if (result != 0 || (m_channels != 1 && m_channels != 2))
    {
        m_enc.reset();
        CFileObj::Close();
        return 0;
    }
    vorbis_comment_init(&e.comments);
    e.commentsReady = true;
    if (musicInfo != nullptr && target->tagType == kTagVorbisComments)
        AddComments(musicInfo, &e.comments);
    if (m_callback != nullptr)
        m_callback->WriteComments(this);
    vorbis_comment_add_tag(&e.comments, "ENCODER", "Orvendale Sound Engine");

    vorbis_analysis_init(&e.dsp, &e.info);
    vorbis_block_init(&e.dsp, &e.block);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    ogg_stream_init(&e.stream, std::rand());
    e.running = true;

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&e.dsp, &e.comments, &header, &comments, &codebooks);
    ogg_stream_packetin(&e.stream, &header);
    ogg_stream_packetin(&e.stream, &comments);
    ogg_stream_packetin(&e.stream, &codebooks);
    return WritePages(true) ? 1 : 0;
}

LONG CConv2Ogg::WriteStreamData(void* data, DWORD bytes, DWORD* consumed)
{
    if (!m_enc || !m_enc->running || (data == nullptr && bytes != 0))
        return -1;
    Encoder& e = *m_enc;
    const DWORD given = bytes;
    const unsigned char* in = static_cast<const unsigned char*>(data);
    if (bytes != 0 && (m_sourceBits != 16 || m_sourceFloat))
    {
        const int width = m_sourceBits / 8;
        if (width <= 0)
            return -1;
        const size_t samples = bytes / static_cast<DWORD>(width);
        m_converted.resize(samples);
        for (size_t i = 0; i < samples; ++i)
        {
            const unsigned char* p = in + i * width;
            int v = 0;
            if (m_sourceFloat && width == 4)
            {
                float f;
                std::memcpy(&f, p, 4);
                v = static_cast<int>(std::clamp(f, -1.0f, 1.0f) * 32767.0f);
            }
            else if (width == 1)
                v = (static_cast<int>(p[0]) - 128) << 8;
            else
                v = static_cast<int>(static_cast<std::uint32_t>(p[width - 2]) << 16 |
                                     static_cast<std::uint32_t>(p[width - 1]) << 24) >>
                    16;
            m_converted[i] = static_cast<short>(v);
        }
        in = reinterpret_cast<const unsigned char*>(m_converted.data());
        bytes = static_cast<DWORD>(samples * 2);
    }
    const int frames = static_cast<int>(bytes / static_cast<DWORD>(m_channels * 2));
    const LONG before = e.written;
    if (bytes != 0)
    {
        float** buffer = vorbis_analysis_buffer(&e.dsp, frames);
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < m_channels; ++c)
            {
                const unsigned char* p = in + (static_cast<size_t>(i) * m_channels + c) * 2;
                buffer[c][i] = static_cast<short>(p[0] | (p[1] << 8)) / 32768.0f;
            }
    }
    vorbis_analysis_wrote(&e.dsp, bytes != 0 ? frames : 0);
    bool ended = false;
    bool ok = true;
    while (ok && vorbis_analysis_blockout(&e.dsp, &e.block) == 1)
    {
        vorbis_analysis(&e.block, nullptr);
        vorbis_bitrate_addblock(&e.block);
        while (ok && vorbis_bitrate_flushpacket(&e.dsp, &e.packet) == 1)
        {
            ogg_stream_packetin(&e.stream, &e.packet);
            if (!ended)
            {
                ok = WritePages(false);
                ended = e.page.header != nullptr && ogg_page_eos(&e.page) != 0;
            }
        }
    }
    if (consumed != nullptr)
        *consumed = given;
    return ok ? e.written - before : -1;
}

LONG CConv2Ogg::EndWriteStream()
{
    if (!m_enc || !m_enc->running)
        return -1;
    const LONG last = WriteStreamData(nullptr, 0, nullptr);
    m_enc.reset();
    m_converted.clear();
    return last;
}

LONG CConv2Ogg::FinalData(const char*, const char*, int* done, TMusicInfo*)
{
    if (done != nullptr)
        *done = 1;
    return 0;
}

void CConv2Ogg::Close()
{
    CFileObj::Close();
}

int CConv2Ogg::CommentEditOpen(vcedit_state* s, FILE* input)
{
    s->in = input;
    s->oy = new ogg_sync_state;
    ogg_sync_init(s->oy);
    auto fail = [s](const char* text) {
        s->lasterror = text;
        CommentEditClearInternals(s);
        return -1;
    };
    char* buffer = ogg_sync_buffer(s->oy, kChunk);
    const size_t got = std::fread(buffer, 1, kChunk, input);
    ogg_sync_wrote(s->oy, static_cast<long>(got));
    ogg_page page;
    if (ogg_sync_pageout(s->oy, &page) != 1)
        return fail(got < kChunk ? "Input truncated or empty." : "Input is not an Ogg bitstream.");
    s->serial = ogg_page_serialno(&page);
    s->os = new ogg_stream_state;
    ogg_stream_init(s->os, static_cast<int>(s->serial));
    s->vc = new vorbis_comment;
    vorbis_comment_init(s->vc);
    vorbis_info vi;
    vorbis_info_init(&vi);
    auto failInfo = [&](const char* text) {
        vorbis_info_clear(&vi);
        return fail(text);
    };
    if (ogg_stream_pagein(s->os, &page) < 0)
        return failInfo("Error reading first page of Ogg bitstream.");
    ogg_packet packet;
    if (ogg_stream_packetout(s->os, &packet) != 1)
        return failInfo("Error reading initial header packet.");
    if (vorbis_synthesis_headerin(&vi, s->vc, &packet) < 0)
        return failInfo("Ogg bitstream does not contain vorbis data.");
    s->mainbuf.assign(packet.packet, packet.packet + packet.bytes);

    int found = 0;
    while (found < 2)
    {
        while (found < 2)
        {
            const int r = ogg_sync_pageout(s->oy, &page);
            if (r == 0)
                break;
            if (r < 0)
                continue;
            ogg_stream_pagein(s->os, &page);
            while (found < 2)
            {
                const int p = ogg_stream_packetout(s->os, &packet);
                if (p == 0)
                    break;
                if (p < 0 || vorbis_synthesis_headerin(&vi, s->vc, &packet) < 0)
                    return failInfo("Corrupt secondary header.");
                ++found;
                if (found == 2)
                    s->bookbuf.assign(packet.packet, packet.packet + packet.bytes);
            }
        }
        if (found == 2)
            break;
        buffer = ogg_sync_buffer(s->oy, kChunk);
        const size_t more = std::fread(buffer, 1, kChunk, input);
        if (more == 0)
            return failInfo("EOF before end of vorbis headers.");
        ogg_sync_wrote(s->oy, static_cast<long>(more));
    }
    vorbis_info_clear(&vi);
    return 0;
}

int CConv2Ogg::CommentEditWrite(vcedit_state* s, FILE* out)
{
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(s->serial));
    ogg_packet header_main{}, header_comments{}, header_codebooks{};
    header_main.packet = s->mainbuf.data();
    header_main.bytes = static_cast<long>(s->mainbuf.size());
    header_main.b_o_s = 1;
    vorbis_commentheader_out(s->vc, &header_comments);
    header_codebooks.packet = s->bookbuf.data();
    header_codebooks.bytes = static_cast<long>(s->bookbuf.size());
    header_codebooks.packetno = 2;
    header_comments.packetno = 1;
    ogg_stream_packetin(&os, &header_main);
    ogg_stream_packetin(&os, &header_comments);
    ogg_stream_packetin(&os, &header_codebooks);

    bool ok = true;
    ogg_page page;
    while (ok && ogg_stream_flush(&os, &page) != 0)
        ok = writePage(out, page);

    bool wroteEos = false;
    bool inputEnded = false;
    bool damaged = false;
    while (ok && !wroteEos)
    {
        if (!nextPage(s, &page, &damaged))
        {
            inputEnded = true;
            break;
        }
        ogg_stream_pagein(s->os, &page);
        ogg_packet packet;
        int r;
        while ((r = ogg_stream_packetout(s->os, &packet)) != 0)
        {
            if (r < 0)
                continue;
            ogg_stream_packetin(&os, &packet);
        }
        while (ok && ogg_stream_pageout(&os, &page) != 0)
        {
            ok = writePage(out, page);
            if (ogg_page_eos(&page) != 0)
                wroteEos = true;
        }
        if (ok && !wroteEos && s->os->e_o_s != 0)
        {
            while (ok && ogg_stream_flush(&os, &page) != 0)
            {
                ok = writePage(out, page);
                if (ogg_page_eos(&page) != 0)
                    wroteEos = true;
            }
        }
    }
    // Whatever follows the stream is copied page by page.
    while (ok && !inputEnded)
    {
        if (!nextPage(s, &page, &damaged))
        {
            inputEnded = true;
            break;
        }
        ok = writePage(out, page);
    }
    if (damaged)
        s->lasterror = "Corrupt or missing data, continuing...";
    ogg_stream_clear(&os);
    ogg_packet_clear(&header_comments);
    s->mainbuf.clear();
    s->bookbuf.clear();
    CommentEditClearInternals(s);
    if (!ok || !inputEnded || !wroteEos)
    {
        s->lasterror = "Error writing stream to output. Output stream may be corrupted or truncated.";
        return -1;
    }
    return 0;
}

void CConv2Ogg::CommentEditClearInternals(vcedit_state* s)
{
    if (s->vc != nullptr)
    {
        vorbis_comment_clear(s->vc);
        delete s->vc;
        s->vc = nullptr;
    }
    if (s->os != nullptr)
    {
        ogg_stream_clear(s->os);
        delete s->os;
        s->os = nullptr;
    }
    if (s->oy != nullptr)
    {
        ogg_sync_clear(s->oy);
        delete s->oy;
        s->oy = nullptr;
    }
}

LONG CConv2Ogg::WriteTag(const char* path, const char*, TMusicInfo* musicInfo, CFileObj*)
{
    if (path == nullptr)
        return 0;
    if (IsOpen())
        Close();
    FILE* in = std::fopen(path, "rb");
    if (in == nullptr)
        return 0;
    const std::string target(path);
    const std::string temp = writerfiles::TemporaryPath(target);
    std::remove(temp.c_str());
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (out == nullptr)
    {
        std::fclose(in);
        return 0;
    }
    vcedit_state state;
    if (CommentEditOpen(&state, in) != 0)
    {
        std::fclose(in);
        std::fclose(out);
        std::remove(temp.c_str());
        return 0;
    }
    vorbis_comment_clear(state.vc);
    vorbis_comment_init(state.vc);
    AddComments(musicInfo, state.vc);
    const int result = CommentEditWrite(&state, out);
    std::fclose(in);
    const bool closed = std::fclose(out) == 0;
    // One rename replaces the original; a failed rewrite leaves it untouched.
    if (result != 0 || !closed || std::rename(temp.c_str(), target.c_str()) != 0)
    {
        std::remove(temp.c_str());
        return 0;
    }
    return 1;
}

void CConv2Ogg::GetFormatFromPreset(CConv2FileFormat* target, std::int32_t preset, _tTagTypedef tagType,
                                    _tSoundQualityTypedef quality)
{
    if (target == nullptr)
        return;
    CConv2FileObj::GetFormatFromPreset(target, preset, tagType, quality);
    target->averageBitRate = 1;
    target->variableBitRate = 0;
    target->wfx.nChannels = 2;
    const std::int32_t chosen = target->preset;
    if (chosen >= 1 && chosen <= 7)
    {
        target->bitRate = static_cast<DWORD>(kOggPresetRates[chosen - 1]);
        if (chosen == 1)
            target->wfx.nChannels = 1;
    }
    target->wfx.nBlockAlign = static_cast<WORD>(target->wfx.nChannels * target->wfx.wBitsPerSample / 8);
    target->wfx.nAvgBytesPerSec = static_cast<DWORD>(target->wfx.nBlockAlign) * target->wfx.nSamplesPerSec;
}

void CConv2Ogg::GetTargetFormatStr(char* text, int size, CConv2FileFormat* format)
{
    if (text == nullptr || size <= 0)
        return;
    text[0] = '\0';
    if (format == nullptr)
        return;
    std::string s;
    char part[64];
    if (format->variableBitRate != 0)
    {
        std::snprintf(part, sizeof(part), "Variable bit rate %d%% ", format->vbrQuality);
        s = part;
    }
    else if (format->averageBitRate != 0)
    {
        std::snprintf(part, sizeof(part), "Average bitrate %d kbps ", static_cast<int>(format->bitRate));
        s = part;
    }
    s += format->wfx.nChannels == 2 ? "stereo OGG" : "mono OGG";
    std::snprintf(text, static_cast<size_t>(size), "%s", s.c_str());
}

double CConv2Ogg::GetBytesToWrite(CConv2FileFormat* format, tWAVEFORMATEX*, double lengthMs)
{
    if (format == nullptr)
        return 0;
    if (lengthMs < 0 && IsOpen())
        lengthMs = writerfiles::LoadedLength(*this);
    if (lengthMs < 0)
        return 0;
    return static_cast<double>(format->bitRate) * 1000.0 * lengthMs * 0.000125;
}

bool CConv2Ogg::ValidateFormat(CConv2FileFormat* format)
{
    return format != nullptr && format->Validate();
}
