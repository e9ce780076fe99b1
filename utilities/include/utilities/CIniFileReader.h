// Reads, edits and writes settings files of "[section]" headers and
// "key = value" lines, kept in memory as an ordered list of sections.
//
// Format: lines end with CR, LF or any run of them; ';' starts a comment and
// also ends a value; a value in double quotes whose last quote ends the line
// is kept exactly (inner quotes too). A header may name parents after its
// "]": "[child] : [parent1] : [parent2]"; after Init each section holds the
// keys it inherits (ten levels of ancestors at most, so cycles end) and no
// parent names. Keys before the first header belong to an unnamed leading
// section. UTF-16LE files are converted with the current code page.
//
// Save writes the entries of the unnamed section first, then each section as
// "[name]" CR LF, "key = value" CR LF lines (values that begin or end with a
// blank in quotes) and CR LF CR LF; output is single-byte text.
#pragma once

#include "utilities/CDynArray.h"

class CIniSection;
class CIniValue;

class CIniFileReader
{
public:
    CIniFileReader();
    ~CIniFileReader();
    CIniFileReader(const CIniFileReader&) = delete;
    CIniFileReader& operator=(const CIniFileReader&) = delete;

    bool Init(const char* path, bool sort);
    // Parses a buffer (need not be terminated): no inheritance, parents kept.
    bool InitFromBuffer(const unsigned char* data, unsigned size, bool sort);
    bool Initialized() const { return m_initialized; }
    void Reset();
    void ClearValues() { Reset(); }
    const char* FileName() const { return m_path; }
    bool SetFileName(const char* path);
    bool Save();

    unsigned NumSections() const { return m_sections.GetCount(); }
    const char* SectionName(unsigned index) const;
    CIniSection* GetSection(int index);
    CIniSection* GetSection(const char* name);
    bool SectionExists(const char* name) const;
    // True when the section exists (the key may still be missing: def is used then).
    bool GetString(const char* section, const char* key, const char* def, char* dest, unsigned size) const;
    bool KeyExists(const char* section, const char* key) const;
    unsigned GetNumValues(int section) const;
    const CIniValue* GetValue(int section, int index) const;
    bool SetValue(int section, int index, const char* value);
    bool SetValue(const char* section, const char* key, const char* value);
    void Sort();
    bool KeepSorted() const { return m_keepSorted; }
    void SetKeepSorted(bool keep) { m_keepSorted = keep; }

protected:
    bool CheckForClosingQuote(const char* data, unsigned long start, unsigned long end, int& innerQuotes) const;
    CIniSection* FindSection(const char* name, int* index) const;
    void ScanForParents(const char* data, int start, int end, CIniSection* section);
    void ProcessInheritance();
    void ProcessParentage(CIniSection* section, int depth);

private:
    bool Parse(const char* data, unsigned long size);

    char* m_path = nullptr;
    CDynArray<CIniSection*> m_sections{8};
    mutable int m_rememberedSection = -1;
    bool m_keepSorted = false;
    bool m_initialized = false;
};
