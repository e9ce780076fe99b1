// A small owned narrow string in the ANSI code page. Positions and lengths
// count bytes; -1 means not found. The text is never null and cannot hold a
// zero byte. A null text argument counts as an empty string.
#pragma once

class CCOMString
{
public:
    CCOMString();
    CCOMString(const char* text);
    CCOMString(const CCOMString& other);
    CCOMString(char c, int n);
    // UTF-16 text converted to the ANSI code page.
    CCOMString(const wchar_t* text);
    virtual ~CCOMString();

    CCOMString& operator=(const char* text);
    CCOMString& operator=(const CCOMString& other);
    CCOMString& operator=(const wchar_t* text);

    int GetLength() const;
    bool IsEmpty() const { return GetLength() < 1; }
    // Makes the text empty, keeping the block.
    void Empty() { m_text[0] = '\0'; }

    // No range checks.
    char GetAt(int index) const { return m_text[index]; }
    char operator[](int index) const { return m_text[index]; }
    void SetAt(int index, char c) { m_text[index] = c; }

    char* GetString() const { return m_text; }
    operator const char*() const { return m_text; }

    CCOMString& operator+=(const char* text);
    CCOMString& operator+=(const CCOMString& other);
    CCOMString& operator+=(char c);
    CCOMString& operator+=(const wchar_t* text);
    CCOMString operator+(const char* text) const;
    CCOMString operator+(const CCOMString& other) const;
    CCOMString operator+(const wchar_t* text) const;

    bool operator==(const char* text) const { return Compare(text) == 0; }
    bool operator==(const CCOMString& other) const { return Compare(other.m_text) == 0; }
    // Byte order of multibyte characters, case-sensitive.
    int Compare(const char* text) const;
    int CompareNoCase(const char* text) const;
    // The current locale's collation.
    int Collate(const char* text) const;

    int Find(char c, int start = 0) const;
    int Find(const char* sub, int start = 0) const;
    int FindOneOf(const char* set) const;

    CCOMString Left(int n) const;
    CCOMString Right(int n) const;
    CCOMString Mid(int start, int n) const;
    CCOMString Mid(int start) const;
    CCOMString SpanIncluding(const char* set) const;
    CCOMString SpanExcluding(const char* set) const;

    void MakeUpper();
    void MakeLower();
    // Reverses characters, keeping multibyte characters whole.
    void MakeReverse();
    void TrimLeft();
    void TrimRight();

    // Each returns how many replacements were made.
    int Replace(char oldChar, char newChar);
    int Replace(const char* oldText, const char* newText);

    // printf-style formatting; the result replaces the text.
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;

    // A new system string (free it with SysFreeString); null when allocation fails.
    wchar_t* AllocSysString() const;

protected:
    // A fresh block of n bytes plus terminator (the old text is freed).
    void AllocString(int n);
    // The block resized to n bytes plus terminator, keeping its text.
    void ReAllocString(int n);
    // Copies n bytes of text into a fresh block.
    void StringCopy(int n, const char* text);
    // Copies n bytes from start into dest, with room for extra more.
    void StringCopy(CCOMString& dest, int n, int start, int extra) const;
    // The two texts one after the other, into this string.
    void ConcatCopy(const char* first, int firstLength, const char* second, int secondLength);
    void ConcatCopy(const char* text);
    void ConcatCopy(char c);

private:
    char* m_text;
};
