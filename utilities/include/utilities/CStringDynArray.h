// An indexed array of owned strings, narrow or wide (chosen at construction),
// optionally kept in case-insensitive order. Only the array of the chosen mode
// is used; text of the other form is converted (narrow text is in the ANSI
// code page).
#pragma once

#include "utilities/CDynArray.h"

class CStringDynArray
{
public:
    CStringDynArray();
    explicit CStringDynArray(bool wide);
    ~CStringDynArray();
    CStringDynArray(const CStringDynArray&) = delete;
    CStringDynArray& operator=(const CStringDynArray&) = delete;

    void Clear();

    // False for a null or empty text or when it cannot be stored. With
    // maintain-sorted on the string goes to its sorted place; otherwise a narrow
    // array puts it first when atFront is true, else last.
    bool AddString(const char* text, bool atFront = false);
    bool AddString(const wchar_t* text);

    unsigned NumStrings() const;
    // Null in wide mode or beyond the end.
    const char* GetString(unsigned index) const;
    const char* GetChString(unsigned index) const { return GetString(index); }
    // Null in narrow mode or beyond the end.
    const wchar_t* GetWCString(unsigned index) const;

    // A string equal without regard to case (bisection while sorted); -1 if
    // none or when the form does not match the mode.
    int FindString(const char* text) const;
    int FindString(const wchar_t* text) const;
    // The first narrow string that starts with prefix (case-sensitive); -1 if none.
    int FindSubString(const char* prefix) const;

    bool RemoveString(unsigned index);
    // Case-insensitive merge sort; equal strings come out in reverse order.
    void Sort();
    void SetMaintainSorted(bool on);

private:
    struct NarrowHolder
    {
        char* text;
    };
    struct WideHolder
    {
        wchar_t* text;
    };
    template <typename Holder, typename Char, typename Cmp>
    static unsigned SortedPlace(const CDynArray<Holder*>& array, const Char* text, Cmp compare);
    template <typename Holder, typename Char, typename Cmp>
    int Find(const CDynArray<Holder*>& array, const Char* text, Cmp compare) const;
    bool InsertNarrow(const char* text, bool atFront);
    bool InsertWide(const wchar_t* text);

    bool m_wide;
    CDynArray<WideHolder*> m_wideStrings;
    CDynArray<NarrowHolder*> m_narrowStrings;
    bool m_sorted;
    bool m_maintainSorted;
};
