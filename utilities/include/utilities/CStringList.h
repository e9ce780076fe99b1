// An ordered list of owned narrow strings: every string handed in is copied.
// Comparisons ignore case (multibyte-aware). Copies are deep.
#pragma once

#include "platform/wintypes.h"

#include <list>
#include <memory>

class CStringList
{
public:
    CStringList();
    CStringList(const CStringList& other);
    ~CStringList();
    CStringList& operator=(const CStringList& other);

    // Inserts a copy at the front.
    void AddLatestString(const char* text);
    // Appends a copy at the end.
    void PushBackList(const char* text);
    // Before the first string that is greater, after strings that compare equal.
    void AddSortedString(const char* text);
    // Appends copies of all the other list's strings; returns 1.
    int CopyFrom(const CStringList& other);

    LONG Count() const { return static_cast<LONG>(m_strings.size()); }
    // Null beyond the end.
    char* Index(int index) const;
    // The first string equal without regard to case, or -1.
    int StringIndex(const char* text) const;
    int ContainsString(const char* text) const { return StringIndex(text) >= 0 ? 1 : 0; }
    // 0 beyond the end, else 1.
    int UpdateString(int index, const char* text);
    void DeleteIndex(int index);
    int DeleteString(const char* text);
    void DeleteStringList();

private:
    using Text = std::unique_ptr<char[]>;
    static Text CopyText(const char* text);
    std::list<Text>::const_iterator At(int index) const;

    std::list<Text> m_strings;
};
