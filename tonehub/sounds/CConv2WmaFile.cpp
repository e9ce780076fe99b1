#include "tonehub/sounds/CConv2WmaFile.h"

#include "WriterFileHelpers.h"

#include "platform/lasterror.h"
#include "platform/text.h"
#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CPCMSound.h"
#include "tonehub/sounds/ConverterAvailability.h"
#include "tonehub/sounds/EngineTextFormat.h"

#include "ReaderScan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

const DWORD kWMABitRates[18] = {5, 6, 8, 10, 12, 16, 20, 22, 32, 36, 40, 48, 64, 80, 96, 128, 160, 192};
const DWORD kWMASampleRates[7] = {48000, 44100, 32000, 22050, 16000, 11025, 8000};
const WMARateRow kWMARateRows[7] = {
    {44100, 0, 32, 32, 48, 192, 48, 160}, {48000, 2, 128, 128, 192, 192, 192, 192},
    {32000, 0, 20, 32, 20, 48, 20, 48},   {22050, 0, 16, 22, 20, 32, 20, 32},
    {16000, 0, 10, 20, 20, 20, 20, 20},   {11025, 1, 8, 8, 8, 8, 8, 8},
    {8000, 0, 5, 12, 8, 12, 8, 12},
};

namespace
{
constexpr DWORD kErrWriter = 0x20000111;
constexpr DWORD kErrEntryPoint = 0x20000114;
constexpr DWORD kErrAttribute = 0x20000115;
constexpr size_t kMaxPathChars = 520;

const WMAPreset kPresets[8] = {
    {"IDS_WMA_PRESET_PHONE", 8, 8000, 1},     {"IDS_WMA_PRESET_AM", 20, 16000, 1},
    {"IDS_WMA_PRESET_FM", 32, 22050, 2},      {"IDS_WMA_PRESET_HI_MONO", 48, 44100, 1},
    {"IDS_WMA_PRESET_RADIO", 64, 44100, 2},   {"IDS_WMA_PRESET_TAPE", 96, 44100, 2},
    {"IDS_WMA_PRESET_CD", 128, 44100, 2},     {"IDS_WMA_PRESET_STUDIO", 192, 44100, 2},
};

// The 24000 and 12000 Hz rates count as 22050 and 11025.
void foldRate(CConv2FileFormat* f)
{
    if (f->wfx.nSamplesPerSec == 24000)
        f->wfx.nSamplesPerSec = 22050;
    else if (f->wfx.nSamplesPerSec == 12000)
        f->wfx.nSamplesPerSec = 11025;
}

bool widePath(const char* path, std::u16string& out)
{
    if (path == nullptr || path[0] == 0)
        return false;
    out = pv::ToUtf16(path);
    return !out.empty() && out.size() < kMaxPathChars;
}

std::string engineText(const char* key)
{
    char text[512] = {};
    readers::EngineText(key, text, sizeof(text));
    return text;
}
} // namespace

const WMAPreset* GetWMAPreset(int preset)
{
    return preset >= kWMAFirstPreset && preset <= kWMALastPreset ? &kPresets[preset - 1] : nullptr;
}

int FindWMARateRow(DWORD sampleRate)
{
    for (int i = 0; i < 7; ++i)
        if (kWMARateRows[i].sampleRate == sampleRate)
            return i;
    return -1;
}

namespace
{
// The rate row of the record's rate once folded; -1 for no record or no row.
int foldedRateRow(CConv2FileFormat* f)
{
    if (f == nullptr)
        return -1;
    foldRate(f);
    return FindWMARateRow(f->wfx.nSamplesPerSec);
}
} // namespace

void GetWMAFormatString(char* text, int size, DWORD bitRate, DWORD sampleRate, int channels)
{
    if (text == nullptr || size <= 0)
        return;
    char pattern[256];
    EnginePattern("IDS_WMA_FORMAT_DESC", "ddds", "%d kbit/s, %d.%03d kHz, %s", pattern, sizeof(pattern));
    const std::string mode = engineText(channels == 1 ? "IDS_MONO_CB_ITEM" : "IDS_STEREO_CB_ITEM");
    std::snprintf(text, static_cast<size_t>(size), pattern, static_cast<int>(bitRate),
                  static_cast<int>(sampleRate / 1000), static_cast<int>(sampleRate % 1000), mode.c_str());
}

void GetFormatFromPreset(CConv2FileFormat* format, int preset, _tTagTypedef tagType)
{
    if (format == nullptr)
        return;
    if (const WMAPreset* row = GetWMAPreset(preset))
    {
        format->bitRate = row->bitRate;
        format->wfx.nSamplesPerSec = row->sampleRate;
        format->wfx.nChannels = row->channels;
        format->wfx.wBitsPerSample = 16;
        format->CalcBlockAlignNAvgBytesPerSec();
    }
    format->tagType = tagType;
}

CConv2WmaFile::CConv2WmaFile()
{
    m_conversionType = kConvWma;
    m_formatTag = kFormatTagWma;
    m_defaultExt = "wma";
    m_tagType = kTagWmaAttributes;
}

CConv2WmaFile::~CConv2WmaFile()
{
    Close();
}

bool CConv2WmaFile::GetEncoderDll()
{
    HENCODERLIB library = LoadLibraryWMAEncoder();
    if (library == nullptr)
        return false;
    m_createWriter = reinterpret_cast<WMCREATEWRITER>(GetEncoderProcAddress(library, "Orvendale_WMCreateWriter"));
    m_createEditor = reinterpret_cast<WMCREATEEDITOR>(GetEncoderProcAddress(library, "Orvendale_WMCreateEditor"));
    m_generateProfile = reinterpret_cast<GENERATEPROFILE>(GetEncoderProcAddress(library, "Orvendale_GenerateProfile"));
    m_releaseProfile = reinterpret_cast<RELEASEPROFILE>(GetEncoderProcAddress(library, "Orvendale_ReleaseProfile"));
    m_generateCodecList =
        reinterpret_cast<GENERATECODECLIST>(GetEncoderProcAddress(library, "Orvendale_GenerateCodecList"));
    if (m_createWriter == nullptr || m_createEditor == nullptr || m_generateProfile == nullptr ||
        m_releaseProfile == nullptr)
    {
        SetLastError(kErrEntryPoint);
        return false;
    }
    return true;
}

int CConv2WmaFile::IsOpen()
{
    return m_writer != nullptr ? 1 : 0;
}

void CConv2WmaFile::Close()
{
    if (m_headerInfo != nullptr)
    {
        m_headerInfo->Release();
        m_headerInfo = nullptr;
    }
    if (m_writer != nullptr)
    {
        m_writer->Flush();
        m_writer->Release();
        m_writer = nullptr;
    }
    if (m_editor != nullptr)
    {
        m_editor->Flush();
        m_editor->Close();
        m_editor->Release();
        m_editor = nullptr;
    }
    CFileObj::Close();
}

int CConv2WmaFile::Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX* source, TMusicInfo*)
{
    if (target == nullptr || source == nullptr || !GetEncoderDll())
        return 0;
    std::u16string wide;
    if (!widePath(path, wide))
        return 0;
    std::snprintf(m_path, sizeof(m_path), "%s", path);
    const auto fail = [this](DWORD code) {
        SetLastError(code);
        Close();
        return 0;
    };
    if (m_createWriter(nullptr, &m_writer, wide.c_str()) != S_OK || m_writer == nullptr)
        return fail(kErrWriter);
    SetLastError(0);
    const WMProfileRequest request = {target->bitRate * 1000, kFormatTagWma, target->wfx.nSamplesPerSec,
                                      target->wfx.nChannels};
    IWMProfile* profile = nullptr;
    if (m_generateProfile(&request, &profile) != S_OK || profile == nullptr)
    {
        const DWORD code = GetLastError();
        return fail(code >= WMA_ERR_PROFILE_FORMAT && code <= WMA_ERR_PROFILE_CODEC ? code : kErrWriter);
    }
    const HRESULT set = m_writer->SetProfile(profile);
    m_releaseProfile(&profile);
    if (set != S_OK)
        return fail(kErrWriter);
    WAVEFORMATEX input = *source;
    input.cbSize = 0;
    if (m_writer->SetInputProps(0, &input) != S_OK)
        return fail(kErrWriter);
    m_targetBytesPerSec = target->wfx.nAvgBytesPerSec;
    m_bitRate = target->bitRate;
    m_encodedBytesPerSec = m_bitRate * 125.0;
    m_sourceBytesPerSec = source->nAvgBytesPerSec;
    m_streamTimeMs = 0;
    m_estimatedWritten = 0;
    const HRESULT begun = m_writer->BeginWriting();
    if (begun != S_OK)
        return fail(begun == WM_E_OUTOFMEMORY ? SND_ERR_NO_MEM : kErrWriter);
    return 1;
}

LONG CConv2WmaFile::WriteStreamData(void* data, DWORD bytes, DWORD* consumed)
{
    if (consumed != nullptr)
        *consumed = 0;
    if (m_writer == nullptr)
        return -1;
    const auto fail = [this]() -> LONG {
        if (m_writer != nullptr)
            m_writer->EndWriting();
        SetLastError(kErrWriter);
        Close();
        return -1;
    };
    if ((data == nullptr && bytes != 0) || m_sourceBytesPerSec <= 0)
        return fail();
    INSSBufferWritable* sample = nullptr;
    if (m_writer->AllocateSample(bytes, &sample) != S_OK || sample == nullptr)
        return fail();
    BYTE* buffer = nullptr;
    DWORD room = 0;
    sample->GetBufferAndLength(&buffer, &room);
    const DWORD copied = std::min(bytes, room);
    if (copied > 0)
        std::memcpy(buffer, data, copied);
    sample->SetLength(copied);
    const HRESULT written =
        m_writer->WriteSample(0, static_cast<QWORD>(m_streamTimeMs) * 10000, 0, sample);
    sample->Release();
    if (written != S_OK)
        return fail();
    const auto estimate = static_cast<LONG>(copied * m_encodedBytesPerSec / m_sourceBytesPerSec);
    m_estimatedWritten += estimate;
    m_streamTimeMs += static_cast<DWORD>(copied * 1000.0 / m_sourceBytesPerSec);
    if (consumed != nullptr)
        *consumed = copied;
    return estimate;
}

LONG CConv2WmaFile::EndWriteStream()
{
    if (m_writer == nullptr)
        return -1;
    return m_writer->EndWriting() == S_OK ? 0 : -1;
}

LONG CConv2WmaFile::FinalData(const char*, const char*, int* done, TMusicInfo*)
{
    if (done != nullptr)
        *done = 1;
    return 0;
}

LONG CConv2WmaFile::GetDesiredBufferSize()
{
    return static_cast<LONG>(m_targetBytesPerSec);
}

bool CConv2WmaFile::SetAttribute(const char* name, WMT_ATTR_DATATYPE type, const BYTE* data, WORD length)
{
    if (m_headerInfo == nullptr || name == nullptr)
    {
        SetLastError(kErrAttribute);
        return false;
    }
    const std::u16string wideName = pv::Utf8ToUtf16(name);
    const HRESULT result = m_headerInfo->SetAttribute(0, wideName.c_str(), type, data, length);
    if (result == S_OK || result == WM_E_NOTIMPL)
        return true;
    SetLastError(kErrAttribute);
    Close();
    return false;
}

bool CConv2WmaFile::SetAttributeString(const char* name, const char* text)
{
    if (text == nullptr)
        return false;
    std::u16string wide = pv::ToUtf16(text);
    if (wide.empty() && text[0] != 0)
        return false;
    if (wide.size() >= 2048)
        wide.resize(2047);
    // The text, its terminator and one further zero character.
    std::string bytes = pv::Utf16ToLEBytes(wide, true);
    bytes.append(2, '\0');
    return SetAttribute(name, WMT_TYPE_STRING, reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<WORD>(bytes.size()));
}

LONG CConv2WmaFile::WriteTag(const char* path, const char* software, TMusicInfo* musicInfo, CFileObj*)
{
    if (m_tagType == kTagNone)
        return 0;
    std::u16string wide;
    if (!widePath(path, wide))
        return 0;
    if (IsOpen() || m_editor != nullptr)
        Close();
    if (m_createEditor == nullptr && !GetEncoderDll())
        return 0;
    if (m_createEditor(&m_editor) != S_OK || m_editor == nullptr || m_editor->Open(wide.c_str()) != S_OK)
    {
        SetLastError(kErrWriter);
        Close();
        return -1;
    }
    if (m_editor->QueryHeaderInfo(&m_headerInfo) != S_OK || m_headerInfo == nullptr)
    {
        Close();
        return -1;
    }
    std::unique_ptr<TMusicInfo> made;
    if (musicInfo == nullptr)
    {
        made.reset(new (std::nothrow) TMusicInfo());
        if (!made)
        {
            SetLastError(SND_ERR_NO_MEM);
            Close();
            return -1;
        }
        musicInfo = made.get();
    }
    TMusicInfo& info = *musicInfo;
    if (info.title[0] == 0)
    {
        std::string title;
        CreateDefaultTagTitleString(path, title);
        std::snprintf(info.title, sizeof(info.title), "%s", title.c_str());
    }
    if (!SetAttributeString("Title", info.title) ||
        (info.artist[0] != 0 && !SetAttributeString("Author", info.artist)) ||
        (info.album[0] != 0 && !SetAttributeString("WM/AlbumTitle", info.album)))
    {
        Close();
        return -1;
    }
    if (info.encoder[0] == 0 && software != nullptr)
        std::snprintf(info.encoder, sizeof(info.encoder), "%.1023s", software);
    if (info.comment[0] != 0 && !SetAttributeString("Description", info.comment))
    {
        Close();
        return -1;
    }
    if (info.copyright[0] != 0 && !SetAttributeString("Copyright", info.copyright))
    {
        // An attribute failure is reported, never counted as written.
        Close();
        return -1;
    }
    bool ok = true;
    if (info.cdIdentifierLength > 0)
        ok = SetAttribute("WM/MCDI", WMT_TYPE_BINARY, info.cdIdentifier,
                          static_cast<WORD>(std::min<std::int32_t>(info.cdIdentifierLength, sizeof(info.cdIdentifier)))) &&
             ok;
    char number[64];
    if (info.track >= 0)
    {
        std::snprintf(number, sizeof(number), "%02d", std::max(info.track, 1));
        ok = SetAttributeString("WM/TrackNumber", number) && ok;
    }
    if (info.genreText[0] == 0 && info.genreIndex >= 0 && info.genreIndex < 255)
        writerfiles::GenreIndexText(info.genreIndex, info.genreText, sizeof(info.genreText));
    if (info.genreText[0] != 0)
        ok = SetAttributeString("WM/Genre", info.genreText) && ok;
    if (info.year >= 1000 && info.year <= 3000)
    {
        std::snprintf(number, sizeof(number), "%d", info.year);
        ok = SetAttributeString("WM/Year", number) && ok;
    }
    if (info.track >= 1 && info.track <= 99)
    {
        if (info.totalTracks > 99)
            std::snprintf(number, sizeof(number), "%d", info.track);
        else
            std::snprintf(number, sizeof(number), "%d/%d", info.track, info.totalTracks > 0 ? info.totalTracks : 1);
        ok = SetAttributeString("WM/Track", number) && ok;
    }
    // Closing flushes the editor: the file is rewritten with the attributes.
    HRESULT flushed = S_OK;
    if (m_editor != nullptr)
        flushed = m_editor->Flush();
    Close();
    if (!ok || flushed != S_OK)
    {
        SetLastError(kErrAttribute);
        return -1;
    }
    return 0;
}

WAVEFORMATEX* CConv2WmaFile::GetAvailableOutputFormats()
{
    if (!m_formatsListed)
    {
        m_formatsListed = true;
        HENCODERLIB library = LoadLibraryWMAEncoder();
        auto list = reinterpret_cast<GENERATECODECLIST>(GetEncoderProcAddress(library, "Orvendale_GenerateCodecList"));
        DWORD count = 0;
        if (list != nullptr && list(nullptr, &count) == S_OK && count > 0)
        {
            m_formats.resize(count);
            WAVEFORMATEX* buffer = m_formats.data();
            if (list(&buffer, &count) == S_OK)
                m_formats.resize(count);
            else
                m_formats.clear();
        }
    }
    return m_formats.empty() ? nullptr : m_formats.data();
}

int CConv2WmaFile::NumAvailableOutputFormats()
{
    GetAvailableOutputFormats();
    return static_cast<int>(m_formats.size());
}

bool CConv2WmaFile::IsWMAFormatAvailable(int preset)
{
    const WMAPreset* row = GetWMAPreset(preset);
    if (row == nullptr)
        return false;
    CConv2WmaFile probe;
    const WAVEFORMATEX* formats = probe.GetAvailableOutputFormats();
    const int count = probe.NumAvailableOutputFormats();
    for (int i = 0; formats != nullptr && i < count; ++i)
    {
        const long long diff = static_cast<long long>(row->bitRate) * 1000 - formats[i].nAvgBytesPerSec * 8LL;
        if (diff > -249 && diff < 249 && formats[i].nSamplesPerSec == row->sampleRate &&
            formats[i].nChannels == row->channels)
            return true;
    }
    return false;
}

int CConv2WmaFile::NumPresetWMAFormatsAvailable()
{
    int count = 0;
    for (int preset = kWMAFirstPreset; preset <= kWMALastPreset; ++preset)
        if (IsWMAFormatAvailable(preset))
            ++count;
    return count;
}

DWORD CConv2WmaFile::FindMostNaturalWMABitRate(DWORD kbits)
{
    const DWORD* t = kWMABitRates;
    const int n = 18;
    if (kbits >= t[n - 1])
        return t[n - 1];
    if (kbits <= t[0])
        return t[0];
    for (int i = n - 1; i > 0; --i)
    {
        if (kbits == t[i])
            return t[i];
        if (kbits > t[i - 1] && kbits < t[i])
            return (t[i - 1] + t[i]) / 2 < kbits ? t[i] : t[i - 1];
    }
    return t[0];
}

int CConv2WmaFile::ChooseWMAChannels(CConv2FileFormat* f)
{
    const int index = foldedRateRow(f);
    if (index < 0)
        return -1;
    const WMARateRow& row = kWMARateRows[index];
    if (row.forcedChannels != 0)
    {
        f->wfx.nChannels = static_cast<WORD>(row.forcedChannels);
        f->CalcBlockAlignNAvgBytesPerSec();
        return index;
    }
    const DWORD b = f->bitRate;
    const bool stereo = b >= row.stereoMin && b <= row.stereoMax;
    const bool mono = b >= row.monoMin && b <= row.monoMax;
    if (stereo && !mono)
        f->wfx.nChannels = 2;
    else if (mono && !stereo)
        f->wfx.nChannels = 1;
    else if (!stereo && !mono)
        return -1;
    f->CalcBlockAlignNAvgBytesPerSec();
    return index;
}

int CConv2WmaFile::MakeMostNaturalWMABitrateFromC2FFSettings(CConv2FileFormat* f)
{
    const int index = foldedRateRow(f);
    if (index < 0)
        return -1;
    const WMARateRow& row = kWMARateRows[index];
    if (row.forcedChannels != 0)
        f->wfx.nChannels = static_cast<WORD>(row.forcedChannels);
    const bool mono = f->wfx.nChannels == 1;
    const DWORD low = mono ? row.monoMin : row.stereoMin;
    const DWORD high = mono ? row.monoMax : row.stereoMax;
    if (f->bitRate == 0)
        f->bitRate = mono ? row.monoDefault : row.stereoDefault;
    else if (f->bitRate > high)
        f->bitRate = high;
    else if (f->bitRate < low)
        f->bitRate = low;
    f->CalcBlockAlignNAvgBytesPerSec();
    return index;
}

void CConv2WmaFile::MakeMostNaturalFormatCallback(CConv2FileFormat* f, tWAVEFORMATEX*, ACMObject*)
{
    if (f == nullptr)
        return;
    if (f->tagType != kTagNone && f->tagType != kTagWmaAttributes)
        f->tagType = kTagWmaAttributes;
    foldRate(f);
    if (f->bitRate != 0)
        f->bitRate = FindMostNaturalWMABitRate(f->bitRate);
    MakeMostNaturalWMABitrateFromC2FFSettings(f);
}

void CConv2WmaFile::UserMaximumsCallback(CConv2FileFormat* f, CConv2FileFormat* m)
{
    if (f == nullptr || m == nullptr)
        return;
    f->wfx.wBitsPerSample = 16;
    if (f->tagType != kTagNone && m->tagType == kTagNone)
        f->tagType = kTagNone;
    f->bitRate = FindMostNaturalWMABitRate(std::min(f->bitRate, m->bitRate));
    MakeMostNaturalWMABitrateFromC2FFSettings(f);
}

bool CConv2WmaFile::ValidateFormat(CConv2FileFormat* f)
{
    if (f == nullptr || f->wfx.wFormatTag != kFormatTagWma)
        return false;
    if (std::find(std::begin(kWMABitRates), std::end(kWMABitRates), f->bitRate) == std::end(kWMABitRates) ||
        std::find(std::begin(kWMASampleRates), std::end(kWMASampleRates), f->wfx.nSamplesPerSec) ==
            std::end(kWMASampleRates))
        return false;
    if (f->usePreset != 0 && GetWMAPreset(f->preset) == nullptr)
        return false;
    if ((f->tagType != kTagNone && f->tagType != kTagWmaAttributes) || f->soundQuality > kQualityFollowSourceCapped ||
        f->wfx.cbSize != kConv2FileFormatSettingsSize)
        return false;
    f->wfx.wBitsPerSample = 16;
    return f->Validate();
}

void CConv2WmaFile::GetTargetFormat(CConv2FileFormat* target, CConv2FileFormat* user, CPCMSound* sound)
{
    writerfiles::TargetFormatFromStoredSource(*this, target, user, sound);
}

void CConv2WmaFile::GetTargetFormat(CConv2FileFormat* target, CConv2FileFormat* user, tWAVEFORMATEX* source,
                                    TMusicInfo* musicInfo, ACMObject* decoder)
{
    if (user != nullptr)
    {
        user->tagType = user->tagType != kTagNone ? kTagWmaAttributes : kTagNone;
        m_tagType = static_cast<_tTagTypedef>(user->tagType);
    }
    CConv2FileObj::GetTargetFormat(target, user, source, musicInfo, decoder);
}

void CConv2WmaFile::GetFormatFromPreset(CConv2FileFormat* target, std::int32_t preset, _tTagTypedef tagType,
                                        _tSoundQualityTypedef quality)
{
    if (target == nullptr)
        return;
    CConv2FileObj::GetFormatFromPreset(target, preset, tagType, quality);
    if (const WMAPreset* row = GetWMAPreset(target->preset))
    {
        target->bitRate = row->bitRate;
        target->wfx.nSamplesPerSec = row->sampleRate;
        target->wfx.nChannels = row->channels;
        target->wfx.wBitsPerSample = 16;
        target->CalcBlockAlignNAvgBytesPerSec();
    }
}

void CConv2WmaFile::GetTargetFormatStr(char* text, int size, CConv2FileFormat* format)
{
    if (text == nullptr || size <= 0)
        return;
    text[0] = 0;
    if (format != nullptr)
        GetWMAFormatString(text, size, format->bitRate, format->wfx.nSamplesPerSec, format->wfx.nChannels);
}

double CConv2WmaFile::GetBytesToWrite(CConv2FileFormat* format, tWAVEFORMATEX*, double lengthMs)
{
    if (format == nullptr)
        return 0;
    if (lengthMs < 0 && CFileObj::IsOpen())
        lengthMs = writerfiles::LoadedLength(*this);
    if (lengthMs < 0)
        return 0;
    return static_cast<double>(format->bitRate / 8) * lengthMs;
}
