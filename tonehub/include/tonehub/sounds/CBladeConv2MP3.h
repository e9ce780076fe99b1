// The MP3 writer over the "BladeEnc.dll" encoder library (encoder 1): MPEG-1
// at constant bit rates only. The library has no counterpart here, so this
// writer's Create fails (the encoder is reported as not available).
#pragma once
#include "tonehub/sounds/CConv2MP3.h"

class CBladeConv2MP3 : public CConv2MP3
{
public:
    CBladeConv2MP3();

    void SetupConfig(CConv2FileFormat* format, tWAVEFORMATEX* source) override;
    void MakeMostNaturalFormatCallback(CConv2FileFormat* format, tWAVEFORMATEX* source, ACMObject* decoder) override;
    void UpdateSettingsAfterEncoderChange(CConv2FileFormat* format) override;
    void UserMaximumsCallback(CConv2FileFormat* format, CConv2FileFormat* maximums) override;
    bool ValidateFormat(CConv2FileFormat* format) override;
};
