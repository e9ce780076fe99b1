#include "tonehub/sounds/WMAObject.h"

#include "ReaderScan.h"
#include "fileutil/CRefObj.h"
#include "fileutil/Log.h"
#include "platform/lasterror.h"
#include "tonehub/sounds/CId3Tag.h"
#include "tonehub/sounds/CInitialLoad.h"
#include "tonehub/sounds/CShareData.h"
#include "tonehub/sounds/SampleFormat.h"
#include "tonehub/sounds/TMusicInfo.h"
#include "tonehub/sounds/WMSyncReader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <new>
#include <string>
#include <vector>

namespace
{
constexpr int kScanBufferBytes = 65536;
constexpr int kAttributeBytes = 512;

// The WMA bit-rate steps in kbit/s; a value midway between two goes down.
int FindMostNaturalWMABitRate(int kbits)
{
    static const int kSteps[] = {5, 6, 8, 10, 12, 16, 20, 22, 32, 36, 40, 48, 64, 80, 96, 128, 160, 192};
    int best = kSteps[0];
    for (int step : kSteps)
    {
        if (std::abs(step - kbits) < std::abs(best - kbits))
            best = step;
    }
    return best;
}

// The text of a stream's path (a UTF-8 path) as UTF-16.
bool PathToWide(const char* path, char16_t* out, size_t capacity)
{
    size_t n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(path);
    while (*p != 0)
    {
        char32_t c = *p;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (c >= 0x80 && extra == 0)
            return false;
        c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        ++p;
        for (int i = 0; i < extra; ++i, ++p)
        {
            if ((*p & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (*p & 0x3F);
        }
        const size_t units = c >= 0x10000 ? 2 : 1;
        if (n + units + 1 > capacity)
            return false;
        if (units == 2)
        {
            out[n++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[n++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
        {
            out[n++] = static_cast<char16_t>(c);
        }
    }
    out[n] = 0;
    return n > 0;
}

std::uint64_t LittleValue(const BYTE* value, WORD length)
{
    std::uint64_t v = 0;
    for (WORD i = 0; i < length && i < 8; ++i)
        v |= static_cast<std::uint64_t>(value[i]) << (8 * i);
    return v;
}

bool NameIs(const char16_t* name, const char* ascii)
{
    std::u16string wide;
    for (const char* p = ascii; *p != 0; ++p)
        wide += static_cast<char16_t>(*p);
    return WMAObject::CompareWideStringsIgnoreCase(name, wide.c_str()) == 0;
}

// "(N)" with at most three digits; -1 for any other text.
int BracketedGenre(const char* text)
{
    if (text[0] != '(')
        return -1;
    int n = 0;
    int digits = 0;
    const char* p = text + 1;
    while (*p >= '0' && *p <= '9' && digits < 4)
    {
        n = n * 10 + (*p - '0');
        ++p;
        ++digits;
    }
    if (digits == 0 || digits > 3 || *p != ')' || p[1] != 0)
        return -1;
    return n;
}

ACMObject* MakeWMA(const WAVEFORMATEX* format, CRefObj* stream, TMusicInfo* music, SoundReaderLoopInfo*)
{
    auto* reader = new (std::nothrow) WMAObject(format, 1);
    if (reader != nullptr && !reader->LoadInfo(stream, music))
    {
        delete reader;
        return nullptr;
    }
    return reader;
}

struct WmaInstaller
{
    WmaInstaller() { SetSoundReaderMaker(SoundReaderKind::WMA, MakeWMA); }
} gWmaInstaller;
} // namespace

// ---- WMAObject ----

WMAObject::WMAObject(const WAVEFORMATEX* format, DWORD callerValue) : ACMObject(format, callerValue)
{
    WAVEFORMATEX dest{};
    dest.wFormatTag = WAVE_FORMAT_PCM;
    dest.nChannels = format != nullptr ? format->nChannels : 2;
    dest.nSamplesPerSec = format != nullptr ? format->nSamplesPerSec : 44100;
    dest.wBitsPerSample = 16;
    SetDestFormat(&dest);
}

WMAObject::WMAObject(const WMAObject& other)
    : ACMObject(other), mDuration(other.mDuration), mAttributeStream(other.mAttributeStream)
{
    std::memcpy(mPath, other.mPath, sizeof(mPath));
    if (other.mDestFormat != nullptr)
        SetDestFormat(other.mDestFormat);
}

WMAObject::~WMAObject()
{
    Close();
}

ACMObject* WMAObject::Copy()
{
    return new (std::nothrow) WMAObject(*this);
}

int WMAObject::SetDestFormat(const WAVEFORMATEX* format)
{
    if (format == nullptr)
        return 0;
    auto* copy = static_cast<WAVEFORMATEX*>(std::calloc(1, sizeof(WAVEFORMATEX)));
    if (copy == nullptr)
        return 0;
    std::memcpy(copy, format, 18);
    copy->cbSize = 0;
    FreeFormat(mDestFormat);
    mDestFormat = copy;
    ValidateFormat(mDestFormat, WAVE_FORMAT_PCM);
    return 1;
}

int WMAObject::GetSrcFormatStr(char* text, LONG maxLength)
{
    if (text == nullptr || maxLength <= 0)
        return 1;
    char format[33], channels[32];
    readers::EngineText("FS_WMA_FORMAT", format, sizeof(format));
    readers::EngineText(mDestFormat != nullptr && mDestFormat->nChannels == 2 ? "FS_STEREO" : "FS_MONO", channels,
                        sizeof(channels));
    std::snprintf(text, static_cast<size_t>(maxLength), "%s %d kbit/s, %s", format,
                  FindMostNaturalWMABitRate(mBitRate / 1000), channels);
    return 1;
}

int WMAObject::EnableStream(int on)
{
    if (on == 0 || mOpen != 0)
        return 1;
    if (!_open(nullptr, 1))
    {
        Close();
        return 0;
    }
    mOpen = 1;
    return 1;
}

double WMAObject::GetConvertedBufferSize(LONG sourceBytes)
{
    if (mDestFormat == nullptr)
        return 0.0;
    double d = 0.0;
    if (mBitRate != 0)
        d = static_cast<double>(sourceBytes) * 8.0 / mBitRate * 1000.0 * mDestFormat->nAvgBytesPerSec * 0.001;
    else if (mSourceFormat != nullptr && mSourceFormat->nAvgBytesPerSec != 0)
        d = static_cast<double>(mDestFormat->nAvgBytesPerSec) * sourceBytes / mSourceFormat->nAvgBytesPerSec;
    auto bytes = static_cast<std::int64_t>(d);
    const WORD block = mDestFormat->nBlockAlign != 0 ? mDestFormat->nBlockAlign : 1;
    bytes -= bytes % block;
    return static_cast<double>(bytes);
}

LONG WMAObject::GetSourceBufferSize(DWORD destinationBytes)
{
    if (destinationBytes == 0 || mSourceFormat == nullptr || mDestFormat == nullptr ||
        mDestFormat->nAvgBytesPerSec == 0)
        return 0;
    const LONG s = BlockSize(mSourceFormat);
    const auto v = static_cast<LONG>(static_cast<double>(mSourceFormat->nAvgBytesPerSec) * destinationBytes /
                                     mDestFormat->nAvgBytesPerSec);
    if (s <= 0)
        return v;
    const LONG whole = v - (v % s);
    return whole != 0 ? whole : s;
}

LONG WMAObject::BlockSize(const WAVEFORMATEX* format)
{
    if (format == nullptr)
        return 0;
    return static_cast<LONG>(static_cast<std::int64_t>(format->nBlockAlign) * mBitRate / 1000);
}

void WMAObject::CheckMinimumSrcSize(DWORD& sourceBytes)
{
    sourceBytes = std::max<DWORD>(sourceBytes, 2048);
}

void WMAObject::AdjustSrcOffset(DWORD& offset)
{
    offset = offset < 5 ? 0 : offset - 4;
}

bool WMAObject::MoveFilePath(const char* newPath)
{
    if (newPath == nullptr)
        return false;
    char16_t path[260] = {};
    if (!PathToWide(newPath, path, 260))
        return false;
    std::memcpy(mPath, path, sizeof(mPath));
    return true;
}

CACMBuffer* WMAObject::NewBuffer(CACMBuffer& other)
{
    auto* wma = dynamic_cast<CWMABuffer*>(&other);
    return wma != nullptr ? new (std::nothrow) CWMABuffer(*wma) : nullptr;
}

CACMBuffer* WMAObject::NewBuffer(CSeekMap* seekMap)
{
    return new (std::nothrow) CWMABuffer(seekMap);
}

DWORD WMAObject::GetDataSize() const
{
    const std::uint64_t ms = mDuration / 10000;
    const std::uint64_t bytes = ms * static_cast<std::uint64_t>(std::max(mBitRate, 0)) / 8000;
    return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(bytes);
}

void WMAObject::FreeSampleRest()
{
    std::free(mSampleRest);
    mSampleRest = nullptr;
    mSampleRestCount = 0;
    mSampleRestCapacity = 0;
}

bool WMAObject::_open(CRefObj* stream, int purpose)
{
    if (mOpen != 0)
        return true;
    mEndOfStream = 0;
    if (stream != nullptr)
    {
        if (!PathToWide(readers::StreamPath(stream), mPath, 260))
            return false;
    }
    else if (mPath[0] == 0)
    {
        return false;
    }

    if (mReader != nullptr)
    {
        mReader->Release();
        mReader = nullptr;
    }
    HRESULT hr = WMCreateSyncReader(nullptr, static_cast<DWORD>(purpose), &mReader);
    if (FAILED(hr) || mReader == nullptr)
    {
        Log("Failed to create reader function.");
        char line[64];
        std::snprintf(line, sizeof(line), "_open FAILED on hr = %x", static_cast<unsigned>(hr));
        Log(line);
        mReader = nullptr;
        SetLastError(WMA_ERR_OPEN);
        return false;
    }
    hr = mReader->Open(mPath);
    {
        char line[400];
        std::snprintf(line, sizeof(line), "Opening sync reader with file %s: hr = %x",
                      stream != nullptr ? readers::StreamPath(stream) : "", static_cast<unsigned>(hr));
        Log(line);
    }
    if (FAILED(hr))
    {
        char line[64];
        std::snprintf(line, sizeof(line), "_open FAILED on hr = %x", static_cast<unsigned>(hr));
        Log(line);
        mReader->Release();
        mReader = nullptr;
        SetLastError(WMA_ERR_OPEN);
        return false;
    }
    FreeSampleRest();
    DWORD largest = 0;
    if (FAILED(mReader->GetMaxOutputSampleSize(0, &largest)) || largest == 0)
        largest = 65536;
    mSampleRest = static_cast<BYTE*>(std::malloc(largest));
    if (mSampleRest == nullptr)
    {
        SetLastError(WMA_ERR_NO_MEMORY);
        return false;
    }
    mSampleRestCapacity = static_cast<std::int32_t>(largest);
    mSampleRestCount = 0;
    Log("Successfully opened WMA.");
    mOpen = 1;
    return true;
}

bool WMAObject::Open(CRefObj* stream)
{
    if (mOpen != 0)
        return true;
    if (_open(stream, 1))
    {
        mOpen = 1;
        return true;
    }
    Close();
    return false;
}

bool WMAObject::Close()
{
    mOpen = 0;
    HRESULT hr = S_OK;
    if (mReader != nullptr)
    {
        mStarted = 0;
        hr = mReader->Close();
        mReader->Release();
        mReader = nullptr;
    }
    if (mHeaderInfo != nullptr)
    {
        mHeaderInfo->Release();
        mHeaderInfo = nullptr;
    }
    FreeSampleRest();
    return SUCCEEDED(hr) && mStarted == 0;
}

bool WMAObject::GetString(char* out, WORD outSize, const char16_t* text, WORD textLength)
{
    if (out == nullptr || outSize == 0)
        return false;
    size_t n = 0;
    auto put = [&](char c) {
        if (n + 1 < outSize)
            out[n++] = c;
    };
    for (WORD i = 0; i < textLength && text[i] != 0; ++i)
    {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < textLength && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        else if (c >= 0xD800 && c < 0xE000)
        {
            put('.');
            continue;
        }
        char bytes[4];
        int count = 0;
        if (c < 0x80)
        {
            bytes[count++] = static_cast<char>(c);
        }
        else if (c < 0x800)
        {
            bytes[count++] = static_cast<char>(0xC0 | (c >> 6));
            bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            bytes[count++] = static_cast<char>(0xE0 | (c >> 12));
            bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            bytes[count++] = static_cast<char>(0xF0 | (c >> 18));
            bytes[count++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        // A character is never cut in two.
        if (n + static_cast<size_t>(count) + 1 > outSize)
            break;
        for (int k = 0; k < count; ++k)
            out[n++] = bytes[k];
    }
    out[n] = 0;
    out[outSize - 1] = 0;
    return true;
}

int WMAObject::CompareWideStringsIgnoreCase(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b)
    {
        const auto x = std::towupper(static_cast<wint_t>(*a));
        const auto y = std::towupper(static_cast<wint_t>(*b));
        if (x > y)
            return 1;
        if (x < y)
            return -1;
        if (*a == 0)
            return 0;
    }
}

bool WMAObject::LoadInfo(CRefObj* stream, TMusicInfo* music)
{
    if (!_open(stream, 0))
    {
        Close();
        SetLastError(WMA_ERR_LOAD_INFO);
        return false;
    }
    char line[200];
    DWORD outputs = 0;
    HRESULT hr = mReader->GetOutputCount(&outputs);
    if (FAILED(hr))
    {
        std::snprintf(line, sizeof(line),
                      "WMAObject::LoadInfo - m_pSyncReader->GetOutputCount() - Failed to get output counts with result %X",
                      static_cast<unsigned>(hr));
        Log(line);
        Close();
        return false;
    }
    if (outputs == 0)
    {
        Log("WMAObject::LoadInfo - i == cOutputs == 0 (FAILED)");
        Close();
        SetLastError(WMA_ERR_NO_AUDIO);
        return false;
    }
    WMOutputMediaType type;
    hr = mReader->GetOutputMediaType(0, &type);
    if (FAILED(hr))
    {
        std::snprintf(line, sizeof(line), "WMAObject::LoadInfo - m_pSyncReader->GetOutputProps() - Failed with result %X",
                      static_cast<unsigned>(hr));
        Log(line);
        Close();
        return false;
    }
    if (!type.audio || !type.waveFormatEx)
    {
        Close();
        SetLastError(WMA_ERR_NO_AUDIO);
        return false;
    }
    SetDestFormat(&type.format);
    mAttributeStream = 0;

    hr = mReader->QueryHeaderInfo(&mHeaderInfo);
    if (FAILED(hr) || mHeaderInfo == nullptr)
    {
        std::snprintf(line, sizeof(line),
                      "WMAObject::LoadInfo m_pSyncReader->QueryInterface( IID_IWMHeaderInfo,...) (FAILED with %X)",
                      static_cast<unsigned>(hr));
        Log(line);
        mHeaderInfo = nullptr;
        Close();
        return false;
    }
    if (music != nullptr)
        music->copyrighted = 0;
    WORD count = 0;
    hr = mHeaderInfo->GetAttributeCount(mAttributeStream, &count);
    if (FAILED(hr))
    {
        std::snprintf(line, sizeof(line), "WMAObject::LoadInfo m_pHeaderInfo->GetAttributeCount() (FAILED with %X)",
                      static_cast<unsigned>(hr));
        Log(line);
        Close();
        return false;
    }

    mDuration = 0;
    for (WORD i = 0; i < count; ++i)
    {
        char16_t name[kAttributeBytes / 2 + 1] = {};
        BYTE value[kAttributeBytes + 2] = {};
        WORD nameLength = kAttributeBytes / 2;
        WORD valueLength = kAttributeBytes;
        WORD streamNumber = mAttributeStream;
        WMT_ATTR_DATATYPE kind = WMT_TYPE_DWORD;
        if (FAILED(mHeaderInfo->GetAttributeByIndex(i, &streamNumber, name, &nameLength, &kind, value, &valueLength)))
            continue;
        name[kAttributeBytes / 2] = 0;
        // The value as UTF-16 text (zero-terminated within the buffer).
        char16_t wide[kAttributeBytes / 2 + 1] = {};
        for (WORD k = 0; k + 1 < valueLength && k / 2 < kAttributeBytes / 2; k += 2)
            wide[k / 2] = static_cast<char16_t>(value[k] | (value[k + 1] << 8));
        const WORD wideLength = static_cast<WORD>(valueLength / 2);
        auto text = [&](char* out, WORD size) { GetString(out, size, wide, wideLength); };

        if (NameIs(name, "Duration"))
        {
            mDuration = LittleValue(value, valueLength);
        }
        else if (NameIs(name, "Bitrate"))
        {
            SetBitRate(static_cast<LONG>(LittleValue(value, std::min<WORD>(valueLength, 4))));
        }
        else if (music != nullptr)
        {
            bool tagged = true;
            if (NameIs(name, "Title"))
                text(music->title, 1024);
            else if (NameIs(name, "Author"))
                text(music->artist, 1024);
            else if (NameIs(name, "WM/AlbumTitle"))
                text(music->album, 1024);
            else if (NameIs(name, "Description"))
                text(music->comment, 1024);
            else if (NameIs(name, "Copyright"))
                text(music->copyright, 1024);
            else if (NameIs(name, "WM/MCDI"))
            {
                const WORD n = std::min<WORD>(valueLength, sizeof(music->cdIdentifier));
                std::memcpy(music->cdIdentifier, value, n);
                music->cdIdentifierLength = n;
            }
            else if (NameIs(name, "WM/Genre"))
            {
                char genre[1024] = {};
                text(genre, sizeof(genre));
                const int n = BracketedGenre(genre);
                if (n >= 0 && n <= 254)
                {
                    music->genreIndex = n;
                    std::snprintf(music->genreText, sizeof(music->genreText), "(%d)", n);
                }
                else
                {
                    std::strcpy(music->genreText, genre);
                    CId3Tag tag;
                    tag.genreString(genre, 0);
                    if (tag.getGenreIndex() != 255)
                    {
                        music->genreIndex = tag.getGenreIndex();
                        std::snprintf(music->genreText, sizeof(music->genreText), "(%d)", music->genreIndex);
                    }
                }
            }
            else if (NameIs(name, "WM/Year"))
            {
                char year[64] = {};
                text(year, sizeof(year));
                const long y = std::strtol(year, nullptr, 10);
                music->year = (y >= 1000 && y <= 3000) ? static_cast<std::int32_t>(y) : 0;
            }
            else if (NameIs(name, "WM/TrackNumber"))
                music->track = static_cast<std::int32_t>(LittleValue(value, valueLength) & 0xFF);
            else
                tagged = false;
            if (tagged)
                music->tagType = 3;
        }
    }

    if (mDuration == 0 && mBitRate != 0 && stream != nullptr)
    {
        const std::int64_t size = stream->Size();
        if (size > 0)
            mDuration = static_cast<std::uint64_t>(size) * 8000u / static_cast<std::uint64_t>(mBitRate) * 10000u;
    }
    if (GetDataSize() != 0 && stream != nullptr)
    {
        if (stream->SetDataOffsets(0, GetDataSize()) == 0)
        {
            Close();
            return false;
        }
        stream->SeekToData(0);
    }
    mFrequency = static_cast<std::int32_t>(mDestFormat->nSamplesPerSec);
    ValidateFormat(mDestFormat, WAVE_FORMAT_PCM);

    WAVEFORMATEX source{};
    source.wFormatTag = 353;
    source.nChannels = mDestFormat->nChannels;
    source.nSamplesPerSec = mDestFormat->nSamplesPerSec;
    source.wBitsPerSample = 16;
    source.nBlockAlign = static_cast<WORD>(2 * source.nChannels);
    source.nAvgBytesPerSec = static_cast<DWORD>(mBitRate / 8);
    source.cbSize = 0;
    WAVEFORMATEX* copy = CopyFormat(&source);
    if (copy != nullptr)
    {
        FreeFormat(mSourceFormat);
        mSourceFormat = copy;
    }
    Close();
    return true;
}

LONG WMAObject::Convert(BYTE*, LONG&, BYTE*& destination, LONG capacity, TConversionFlag)
{
    if (destination == nullptr || capacity <= 0)
        return 0;
    LONG produced = 0;
    if (mSampleRestCount > 0)
    {
        const LONG take = std::min<LONG>(capacity, mSampleRestCount);
        std::memcpy(destination, mSampleRest, static_cast<size_t>(take));
        mSampleRestCount -= take;
        if (mSampleRestCount > 0)
            std::memmove(mSampleRest, mSampleRest + take, static_cast<size_t>(mSampleRestCount));
        produced += take;
    }
    while (produced < capacity && mReader != nullptr)
    {
        INSSBuffer* sample = nullptr;
        QWORD time = 0, duration = 0;
        if (FAILED(mReader->GetNextSample(0, &sample, &time, &duration)) || sample == nullptr)
        {
            mEndOfStream = 1;
            break;
        }
        BYTE* bytes = nullptr;
        DWORD length = 0;
        if (SUCCEEDED(sample->GetBufferAndLength(&bytes, &length)) && bytes != nullptr)
        {
            const LONG fits = std::min<LONG>(capacity - produced, static_cast<LONG>(length));
            std::memcpy(destination + produced, bytes, static_cast<size_t>(fits));
            produced += fits;
            const LONG rest = std::min<LONG>(static_cast<LONG>(length) - fits, mSampleRestCapacity);
            if (rest > 0 && mSampleRest != nullptr)
            {
                std::memcpy(mSampleRest, bytes + fits, static_cast<size_t>(rest));
                mSampleRestCount = rest;
            }
        }
        sample->Release();
    }
    return produced;
}

bool WMAObject::Seek(double milliseconds)
{
    if (mReader != nullptr)
        mStarted = 0;
    else if (mStarted != 0)
        return false;
    if (!(milliseconds >= 0.0))
        return false;
    const auto t = static_cast<std::uint64_t>(milliseconds * 10000.0);
    if (t > mDuration)
        return false;
    const std::uint8_t wasEnd = mEndOfStream;
    mEndOfStream = 0;
    if (mReader == nullptr)
    {
        mEndOfStream = wasEnd;
        return false;
    }
    const HRESULT hr = mReader->SetRange(t, 0);
    mSampleRestCount = 0;
    if (hr < 0)
    {
        mEndOfStream = wasEnd;
        return false;
    }
    if (hr == S_OK)
        mStarted = 1;
    return true;
}

HRESULT WMAObject::Start(std::uint64_t position)
{
    if (mReader == nullptr)
        return E_FAIL;
    const HRESULT hr = mReader->SetRange(position, 0);
    mSampleRestCount = 0;
    if (hr == S_OK)
        mStarted = 1;
    return hr;
}

HRESULT WMAObject::Stop()
{
    if (mReader != nullptr)
        mStarted = 0;
    return mStarted != 0 ? E_FAIL : S_OK;
}

void WMAObject::ParseScanAndBuild(CRefObj* stream, CSeekMap*&, NewPeaks*& peaks, double* length, LONG* processed,
                                  LONG dataStart, LONG dataEnd, int cancelled, int, int makePeaks, int, LONG,
                                  int makeBeatMap, IBeatMap*& beatMap, int, int, int, TScanCallback callback,
                                  void* user)
{
    if (makePeaks == 0 && makeBeatMap == 0)
    {
        if (length != nullptr && *length == 0.0)
            *length = static_cast<double>(GetDuration());
        return;
    }
    if (cancelled != 0 || dataStart < 0 || dataEnd <= dataStart || mDestFormat == nullptr ||
        mDestFormat->nAvgBytesPerSec == 0)
        return;
    readers::ScanTargets targets(stream, *mDestFormat, makePeaks, makeBeatMap, peaks, beatMap);
    if (mOpen != 0)
        Close();
    if (!Open(nullptr))
    {
        if (length != nullptr)
            *length = 0.0;
        targets.Cancel();
        return;
    }
    const bool hasRegion = stream != nullptr && stream->GetDataEnd() > stream->GetDataStart();
    if (hasRegion)
        stream->SeekToData(0);

    std::vector<BYTE> buffer(kScanBufferBytes);
    std::int64_t total = 0;
    bool first = true;
    bool paused = false;
    const DWORD sourceAverage = mSourceFormat != nullptr ? mSourceFormat->nAvgBytesPerSec : 0;
    for (;;)
    {
        DWORD virtualBytes = 0;
        if (!paused)
        {
            LONG unused = 0;
            BYTE* out = buffer.data();
            const LONG produced =
                Convert(nullptr, unused, out, kScanBufferBytes, first ? kConversionFirst : kConversionNext);
            first = false;
            if (produced <= 0)
                break;
            total += produced;
            targets.Write(buffer.data(), static_cast<std::uint32_t>(produced));
            virtualBytes = static_cast<DWORD>(static_cast<std::int64_t>(produced) * sourceAverage /
                                              mDestFormat->nAvgBytesPerSec);
            if (processed != nullptr)
                *processed += static_cast<LONG>(virtualBytes);
        }
        else
        {
            Sleep(true);
        }
        if (callback != nullptr)
        {
            const int answer = callback(virtualBytes, user);
            if (answer == 0)
            {
                targets.Cancel();
                Close();
                if (hasRegion)
                    stream->SeekToData(0);
                return;
            }
            if (answer == -1 && !paused)
            {
                Pause();
                paused = true;
            }
            else if (answer != -1 && paused)
            {
                Resume();
                paused = false;
            }
        }
    }
    if (length != nullptr)
    {
        const double ms = static_cast<double>(total) * 1000.0 / mDestFormat->nAvgBytesPerSec;
        *length = std::min(ms, static_cast<double>(GetDuration()));
    }
    targets.Finish();
    Close();
    if (hasRegion)
        stream->SeekToData(0);
}

// ---- CWMABuffer ----

CWMABuffer::CWMABuffer(CWMABuffer& other) : CACMBuffer(other)
{
    mLeftover = nullptr;
    mLeftoverCount = 0;
}

CWMABuffer::~CWMABuffer() = default;

CPCMBuffer* CWMABuffer::Copy()
{
    return new (std::nothrow) CWMABuffer(*this);
}

WMAObject* CWMABuffer::Reader() const
{
    return dynamic_cast<WMAObject*>(mDecoder);
}

BYTE* CWMABuffer::ReadAudioData(int wanted, int& given)
{
    given = 0;
    WMAObject* reader = Reader();
    if (reader == nullptr || wanted < 0)
        return nullptr;
    if (mLeftoverCount > 0 && mLeftoverCount >= wanted)
    {
        BYTE* out = mLeftover;
        mLeftover += wanted;
        mLeftoverCount -= wanted;
        given = wanted;
        return out;
    }
    if (reader->EnableStream(1) == 0)
        return mReadBuffer;
    const TConversionFlag flag = mStreamStarted == 0 ? kConversionFirst : kConversionNext;
    mStreamStarted = 1;

    DWORD source = 0;
    DWORD destination = BufferSanityAdjust(static_cast<DWORD>(wanted - mLeftoverCount), source);
    if (source > reader->GetDataSize())
    {
        source = reader->GetDataSize();
        destination = static_cast<DWORD>(reader->GetConvertedBufferSize(static_cast<LONG>(source)));
    }
    const std::int64_t need = static_cast<std::int64_t>(destination) + mLeftoverCount;
    if (need > 0x7FFFFFFF)
        return mReadBuffer;
    if (mLeftoverCount > 0 && mReadBuffer != nullptr && mReadBufferCapacity >= need)
    {
        std::memmove(mReadBuffer, mLeftover, static_cast<size_t>(mLeftoverCount));
    }
    else if (mLeftoverCount > 0 || mReadBuffer == nullptr || mReadBufferCapacity < need)
    {
        auto* fresh = static_cast<BYTE*>(std::malloc(static_cast<size_t>(need > 0 ? need : 1)));
        if (fresh == nullptr)
            return mReadBuffer;
        if (mLeftoverCount > 0)
            std::memcpy(fresh, mLeftover, static_cast<size_t>(mLeftoverCount));
        std::free(mReadBuffer);
        mReadBuffer = fresh;
        mReadBufferCapacity = static_cast<std::int32_t>(need > 0 ? need : 1);
    }
    mLeftover = nullptr;

    LONG used = static_cast<LONG>(source);
    BYTE* out = mReadBuffer + mLeftoverCount;
    LONG produced = reader->Convert(nullptr, used, out, static_cast<LONG>(destination), flag);
    if (produced < 0)
        produced = 0;
    const std::int64_t total = static_cast<std::int64_t>(produced) + mLeftoverCount;
    if (total > wanted)
    {
        mLeftover = mReadBuffer + wanted;
        mLeftoverCount = static_cast<std::int32_t>(total - wanted);
        given = wanted;
    }
    else
    {
        mLeftover = nullptr;
        mLeftoverCount = 0;
        given = static_cast<int>(total);
    }
    return mReadBuffer;
}

int CWMABuffer::Seek(std::uint64_t position)
{
    if (mInMemory != 0)
    {
        mMemoryPosition = static_cast<std::int32_t>(position);
        return 1;
    }
    std::free(mSourceBuffer);
    mSourceBuffer = nullptr;
    mSourceCapacity = 0;
    WMAObject* reader = Reader();
    if (reader == nullptr || reader->GetDestFormat() == nullptr || reader->GetDestFormat()->nAvgBytesPerSec == 0)
        return 0;
    if (position > 0xFFFFFFFFull ||
        static_cast<DWORD>(reader->GetSourceBufferSize(static_cast<DWORD>(position))) > reader->GetDataSize())
        return 0;
    // A seek before the first read would be lost on a reader not open yet.
    if (reader->EnableStream(1) == 0)
        return 0;
    reader->Seek(static_cast<double>(position) * 1000.0 / reader->GetDestFormat()->nAvgBytesPerSec);
    mLeftover = nullptr;
    mLeftoverCount = 0;
    mStreamStarted = 0;
    return 1;
}

int CWMABuffer::FillShareBuffer(int bytes)
{
    if (bytes <= 0)
        return 0;
    if (mShared == nullptr)
    {
        WMAObject* reader = Reader();
        if (reader == nullptr || reader->EnableStream(1) == 0)
            return 0;
        auto* block = new (std::nothrow) CShareData(static_cast<DWORD>(bytes));
        if (block == nullptr || block->Data() == nullptr)
        {
            if (block != nullptr)
                block->Release();
            return 0;
        }
        Seek(0);
        DWORD filled = 0;
        while (filled < static_cast<DWORD>(bytes))
        {
            LONG unused = 0;
            BYTE* out = block->Data() + filled;
            const LONG produced =
                reader->Convert(nullptr, unused, out, static_cast<LONG>(static_cast<DWORD>(bytes) - filled),
                                kConversionNext);
            if (produced <= 0)
                break;
            filled += static_cast<DWORD>(produced);
        }
        if (filled < static_cast<DWORD>(bytes))
            std::memset(block->Data() + filled, 0, static_cast<size_t>(bytes) - filled);
        Seek(0);
        mShared = block;
        mMemoryPosition = 0;
    }
    mInMemory = 1;
    return 1;
}
