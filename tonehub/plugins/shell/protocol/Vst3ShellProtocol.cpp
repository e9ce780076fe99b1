#include "Vst3ShellProtocol.h"

#include "ShellChannel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>

namespace vst3shell
{
namespace
{
std::atomic<int> gCodePage{0};

bool IsUtf8Page(int page) { return page == 0 || page == 65001; }

// Converts between UTF-8 and the code page; false when iconv cannot.
bool Convert(const std::string& in, std::string& out, int page, bool toPage)
{
    if (IsUtf8Page(page))
    {
        out = in;
        return true;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "CP%d", page);
    iconv_t cd = toPage ? iconv_open(name, "UTF-8") : iconv_open("UTF-8", name);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string result(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = result.data();
    std::size_t dstLeft = result.size();
    const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1))
        return false;
    result.resize(result.size() - dstLeft);
    out = result;
    return true;
}

template <typename T>
void Put(char* at, T v)
{
    std::memcpy(at, &v, sizeof(T));
}
template <typename T>
T Get(const char* at)
{
    T v;
    std::memcpy(&v, at, sizeof(T));
    return v;
}
} // namespace

void SetProtocolCodePage(int codePage) { gCodePage = codePage; }
int ProtocolCodePage() { return gCodePage; }

// --- Frame ------------------------------------------------------------------------------

void Frame::Begin(std::int32_t code, std::size_t expectedPayload)
{
    mData.assign(std::max<std::size_t>(expectedPayload + 12, 128), 0);
    Put<std::uint64_t>(mData.data(), 4);
    Put<std::int32_t>(mData.data() + 8, code);
    mWrite = 12;
    mCode = code;
}

void Frame::AppendBytes(const void* data, long long count)
{
    if (count < 1)
        return;
    const auto n = static_cast<std::size_t>(count);
    if (mWrite + n > mData.size())
        mData.resize(std::max(mData.size() * 2, mWrite + n));
    std::memcpy(mData.data() + mWrite, data, n);
    mWrite += n;
}

bool Frame::AppendString(const std::string& text)
{
    std::string converted;
    if (!Convert(text, converted, gCodePage, true))
        converted = text;
    // A zero inside the text ends it, as the reader does.
    converted = converted.substr(0, std::strlen(converted.c_str()));
    if (converted.size() + 1 > kMaxStringBytes)
        return false;
    const auto count = static_cast<std::uint32_t>(converted.size() + 1);
    AppendBytes(&count, 4);
    AppendBytes(converted.c_str(), count);
    return true;
}

bool Frame::Send(int fd, int timeoutMs)
{
    Put<std::uint64_t>(mData.data(), mWrite - 8);
    return shellipc::WriteAll(fd, mData.data(), mWrite, timeoutMs);
}

Frame::ReceiveResult Frame::Receive(int fd, int timeoutMs, const std::atomic<bool>* abort, pid_t peer)
{
    mCode = -1;
    const int n = std::max(timeoutMs, 1);
    std::uint64_t length = 0;
    const auto head = shellipc::ReadExact(fd, &length, 8, n, abort, peer);
    if (head.bytes == 0)
        return head.closed ? ReceiveResult::Broken : ReceiveResult::TimedOut;
    if (head.bytes != 8 || length < 4 || length > kMaxFrameLength)
        return ReceiveResult::Broken;
    if (mData.size() < length || mData.size() > 3 * length)
        mData.assign(static_cast<std::size_t>(length), 0);
    const auto body = shellipc::ReadExact(fd, mData.data(), static_cast<std::size_t>(length), n, abort, peer);
    if (body.bytes > 3)
        mCode = Get<std::int32_t>(mData.data());
    if (body.bytes != length)
        return ReceiveResult::Broken;
    mLength = length;
    mRead = 4;
    return ReceiveResult::Ok;
}

Frame::ReceiveResult Frame::FromBytes(const void* data, std::size_t size)
{
    mCode = -1;
    if (size < 8)
        return ReceiveResult::Broken;
    const auto length = Get<std::uint64_t>(static_cast<const char*>(data));
    if (length < 4 || length > kMaxFrameLength || size - 8 != length)
        return ReceiveResult::Broken;
    mData.assign(static_cast<const char*>(data) + 8, static_cast<const char*>(data) + size);
    mLength = length;
    mCode = Get<std::int32_t>(mData.data());
    mRead = 4;
    return ReceiveResult::Ok;
}

std::size_t Frame::Remaining() const
{
    const std::size_t end = std::min<std::size_t>(static_cast<std::size_t>(mLength), mData.size());
    return mRead < end ? end - mRead : 0;
}

bool Frame::ReadBytes(void* out, std::size_t count)
{
    if (count > Remaining())
        return false;
    std::memcpy(out, mData.data() + mRead, count);
    mRead += count;
    return true;
}

std::string Frame::ReadString()
{
    std::uint32_t count = 0;
    if (!ReadBytes(&count, 4))
        return {};
    if (count > Remaining())
        return {};
    const char* start = mData.data() + mRead;
    mRead += count;
    const std::string raw(start, strnlen(start, count));
    if (raw.empty())
        return {};
    std::string text;
    if (!Convert(raw, text, gCodePage, false))
        text = raw;
    return text;
}

// --- audio block ------------------------------------------------------------------------

std::size_t AudioBlockSize(int numChannels, int numSamples, const std::vector<MidiEvent>& events)
{
    std::size_t size = 20 + std::size_t(numChannels) * std::size_t(numSamples) * 4;
    for (const auto& e : events)
        size += 8 + e.bytes.size();
    return size;
}

void BuildAudioBlock(std::vector<char>& out, const float* const* channels, int numChannels, int numSamples,
                     const std::vector<MidiEvent>& events)
{
    const std::size_t size = AudioBlockSize(numChannels, numSamples, events);
    if (out.size() < size || out.size() > 5 * size)
        out.assign(size, 0);
    char* p = out.data();
    Put<std::int32_t>(p, static_cast<std::int32_t>(size - 4));
    Put<std::int32_t>(p + 4, ProcessData);
    Put<std::int32_t>(p + 8, numChannels);
    Put<std::int32_t>(p + 12, numSamples);
    Put<std::int32_t>(p + 16, static_cast<std::int32_t>(events.size()));
    p += 20;
    const std::size_t channelBytes = std::size_t(numSamples) * 4;
    for (int c = 0; c < numChannels; ++c, p += channelBytes)
    {
        if (channels && channels[c])
            std::memcpy(p, channels[c], channelBytes);
        else
            std::memset(p, 0, channelBytes);
    }
    for (const auto& e : events)
    {
        Put<std::int32_t>(p, static_cast<std::int32_t>(e.bytes.size()));
        Put<std::int32_t>(p + 4, e.position);
        if (!e.bytes.empty())
            std::memcpy(p + 8, e.bytes.data(), e.bytes.size());
        p += 8 + e.bytes.size();
    }
}

bool ParseAudioBlock(const char* body, std::size_t bodySize, AudioBlockView& view)
{
    view = {};
    if (bodySize < 16)
        return false;
    view.channels = Get<std::int32_t>(body + 4);
    view.samples = Get<std::int32_t>(body + 8);
    view.events = Get<std::int32_t>(body + 12);
    if (view.channels < 0 || view.samples < 0 || view.events < 0)
        return false;
    view.audio = body + 16;
    view.body = body;
    view.bodySize = bodySize;
    return true;
}

bool AudioBlockView::ChannelFits(int c) const
{
    const unsigned long long end = 16ull + (unsigned long long)(c + 1) * (unsigned long long)samples * 4ull;
    return c >= 0 && c < channels && end <= bodySize;
}

std::vector<MidiEvent> AudioBlockView::Events() const
{
    std::vector<MidiEvent> out;
    unsigned long long at = 16ull + (unsigned long long)channels * (unsigned long long)samples * 4ull;
    for (int i = 0; i < events; ++i)
    {
        if (at + 8 > bodySize)
            break;
        const auto size = Get<std::int32_t>(body + at);
        const auto pos = Get<std::int32_t>(body + at + 4);
        if (size < 0 || at + 8 + (unsigned long long)size > bodySize)
            break;
        MidiEvent e;
        e.position = pos;
        e.bytes.assign(body + at + 8, body + at + 8 + size);
        out.push_back(std::move(e));
        at += 8 + (unsigned long long)size;
    }
    return out;
}

// --- settings blob ----------------------------------------------------------------------

std::vector<char> BuildSettingsBlob(const SettingsBlob& blob)
{
    std::vector<char> out(24 + blob.data.size(), 0);
    Put<double>(out.data(), blob.version);
    out[8] = blob.isProgramData ? 1 : 0;
    Put<std::int32_t>(out.data() + 12, blob.programIndex);
    Put<std::int32_t>(out.data() + 16, static_cast<std::int32_t>(blob.data.size()));
    if (!blob.data.empty())
        std::memcpy(out.data() + 20, blob.data.data(), blob.data.size());
    return out;
}

bool ParseSettingsBlob(const void* bytes, std::size_t size, SettingsBlob& blob)
{
    if (bytes == nullptr || size < 20)
        return false;
    const char* p = static_cast<const char*>(bytes);
    const auto dataSize = Get<std::int32_t>(p + 16);
    if (dataSize < 0 || 20ull + static_cast<unsigned long long>(dataSize) > size)
        return false;
    blob.version = Get<double>(p);
    blob.isProgramData = p[8] != 0;
    blob.programIndex = Get<std::int32_t>(p + 12);
    blob.data.assign(p + 20, p + 20 + dataSize);
    return true;
}

// --- description ------------------------------------------------------------------------

void AppendDescription(Frame& f, const Description& d)
{
    for (const std::string* s : {&d.name, &d.descriptiveName, &d.formatName, &d.category, &d.manufacturer,
                                 &d.version, &d.fileOrIdentifier, &d.lastFileModTime, &d.lastInfoUpdateTime})
        f.AppendString(*s);
    for (std::int32_t v : {d.deprecatedUid, d.uniqueId, d.isInstrument, d.numInputs, d.numOutputs,
                           d.hasSharedContainer})
        f.AppendInt32(v);
}

bool ReadDescription(Frame& f, Description& d)
{
    for (std::string* s : {&d.name, &d.descriptiveName, &d.formatName, &d.category, &d.manufacturer, &d.version,
                           &d.fileOrIdentifier, &d.lastFileModTime, &d.lastInfoUpdateTime})
        *s = f.ReadString();
    bool ok = true;
    for (std::int32_t* v : {&d.deprecatedUid, &d.uniqueId, &d.isInstrument, &d.numInputs, &d.numOutputs,
                            &d.hasSharedContainer})
        ok = f.ReadInt32(*v) && ok;
    return ok;
}

std::vector<Description> ReadScanReply(Frame& f)
{
    std::vector<Description> out;
    std::int32_t count = 0;
    if (!f.ReadInt32(count))
        return out;
    for (std::int32_t i = 0; i < count && f.Remaining() > 0; ++i)
    {
        Description d;
        d.name = f.ReadString();
        if (d.name.empty())
            break;
        if (strcasecmp(d.name.c_str(), "INVALID_DESCR") == 0)
            continue;
        for (std::string* s : {&d.descriptiveName, &d.formatName, &d.category, &d.manufacturer, &d.version,
                               &d.fileOrIdentifier, &d.lastFileModTime, &d.lastInfoUpdateTime})
            *s = f.ReadString();
        bool ok = true;
        for (std::int32_t* v : {&d.deprecatedUid, &d.uniqueId, &d.isInstrument, &d.numInputs, &d.numOutputs,
                                &d.hasSharedContainer})
            ok = f.ReadInt32(*v) && ok;
        if (!ok)
            break;
        out.push_back(std::move(d));
    }
    return out;
}

ResetSettings EffectiveResetSettings(double openRate, double knownRate, int knownBlock)
{
    const double rate = openRate > 0 ? openRate : knownRate > 0 ? knownRate : 48000.0;
    return {rate, knownBlock < 1 ? 480 : knownBlock};
}

// --- command line -----------------------------------------------------------------------
namespace
{
// Longer keywords first, so that "InitVST3:file:" is never taken for "InitVST3:".
const char* const kKeywords[] = {"InitVST3:file:", "InitVST3:name:", "InitVST3:id:", "InitVST3:instrument:",
                                 "InitVST3.sampleRate:", "InitVST3.2:", "InitVST3.3:", "InitVST3:",
                                 "EnableLogging:", "logPath:", "fileNameOnly:", "CodePage:", "COM:"};

std::string Trimmed(const std::string& s)
{
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return {};
    const auto b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}
} // namespace

std::vector<std::string> CommandLine::ToArguments() const
{
    std::vector<std::string> a;
    a.push_back("InitVST3:" + mainChannel);
    a.push_back("InitVST3.2:" + audioChannel);
    a.push_back("InitVST3.3:" + notificationChannel);
    a.push_back(std::string("EnableLogging:") + (loggingRequested ? "1" : "0"));
    if (loggingRequested)
    {
        a.push_back("logPath:" + logPath);
        if (!fileNameOnly.empty())
            a.push_back("fileNameOnly:" + fileNameOnly);
    }
    a.push_back("CodePage:" + std::to_string(codePage));
    if (comModel == 2)
        a.push_back("COM:COINIT_APARTMENTTHREADED");
    else if (comModel == 0)
        a.push_back("COM:COINIT_MULTITHREADED");
    if (!file.empty() || !name.empty())
    {
        a.push_back("InitVST3:file:" + file);
        a.push_back("InitVST3:name:" + name);
        a.push_back("InitVST3:id:" + id);
        a.push_back("InitVST3:instrument:" + instrument);
        a.push_back("InitVST3.sampleRate:" + sampleRate);
    }
    return a;
}

CommandLine CommandLine::Parse(const std::vector<std::string>& args)
{
    CommandLine c;
    bool seen[sizeof(kKeywords) / sizeof(kKeywords[0])] = {};
    bool apartment = false, multi = false;
    for (const auto& arg : args)
    {
        for (std::size_t k = 0; k < sizeof(kKeywords) / sizeof(kKeywords[0]); ++k)
        {
            const std::string key = kKeywords[k];
            if (arg.compare(0, key.size(), key) != 0)
                continue;
            const std::string value = arg.substr(key.size());
            if (key == "COM:")
            {
                apartment = apartment || value == "COINIT_APARTMENTTHREADED";
                multi = multi || value == "COINIT_MULTITHREADED";
                break;
            }
            if (seen[k])
                break; // the first occurrence holds
            seen[k] = true;
            if (key == "InitVST3:file:")
                c.file = Trimmed(value);
            else if (key == "InitVST3:name:")
                c.name = Trimmed(value);
            else if (key == "InitVST3:id:")
                c.id = Trimmed(value);
            else if (key == "InitVST3:instrument:")
                c.instrument = Trimmed(value);
            else if (key == "InitVST3.sampleRate:")
                c.sampleRate = Trimmed(value);
            else if (key == "InitVST3.2:")
                c.audioChannel = Trimmed(value);
            else if (key == "InitVST3.3:")
                c.notificationChannel = Trimmed(value);
            else if (key == "InitVST3:")
            {
                c.mainChannel = Trimmed(value);
                c.valid = true;
            }
            else if (key == "EnableLogging:")
                c.loggingRequested = value == "1";
            else if (key == "logPath:")
                c.logPath = value;
            else if (key == "fileNameOnly:")
                c.fileNameOnly = value;
            else if (key == "CodePage:")
            {
                std::string digits;
                for (char ch : value)
                {
                    if (ch < '0' || ch > '9')
                        break;
                    digits += ch;
                }
                if (!digits.empty() && digits.size() < 9)
                    c.codePage = std::atoi(digits.c_str());
            }
            break;
        }
    }
    c.comModel = apartment ? 2 : multi ? 0 : -1;
    if (c.loggingRequested && (c.fileNameOnly.empty() || c.logPath.empty()))
        c.loggingRequested = false;
    return c;
}

bool CommandLine::HasPluginToOpen() const
{
    return !file.empty() && !name.empty() && !id.empty() && !instrument.empty() && !sampleRate.empty();
}
} // namespace vst3shell
