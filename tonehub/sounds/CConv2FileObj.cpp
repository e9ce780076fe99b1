#include "tonehub/sounds/CConv2FileObj.h"

#include "tonehub/sounds/ACMObject.h"
#include "tonehub/sounds/CPCMSound.h"

#include <cstring>

CConv2FileObj::CConv2FileObj() = default;

CConv2FileObj::~CConv2FileObj() = default;

int CConv2FileObj::Create(const char* path, CConv2FileFormat* target, CPCMSound* sound, TMusicInfo* musicInfo)
{
    return Create(path, target, sound != nullptr ? sound->Format() : nullptr, musicInfo);
}

int CConv2FileObj::Create(const char* path, CConv2FileFormat*, tWAVEFORMATEX*, TMusicInfo*)
{
    return CFileObj::Create(path);
}

_tFileConversionTypedef CConv2FileObj::GetConversionType()
{
    return static_cast<_tFileConversionTypedef>(m_conversionType);
}

int CConv2FileObj::GetFormatType()
{
    return static_cast<int>(m_formatTag);
}

const char* CConv2FileObj::DefaultExt()
{
    return m_defaultExt.c_str();
}

LONG CConv2FileObj::WriteStreamData(void*, DWORD, DWORD*)
{
    return -1;
}

LONG CConv2FileObj::EndWriteStream()
{
    return -1;
}

LONG CConv2FileObj::FinalData(const char*, const char*, int* done, TMusicInfo*)
{
    if (done != nullptr)
        *done = 0;
    return -1;
}

void CConv2FileObj::GetFormatFromPreset(CConv2FileFormat* target, std::int32_t preset, _tTagTypedef tagType,
                                        _tSoundQualityTypedef quality)
{
    if (target == nullptr)
        return;
    if (preset == -1)
        preset = DefaultPresetForConversionType(static_cast<_tFileConversionTypedef>(target->conversionType));
    if (tagType != kTagKeep)
        target->tagType = tagType;
    if (quality != kQualityKeep)
        target->SetSoundQuality(quality);
    target->preset = preset;
}

void CConv2FileObj::GetTargetFormatStr(char* text, int size, CConv2FileFormat*)
{
    if (text != nullptr && size > 0)
        text[0] = '\0';
}

void CConv2FileObj::GetTargetFormat(CConv2FileFormat* target, CConv2FileFormat* user, CPCMSound* sound)
{
    if (sound == nullptr)
        return;
    ACMObject* decoder = sound->GetACMObj();
    tWAVEFORMATEX* source = decoder != nullptr && decoder->GetDestFormat() != nullptr ? decoder->GetDestFormat()
                                                                                       : sound->Format();
    GetTargetFormat(target, user, source, sound->GetMusicInfo(), decoder);
}

void CConv2FileObj::GetTargetFormat(CConv2FileFormat* target, CConv2FileFormat* user, tWAVEFORMATEX* source,
                                    TMusicInfo* musicInfo, ACMObject* decoder)
{
    if (target != nullptr)
        target->SmartCopy(static_cast<WORD>(m_formatTag), user, source, this, musicInfo, decoder);
}

LONG CConv2FileObj::GetDesiredBufferSize()
{
    return -1;
}

double CConv2FileObj::GetBytesToWrite(CConv2FileFormat*, tWAVEFORMATEX*, double)
{
    return 0;
}

void CConv2FileObj::MakeMostNaturalFormatCallback(CConv2FileFormat*, tWAVEFORMATEX*, ACMObject*) {}

void CConv2FileObj::UserMaximumsCallback(CConv2FileFormat*, CConv2FileFormat*) {}

bool CConv2FileObj::ValidateFormat(CConv2FileFormat*)
{
    return false;
}

void CConv2FileObj::SetTagType(_tTagTypedef tagType)
{
    m_tagType = tagType;
}

LONG CConv2FileObj::WriteTag(const char* path, const char* software, CPCMSound* sound)
{
    if (sound == nullptr)
        return WriteTag(path, software, static_cast<TMusicInfo*>(nullptr), nullptr);
    return WriteTag(path, software, sound->GetMusicInfo(), dynamic_cast<CFileObj*>(sound->GetRefObj()));
}

LONG CConv2FileObj::WriteTag(const char*, const char*, TMusicInfo*, CFileObj*)
{
    return 0;
}

LONG CConv2FileObj::ReserveTagSpace()
{
    return 0;
}

void CConv2FileObj::CreateDefaultTagTitleString(const char* path, std::string& text)
{
    text.clear();
    if (path == nullptr)
        return;
    std::string name(path);
    const auto slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    text = name;
}
