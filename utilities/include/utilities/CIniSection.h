// One named section of a settings file: its key/value entries (in file order,
// or sorted by key for binary search) and the names of its parent sections.
// Keys compare without case (ASCII letters folded, then bytes unsigned).
#pragma once

#include "utilities/CDynArray.h"

#include <cstdio>

class CIniValue;

class CIniSection
{
public:
    CIniSection();
    ~CIniSection();
    CIniSection(const CIniSection&) = delete;
    CIniSection& operator=(const CIniSection&) = delete;

    const char* Name() const { return m_name; }
    // Zero-fills the name, then copies at most 63 bytes.
    void SetName(const char* name);
    void AppendToName(char c);

    unsigned NumValues() const { return m_values.GetCount(); }
    CIniValue* GetValue(unsigned index);
    const CIniValue* GetValue(unsigned index) const;
    bool AddValue(CIniValue& value);
    // Takes ownership of the entry.
    bool AddValue(CIniValue* value);
    bool AddValue(const char* key, const char* value);
    bool SetValue(int index, const char* value);
    bool SetValue(const char* key, const char* value);
    // The entry's value cut to size - 1 bytes, or def when that is empty.
    void GetString(const char* key, const char* def, char* dest, unsigned size) const;
    // A key whose value is empty counts as absent.
    bool HasValue(const char* key) const;
    void RemoveKey(unsigned index);
    void RemoveKey(const char* key);
    void Clear();
    void Sort();
    bool KeepSorted() const { return m_keepSorted; }
    void SetKeepSorted(bool keep) { m_keepSorted = keep; }

    void AddParent(const char* name);
    const char* GetParent(int index) const;
    int NumParents() const { return static_cast<int>(m_parents.GetCount()); }
    void RemoveParents();

    // Writes "[name]" and one "key = value" line per keyed entry; false for a
    // null file or an unnamed section.
    bool Save(FILE* file) const;

private:
    friend class CIniFileReader;
    // The entry lines alone (as Save writes them, without the header).
    bool SaveValues(FILE* file) const;
    // The index of the entry with that key (binary search when sorted); -1 when none.
    int FindValue(const char* key) const;

    char m_name[64] = {};
    CDynArray<CIniValue*> m_values{8};
    bool m_keepSorted = false;
    CDynArray<char*> m_parents{8};
};
