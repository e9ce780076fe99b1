// The MP3 writer over the "Lame_enc.dll" encoder library (encoder 0): every
// MPEG version, variable and average bit rates, joint stereo and the VBR header.
#pragma once
#include "tonehub/sounds/CConv2MP3.h"

class CLameConv2MP3 : public CConv2MP3
{
public:
    CLameConv2MP3();

    using CConv2MP3::Create;
    int Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX* source, TMusicInfo* musicInfo) override;
    LONG FinalData(const char* path, const char* software, int* done, TMusicInfo* musicInfo) override;
    void SetupConfig(CConv2FileFormat* format, tWAVEFORMATEX* source) override;
    void MakeMostNaturalFormatCallback(CConv2FileFormat* format, tWAVEFORMATEX* source, ACMObject* decoder) override;
    void UpdateSettingsAfterEncoderChange(CConv2FileFormat* format) override;
    void UserMaximumsCallback(CConv2FileFormat* format, CConv2FileFormat* maximums) override;
    bool ValidateFormat(CConv2FileFormat* format) override;

private:
    BEWRITEVBRHEADER m_beWriteVBRHeader = nullptr;
};
