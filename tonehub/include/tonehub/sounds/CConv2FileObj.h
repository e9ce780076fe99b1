// The abstract file writer: a disk file that turns interleaved PCM into a
// file of one kind. Concrete writers override the operations below; the
// engine makes them with NewCConv2FileObj.
#pragma once
#include "fileutil/CFileObj.h"
#include "tonehub/sounds/CConv2FileFormat.h"
#include "tonehub/sounds/CID3v2.h"

#include <string>

class ACMObject;
class CPCMSound;
struct TMusicInfo;

class CConv2FileObj : public CFileObj
{
public:
    CConv2FileObj();
    ~CConv2FileObj() override;

    using CFileObj::Create;
    virtual int Create(const char* path, CConv2FileFormat* target, CPCMSound* sound, TMusicInfo* musicInfo);
    virtual int Create(const char* path, CConv2FileFormat* target, tWAVEFORMATEX* source, TMusicInfo* musicInfo);
    virtual _tFileConversionTypedef GetConversionType();
    virtual int GetFormatType();
    virtual const char* DefaultExt();
    virtual LONG WriteStreamData(void* data, DWORD bytes, DWORD* consumed);
    virtual LONG EndWriteStream();
    virtual LONG FinalData(const char* path, const char* software, int* done, TMusicInfo* musicInfo);
    virtual void GetFormatFromPreset(CConv2FileFormat* target, std::int32_t preset, _tTagTypedef tagType,
                                     _tSoundQualityTypedef quality);
    virtual void GetTargetFormatStr(char* text, int size, CConv2FileFormat* format);
    virtual void GetTargetFormat(CConv2FileFormat* target, CConv2FileFormat* user, CPCMSound* sound);
    virtual void GetTargetFormat(CConv2FileFormat* target, CConv2FileFormat* user, tWAVEFORMATEX* source,
                                 TMusicInfo* musicInfo, ACMObject* decoder);
    virtual LONG GetDesiredBufferSize();
    virtual double GetBytesToWrite(CConv2FileFormat* format, tWAVEFORMATEX* source, double lengthMs);
    virtual void MakeMostNaturalFormatCallback(CConv2FileFormat* format, tWAVEFORMATEX* source,
                                               ACMObject* decoder);
    virtual void UserMaximumsCallback(CConv2FileFormat* format, CConv2FileFormat* maximums);
    virtual bool ValidateFormat(CConv2FileFormat* format);
    virtual void SetTagType(_tTagTypedef tagType);
    virtual LONG WriteTag(const char* path, const char* software, CPCMSound* sound);
    virtual LONG WriteTag(const char* path, const char* software, TMusicInfo* musicInfo, CFileObj* file);
    virtual LONG ReserveTagSpace();

    int NeedToResample() const { return m_needToResample; }
    void SetNeedToResample(int on) { m_needToResample = on; }
    int PreferredOutputPathOffset() const { return m_preferredOutputPathOffset; }
    void SetPreferredOutputPathOffset(int offset) { m_preferredOutputPathOffset = offset; }
    // The file name of path without folder and extension; a name whose only
    // '.' is its first character keeps it.
    static void CreateDefaultTagTitleString(const char* path, std::string& text);

protected:
    DWORD m_conversionType = kConvNone;
    DWORD m_formatTag = 0;
    std::string m_defaultExt;
    _tTagTypedef m_tagType = kTagNone;
    int m_needToResample = 0;
    int m_preferredOutputPathOffset = -1;
    // The ID3 version 2 tag builder (the MP3 writer's).
    CID3v2 m_id3v2;
};

// A new writer for the conversion type (reference count one), or null when
// that kind of writer is not available here (ConverterAvailability.h); a named
// MP3 encoder (0 or 1) makes a writer whatever the availability, -1 picks the
// chosen MP3 encoder.
CConv2FileObj* NewCConv2FileObj(_tFileConversionTypedef type, int encoder);
