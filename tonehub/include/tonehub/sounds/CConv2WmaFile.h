// The Windows Media Audio writer: encodes PCM through the Windows Media
// wrapper library (WMWriterInterfaces.h), sets the attributes of a finished
// file through its metadata editor, and keeps target records on the WMA
// presets, rates and per-rate bit-rate ranges.
#pragma once
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/WMWriterInterfaces.h"

#include <vector>

// One row of the per-rate bit-rate ranges (kbit/s; forced channels 0: none).
struct WMARateRow
{
    DWORD sampleRate;
    int forcedChannels;
    DWORD monoMin;
    DWORD stereoMin;
    DWORD monoMax;
    DWORD stereoMax;
    DWORD monoDefault;
    DWORD stereoDefault;
};

struct WMAPreset
{
    const char* nameKey;
    DWORD bitRate;
    DWORD sampleRate;
    WORD channels;
};

constexpr int kWMAFirstPreset = 1;
constexpr int kWMALastPreset = 8;
constexpr int kWMADefaultPreset = 7;
extern const DWORD kWMABitRates[18];
extern const DWORD kWMASampleRates[7];
extern const WMARateRow kWMARateRows[7];
// The row of preset 1 to 8, null for other numbers.
const WMAPreset* GetWMAPreset(int preset);
// The index of the rate's row, -1 when none.
int FindWMARateRow(DWORD sampleRate);
// The WMA format text of a bit rate, rate and channel count.
void GetWMAFormatString(char* text, int size, DWORD bitRate, DWORD sampleRate, int channels);
// The preset's bit rate, rate and channels (16 bits), then the tag type.
void GetFormatFromPreset(CConv2FileFormat* format, int preset, _tTagTypedef tagType);

class CConv2WmaFile : public CConv2FileObj
{
public:
    CConv2WmaFile();
    ~CConv2WmaFile() override;

    using CConv2FileObj::Create;
    using CConv2FileObj::WriteTag;
    int IsOpen() override;
    void Close() override;
    int Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX* source, TMusicInfo* musicInfo) override;
    LONG WriteStreamData(void* data, DWORD bytes, DWORD* consumed) override;
    LONG EndWriteStream() override;
    LONG FinalData(const char* path, const char* software, int* done, TMusicInfo* musicInfo) override;
    LONG WriteTag(const char* path, const char* software, TMusicInfo* musicInfo, CFileObj* file) override;
    void GetFormatFromPreset(CConv2FileFormat* target, std::int32_t preset, _tTagTypedef tagType,
                             _tSoundQualityTypedef quality) override;
    void GetTargetFormatStr(char* text, int size, CConv2FileFormat* format) override;
    void GetTargetFormat(CConv2FileFormat* target, CConv2FileFormat* user, CPCMSound* sound) override;
    void GetTargetFormat(CConv2FileFormat* target, CConv2FileFormat* user, tWAVEFORMATEX* source,
                         TMusicInfo* musicInfo, ACMObject* decoder) override;
    LONG GetDesiredBufferSize() override;
    double GetBytesToWrite(CConv2FileFormat* format, tWAVEFORMATEX* source, double lengthMs) override;
    void MakeMostNaturalFormatCallback(CConv2FileFormat* format, tWAVEFORMATEX* source, ACMObject* decoder) override;
    void UserMaximumsCallback(CConv2FileFormat* format, CConv2FileFormat* maximums) override;
    bool ValidateFormat(CConv2FileFormat* format) override;

    virtual bool GetEncoderDll();

    bool SetAttribute(const char* name, WMT_ATTR_DATATYPE type, const BYTE* data, WORD length);
    bool SetAttributeString(const char* name, const char* text);
    // The codec's output formats (cached); null when the wrapper cannot list them.
    WAVEFORMATEX* GetAvailableOutputFormats();
    int NumAvailableOutputFormats();
    bool IsWMAFormatAvailable(int preset);
    int NumPresetWMAFormatsAvailable();

    // Nearest WMA bit rate; a value at the midpoint goes down.
    static DWORD FindMostNaturalWMABitRate(DWORD kbits);
    static int MakeMostNaturalWMABitrateFromC2FFSettings(CConv2FileFormat* format);
    static int ChooseWMAChannels(CConv2FileFormat* format);

private:
    IWMWriter* m_writer = nullptr;
    IWMMetadataEditor* m_editor = nullptr;
    IWMHeaderInfoEdit* m_headerInfo = nullptr;
    DWORD m_streamTimeMs = 0;
    DWORD m_bitRate = 0;
    double m_encodedBytesPerSec = 0;
    double m_sourceBytesPerSec = 0;
    std::int32_t m_estimatedWritten = 0;
    DWORD m_targetBytesPerSec = 0;
    std::vector<WAVEFORMATEX> m_formats;
    bool m_formatsListed = false;
    WMCREATEWRITER m_createWriter = nullptr;
    WMCREATEEDITOR m_createEditor = nullptr;
    GENERATEPROFILE m_generateProfile = nullptr;
    RELEASEPROFILE m_releaseProfile = nullptr;
    GENERATECODECLIST m_generateCodecList = nullptr;
};
