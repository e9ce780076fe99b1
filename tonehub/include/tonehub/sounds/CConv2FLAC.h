// The FLAC writer: hands interleaved PCM to libFLAC++'s file encoder, which
// frames and writes the stream into a C file stream of the writer's own.
#pragma once
#include "tonehub/sounds/CConv2FileObj.h"

#include <cstdint>
#include <cstdio>

class MyFLACEncoder;

class CConv2FLAC : public CConv2FileObj
{
public:
    CConv2FLAC();
    ~CConv2FLAC() override;

    using CConv2FileObj::Create;
    int IsOpen() override;
    void Close() override;
    int Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX* source, TMusicInfo* musicInfo) override;
    LONG WriteStreamData(void* data, DWORD bytes, DWORD* consumed) override;
    LONG EndWriteStream() override;
    LONG FinalData(const char* path, const char* software, int* done, TMusicInfo* musicInfo) override;
    void GetFormatFromPreset(CConv2FileFormat* target, std::int32_t preset, _tTagTypedef tagType,
                             _tSoundQualityTypedef quality) override;
    void GetTargetFormatStr(char* text, int size, CConv2FileFormat* format) override;
    double GetBytesToWrite(CConv2FileFormat* format, tWAVEFORMATEX* source, double lengthMs) override;
    bool ValidateFormat(CConv2FileFormat* format) override;

private:
    MyFLACEncoder* m_encoder = nullptr;
    CConv2FileFormat m_target;
    std::int32_t m_blockAlign = 0;
    std::int32_t m_channels = 0;
    std::uint32_t m_sampleRate = 0;
    std::int32_t m_bitsPerSample = 0;
    FILE* m_file = nullptr;
    bool m_fileOwnedByEncoder = false;
    std::int32_t* m_samples = nullptr;
    std::int32_t m_sampleCapacity = 0;
};
