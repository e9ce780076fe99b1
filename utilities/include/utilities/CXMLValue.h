// One attribute (name, value) or one text piece (the name of the element
// that holds it, and the raw text) of an XML element, with its sequence number.
#pragma once

class CXMLValue
{
public:
    CXMLValue() = default;
    CXMLValue(const CXMLValue& other);
    CXMLValue& operator=(const CXMLValue& other);
    ~CXMLValue();

    const char* FieldName() const { return m_fieldName; }
    const char* Value() const { return m_value; }
    int SequenceNumber() const { return m_sequenceNumber; }
    void SetFieldName(const char* name);
    // length 0 or less: the whole text.
    void SetValue(const char* text, int length = 0);
    void SetSequenceNumber(int number) { m_sequenceNumber = number; }

private:
    char* m_fieldName = nullptr;
    char* m_value = nullptr;
    int m_sequenceNumber = -1;
};
