// The WAV writer: a RIFF WAVE file with a 16-byte format chunk, the PCM data
// (converted on the way when source and target differ) and a LIST INFO chunk
// with the song's tags; re-tags a finished file through a copy.
#pragma once
#include "fileutil/CRIFF.h"
#include "tonehub/sounds/CConv2FileObj.h"

class CConv2WaveFile : public CConv2FileObj
{
public:
    CConv2WaveFile();
    ~CConv2WaveFile() override;

    using CConv2FileObj::Create;
    using CConv2FileObj::WriteTag;
    int Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX* source, TMusicInfo* musicInfo) override;
    LONG WriteStreamData(void* data, DWORD bytes, DWORD* consumed) override;
    LONG EndWriteStream() override;
    LONG FinalData(const char* path, const char* software, int* done, TMusicInfo* musicInfo) override;
    LONG WriteTag(const char* path, const char* software, TMusicInfo* musicInfo, CFileObj* file) override;
    void Close() override;
    LONG GetDesiredBufferSize() override { return 17640; }
    void GetFormatFromPreset(CConv2FileFormat* target, std::int32_t preset, _tTagTypedef tagType,
                             _tSoundQualityTypedef quality) override;
    void GetTargetFormatStr(char* text, int size, CConv2FileFormat* format) override;
    double GetBytesToWrite(CConv2FileFormat* format, tWAVEFORMATEX* source, double lengthMs) override;
    void UserMaximumsCallback(CConv2FileFormat* format, CConv2FileFormat* maximums) override;
    bool ValidateFormat(CConv2FileFormat* format) override;

    // One INFO text chunk; returns the even-rounded text length, 0 when the
    // text is empty or the write fails.
    virtual int WriteTagInfoChunk(CRIFF* riff, DWORD id, const char* text);

private:
    // With the engine's CD block alignment set, appends silence until the data
    // is a multiple of it (and of the frame size); false when a write fails.
    bool PadToCDBlock();

    CRIFF m_riff;
    BYTE* m_conversionBuffer = nullptr;
    DWORD m_conversionBufferSize = 0;
    tWAVEFORMATEX m_sourceFormat = {};
    tWAVEFORMATEX m_targetFormat = {};
    ACMObject* m_acm = nullptr;
    int m_acmCallFlag = 1;
};
