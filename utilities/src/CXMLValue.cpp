#include "utilities/CXMLValue.h"

#include <cstdlib>
#include <cstring>

namespace
{
char* CopyOf(const char* text, size_t length)
{
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}
}

CXMLValue::CXMLValue(const CXMLValue& other) : m_sequenceNumber(other.m_sequenceNumber)
{
    SetFieldName(other.m_fieldName);
    SetValue(other.m_value);
}

CXMLValue& CXMLValue::operator=(const CXMLValue& other)
{
    if (this != &other)
    {
        SetFieldName(other.m_fieldName);
        SetValue(other.m_value);
        m_sequenceNumber = other.m_sequenceNumber;
    }
    return *this;
}

CXMLValue::~CXMLValue()
{
    std::free(m_fieldName);
    std::free(m_value);
}

void CXMLValue::SetFieldName(const char* name)
{
    char* copy = name ? CopyOf(name, std::strlen(name)) : nullptr;
    std::free(m_fieldName);
    m_fieldName = copy;
}

void CXMLValue::SetValue(const char* text, int length)
{
    char* copy = nullptr;
    if (text)
        copy = CopyOf(text, length > 0 ? strnlen(text, static_cast<size_t>(length)) : std::strlen(text));
    std::free(m_value);
    m_value = copy;
}
