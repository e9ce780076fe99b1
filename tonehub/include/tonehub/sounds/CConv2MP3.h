// The MP3 writer: drives an MP3 encoder library of the BladeEnc interface
// (loaded at run time), reserves and writes the ID3 tags, and keeps target
// records on what MPEG audio and the encoder allow. CLameConv2MP3 and
// CBladeConv2MP3 fix the library and its capabilities.
#pragma once
#include "tonehub/sounds/BladeEncInterface.h"
#include "tonehub/sounds/CConv2FileObj.h"
#include "tonehub/sounds/ConverterAvailability.h"

#include <vector>

class CConv2MP3 : public CConv2FileObj
{
public:
    // Capability flags (first byte) and the second byte's dual channel.
    enum : std::uint8_t
    {
        kCanVBR = 0x01,
        kCanVBRHeader = 0x02,
        kCanVBRQuality = 0x04,
        kCanABR = 0x08,
        kCanMPEG1 = 0x10,
        kCanMPEG2 = 0x20,
        kCanMPEG2_5 = 0x40,
        kCanJStereo = 0x80,
    };
    static constexpr std::uint8_t kCanDualChannel = 0x01;

    CConv2MP3();
    ~CConv2MP3() override;

    using CConv2FileObj::Create;
    using CConv2FileObj::WriteTag;
    int Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX* source, TMusicInfo* musicInfo) override;
    LONG WriteStreamData(void* data, DWORD bytes, DWORD* consumed) override;
    LONG EndWriteStream() override;
    LONG FinalData(const char* path, const char* software, int* done, TMusicInfo* musicInfo) override;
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
    LONG WriteTag(const char* path, const char* software, TMusicInfo* musicInfo, CFileObj* file) override;
    LONG ReserveTagSpace() override;

    virtual int GetMP3EncoderType() { return m_encoder; }
    virtual void UpdateSettingsAfterEncoderChange(CConv2FileFormat* format);
    virtual bool GetEncoderDll();
    virtual DWORD GetBitrateForBytesToWrite(CConv2FileFormat* format);
    virtual void SetupConfig(CConv2FileFormat* format, tWAVEFORMATEX* source);

    // The settings text of the settings controls: the Layer-3 form with the
    // flags' suffixes.
    void GetSettingsStr(char* text, int size, CConv2FileFormat* format);
    // Whether the encoder supports the preset's MPEG version.
    bool IsPresetUsable(std::int32_t preset) const;
    // The first and last usable preset numbers (0 when none).
    std::int32_t FirstUsablePreset() const;
    std::int32_t LastUsablePreset() const;
    bool SupportsMpegVersion(std::int32_t version) const;

    bool SupportsVBR() const { return (m_caps & kCanVBR) != 0; }
    bool SupportsVBRXINGHeader() const { return (m_caps & kCanVBRHeader) != 0; }
    bool SupportsVBRQuality() const { return (m_caps & kCanVBRQuality) != 0; }
    bool SupportsABR() const { return (m_caps & kCanABR) != 0; }
    bool SupportsMPEG1() const { return (m_caps & kCanMPEG1) != 0; }
    bool SupportsMPEG2() const { return (m_caps & kCanMPEG2) != 0; }
    bool SupportsMPEG2_5() const { return (m_caps & kCanMPEG2_5) != 0; }
    bool SupportsJStereo() const { return (m_caps & kCanJStereo) != 0; }
    bool SupportsDualChannel() const { return (m_caps2 & kCanDualChannel) != 0; }

protected:
    // The format text, simple (GetTargetFormatStr) or Layer-3 form.
    void FormatText(char* text, int size, CConv2FileFormat* format, bool layer3);
    // The entry points of the writer's library, bound by Create.
    bool BindEntryPoints();
    void FreeBuffers();
    // Encodes one block of at most the input buffer's worth of source bytes.
    LONG EncodeBlock(const BYTE* data, DWORD bytes);

    std::vector<BYTE> m_config;
    int m_encoder = 0;
    DWORD m_silence = 0;
    std::int32_t m_tagBytes = 0;
    std::uint8_t m_caps = 0;
    std::uint8_t m_caps2 = 0;
    std::vector<BYTE> m_output;
    std::vector<BYTE> m_input;
    DWORD m_outputSize = 0;
    DWORD m_inputSize = 0;
    DWORD m_samplesPerChunk = 0;
    WAVEFORMATEX m_source{};
    BEINITSTREAM m_beInitStream = nullptr;
    BEENCODECHUNK m_beEncodeChunk = nullptr;
    BEDEINITSTREAM m_beDeinitStream = nullptr;
    BECLOSESTREAM m_beCloseStream = nullptr;
    HBE_STREAM m_stream = 0;
    bool m_streamOpen = false;
    std::int32_t m_mode = 0;
    // Samples of other widths are converted to 16 bits on the way in.
    std::vector<short> m_widened;
};
