#include "utilities/CIniValue.h"

#include <cstdlib>
#include <cstring>

namespace
{
// A copy of a non-empty text; null for null or empty.
char* CopyText(const char* text)
{
    if (!text || !*text)
        return nullptr;
    return strdup(text);
}
}

CIniValue::CIniValue(const CIniValue& other) : m_key(CopyText(other.m_key)), m_value(CopyText(other.m_value)) {}

CIniValue& CIniValue::operator=(const CIniValue& other)
{
    if (this != &other)
    {
        SetKey(other.m_key);
        SetValue(other.m_value);
    }
    return *this;
}

CIniValue::~CIniValue()
{
    std::free(m_key);
    std::free(m_value);
}

void CIniValue::SetKey(const char* key)
{
    char* copy = CopyText(key);
    std::free(m_key);
    m_key = copy;
}

void CIniValue::SetValue(const char* value)
{
    char* copy = CopyText(value);
    std::free(m_value);
    m_value = copy;
}
