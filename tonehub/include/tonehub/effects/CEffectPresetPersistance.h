// The user presets of one effect on disk: where its preset files live (named
// after the effect's GUID), the fallback folders, and the first-generation
// file's small header. The records themselves belong to the effect.
#pragma once

#include "platform/wintypes.h"
#include "utilities/CLock.h"

class CAudioEffect;

class CEffectPresetPersistance : public CLock
{
public:
    CEffectPresetPersistance(CAudioEffect* effect, float version);
    virtual ~CEffectPresetPersistance();
    CEffectPresetPersistance(const CEffectPresetPersistance&) = delete;
    CEffectPresetPersistance& operator=(const CEffectPresetPersistance&) = delete;

    bool GenerateUserPresetPaths();
    // Writes the first-generation file: version, count, count * recordSize bytes.
    bool PersistPresets(void* records, int recordSize, int count);
    // Reads the first file found (user, effects folder, factory folder); a
    // missing file is an empty list. data is the caller's (DeleteMemory);
    // dataBytes, when given, receives its size. count never exceeds dataBytes.
    bool ReadPresets(float& version, int& count, unsigned char*& data, int* dataBytes = nullptr);
    static void DeleteMemory(void* data);
    void DeletePresetsFile();

    const char* GetV1PresetsFilePath() const { return mV1Path; }
    const char* GetPresetsFilePath() const { return mV2Path; }
    char* GetUserPresetDirectory();
    char* GetFactoryPresetDirectory();
    char* GetPresetDirectory();
    char* GetPalaveen6Directory();

    // "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X" of the effect's GUID.
    static void FormatGUID(const GUID& guid, char* out, int size);

private:
    CAudioEffect* mEffect;
    float mVersion;
    char mDirectory[260] = {};
    char mV1Path[1040] = {};
    char mV2Path[1040] = {};
};
