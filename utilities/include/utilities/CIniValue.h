// One key/value pair of a settings file. Empty texts are stored as null, so
// Key and Value never return an empty string.
#pragma once

class CIniValue
{
public:
    CIniValue() = default;
    CIniValue(const CIniValue& other);
    CIniValue& operator=(const CIniValue& other);
    ~CIniValue();

    const char* Key() const { return m_key; }
    const char* Value() const { return m_value; }
    // Replace the text with a copy (null or empty stores null).
    void SetKey(const char* key);
    void SetValue(const char* value);

private:
    char* m_key = nullptr;
    char* m_value = nullptr;
};
