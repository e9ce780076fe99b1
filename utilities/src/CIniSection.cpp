#include "utilities/CIniSection.h"

#include "utilities/CIniValue.h"
#include "utilities/MbString.h"

#include <cstdlib>
#include <cstring>

namespace
{
bool IsEmptyText(const char* text) { return !text || !*text; }

// Entries without a key sort first; keys compare without case.
int CompareKeys(CIniValue* const& a, CIniValue* const& b)
{
    const char* ka = a ? a->Key() : nullptr;
    const char* kb = b ? b->Key() : nullptr;
    if (!ka || !kb)
        return (!ka && !kb) ? 0 : (!ka ? -1 : 1);
    return MbsICmp(ka, kb);
}

void CopyCut(char* dest, unsigned size, const char* text)
{
    const size_t n = std::strlen(text);
    const size_t kept = n < size - 1 ? n : size - 1;
    std::memcpy(dest, text, kept);
    dest[kept] = 0;
}
}

CIniSection::CIniSection() = default;

CIniSection::~CIniSection()
{
    Clear();
    RemoveParents();
}

void CIniSection::SetName(const char* name)
{
    std::memset(m_name, 0, sizeof(m_name));
    if (name)
        std::strncpy(m_name, name, sizeof(m_name) - 1);
}

void CIniSection::AppendToName(char c)
{
    const size_t length = std::strlen(m_name);
    if (length < sizeof(m_name) - 1)
        m_name[length] = c;
}

CIniValue* CIniSection::GetValue(unsigned index) { return index < m_values.GetCount() ? m_values[index] : nullptr; }

const CIniValue* CIniSection::GetValue(unsigned index) const
{
    return index < m_values.GetCount() ? m_values[index] : nullptr;
}

bool CIniSection::AddValue(CIniValue& value)
{
    auto* copy = new (std::nothrow) CIniValue(value);
    if (!copy)
        return false;
    if (!m_values.Add(copy))
    {
        delete copy;
        return false;
    }
    return true;
}

bool CIniSection::AddValue(CIniValue* value)
{
    return value && m_values.Add(value);
}

bool CIniSection::AddValue(const char* key, const char* value)
{
    if (IsEmptyText(key))
        return false;
    auto* entry = new (std::nothrow) CIniValue;
    if (!entry)
        return false;
    entry->SetKey(key);
    entry->SetValue(value);
    if (!m_values.Add(entry))
    {
        delete entry;
        return false;
    }
    return true;
}

bool CIniSection::SetValue(int index, const char* value)
{
    if (index < 0 || static_cast<unsigned>(index) >= m_values.GetCount())
        return false;
    m_values[static_cast<unsigned>(index)]->SetValue(value);
    return true;
}

bool CIniSection::SetValue(const char* key, const char* value)
{
    if (IsEmptyText(key))
        return false;
    const int index = FindValue(key);
    if (index >= 0)
    {
        m_values[static_cast<unsigned>(index)]->SetValue(value);
        return true;
    }
    const bool added = AddValue(key, value);
    if (added && m_keepSorted)
        m_values.Sort(CompareKeys);
    return added;
}

int CIniSection::FindValue(const char* key) const
{
    const unsigned count = m_values.GetCount();
    if (IsEmptyText(key) || count == 0)
        return -1;
    if (m_keepSorted)
    {
        int low = 0;
        int high = static_cast<int>(count) - 1;
        while (low <= high)
        {
            const int middle = (low + high) / 2;
            const char* k = m_values[static_cast<unsigned>(middle)]->Key();
            const int order = k ? MbsICmp(k, key) : -1;
            if (order == 0)
                return middle;
            if (order < 0)
                low = middle + 1;
            else
                high = middle - 1;
        }
        return -1;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        const char* k = m_values[i]->Key();
        if (k && MbsICmp(k, key) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

void CIniSection::GetString(const char* key, const char* def, char* dest, unsigned size) const
{
    if (!dest || size == 0)
        return;
    dest[0] = 0;
    const int index = FindValue(key);
    if (index >= 0)
    {
        const char* value = m_values[static_cast<unsigned>(index)]->Value();
        if (value)
            CopyCut(dest, size, value);
    }
    if (dest[0] == 0)
    {
        std::memset(dest, 0, size);
        if (!IsEmptyText(def))
            CopyCut(dest, size, def);
    }
}

bool CIniSection::HasValue(const char* key) const
{
    char buffer[256];
    GetString(key, "", buffer, sizeof(buffer));
    return buffer[0] != 0;
}

void CIniSection::RemoveKey(unsigned index)
{
    if (index >= m_values.GetCount())
        return;
    CIniValue* doomed = m_values[index];
    if (m_values.RemoveAt(index))
        delete doomed;
}

void CIniSection::RemoveKey(const char* key)
{
    if (IsEmptyText(key))
        return;
    for (unsigned i = 0; i < m_values.GetCount(); ++i)
    {
        const char* k = m_values[i]->Key();
        if (k && MbsICmp(k, key) == 0)
        {
            RemoveKey(i);
            return;
        }
    }
}

void CIniSection::Clear()
{
    for (unsigned i = 0; i < m_values.GetCount(); ++i)
        delete m_values[i];
    m_values.Reset();
}

void CIniSection::Sort()
{
    m_values.Sort(CompareKeys);
    m_keepSorted = true;
}

void CIniSection::AddParent(const char* name)
{
    if (IsEmptyText(name))
        return;
    char* copy = strdup(name);
    if (copy && !m_parents.Add(copy))
        std::free(copy);
}

const char* CIniSection::GetParent(int index) const
{
    if (index < 0 || static_cast<unsigned>(index) >= m_parents.GetCount())
        return nullptr;
    return m_parents[static_cast<unsigned>(index)];
}

void CIniSection::RemoveParents()
{
    for (unsigned i = 0; i < m_parents.GetCount(); ++i)
        std::free(m_parents[i]);
    m_parents.Reset();
}

bool CIniSection::SaveValues(FILE* file) const
{
    if (!file)
        return false;
    bool ok = true;
    for (unsigned i = 0; i < m_values.GetCount(); ++i)
    {
        const CIniValue* entry = m_values[i];
        if (IsEmptyText(entry->Key()))
            continue;
        const char* value = entry->Value() ? entry->Value() : "";
        const size_t length = std::strlen(value);
        const bool quote = length > 0 && (value[0] == ' ' || value[length - 1] == ' ');
        ok = std::fprintf(file, quote ? "%s = \"%s\"\r\n" : "%s = %s\r\n", entry->Key(), value) > 0 && ok;
    }
    return ok;
}

bool CIniSection::Save(FILE* file) const
{
    if (!file || m_name[0] == 0)
        return false;
    const bool header = std::fprintf(file, "[%s]\r\n", m_name) > 0;
    return SaveValues(file) && header;
}
