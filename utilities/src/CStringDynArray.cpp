#include "utilities/CStringDynArray.h"
#include "utilities/MbString.h"

#include "AnsiText.h"

#include <cstring>
#include <cwchar>
#include <new>
#include <string>

namespace
{
// A missing string sorts before every other.
int CompareNarrow(const char* a, const char* b)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    return StrICmp(a, b);
}

int CompareWide(const wchar_t* a, const wchar_t* b)
{
    if (!a || !b)
        return (a ? 1 : 0) - (b ? 1 : 0);
    return WcsICmp(a, b);
}

char* CopyNarrow(const char* text)
{
    const size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy)
        std::memcpy(copy, text, length + 1);
    return copy;
}

wchar_t* CopyWide(const wchar_t* text)
{
    const size_t length = std::wcslen(text);
    wchar_t* copy = new (std::nothrow) wchar_t[length + 1];
    if (copy)
        std::wmemcpy(copy, text, length + 1);
    return copy;
}
}

CStringDynArray::CStringDynArray() : CStringDynArray(false) {}

CStringDynArray::CStringDynArray(bool wide)
    : m_wide(wide), m_wideStrings(8), m_narrowStrings(8), m_sorted(false), m_maintainSorted(false)
{
}

CStringDynArray::~CStringDynArray() { Clear(); }

void CStringDynArray::Clear()
{
    for (std::uint32_t i = 0; i < m_wideStrings.GetCount(); ++i)
    {
        if (m_wideStrings[i])
            delete[] m_wideStrings[i]->text;
        delete m_wideStrings[i];
    }
    for (std::uint32_t i = 0; i < m_narrowStrings.GetCount(); ++i)
    {
        if (m_narrowStrings[i])
            delete[] m_narrowStrings[i]->text;
        delete m_narrowStrings[i];
    }
    m_wideStrings.Reset();
    m_narrowStrings.Reset();
}

unsigned CStringDynArray::NumStrings() const
{
    return m_wide ? m_wideStrings.GetCount() : m_narrowStrings.GetCount();
}

template <typename Holder, typename Char, typename Cmp>
unsigned CStringDynArray::SortedPlace(const CDynArray<Holder*>& array, const Char* text, Cmp compare)
{
    const int count = static_cast<int>(array.GetCount());
    if (count == 0)
        return 0;
    auto at = [&](int i) -> const Char* { return array[static_cast<std::uint32_t>(i)] ? array[static_cast<std::uint32_t>(i)]->text : nullptr; };
    int lower = 0;
    int upper = count - 1;
    int probe = count / 2;
    for (;;)
    {
        const int c = compare(at(probe), text);
        if (c == 0)
            return static_cast<unsigned>(probe);
        if (c > 0)
        {
            if (probe == 0)
                return 0;
            upper = probe;
        }
        else
        {
            if (probe == count - 1)
                return static_cast<unsigned>(count);
            if (compare(at(probe + 1), text) >= 0)
                return static_cast<unsigned>(probe + 1);
            lower = probe;
        }
        int next = lower + (upper - lower) / 2;
        if (next == probe)
        {
            ++lower;
            next = lower + (upper - lower) / 2;
        }
        if (lower > upper)
            return static_cast<unsigned>(lower);
        probe = next;
    }
}

template <typename Holder, typename Char, typename Cmp>
int CStringDynArray::Find(const CDynArray<Holder*>& array, const Char* text, Cmp compare) const
{
    const int count = static_cast<int>(array.GetCount());
    auto at = [&](int i) -> const Char* { return array[static_cast<std::uint32_t>(i)] ? array[static_cast<std::uint32_t>(i)]->text : nullptr; };
    if (count == 0)
        return -1;
    if (!m_sorted)
    {
        for (int i = 0; i < count; ++i)
            if (at(i) && compare(at(i), text) == 0)
                return i;
        return -1;
    }
    int lower = 0;
    int upper = count - 1;
    int probe = count / 2;
    for (;;)
    {
        const int c = compare(at(probe), text);
        if (c == 0)
            return probe;
        if (c < 0)
            lower = probe + 1;
        else
            upper = probe - 1;
        if (lower > upper)
            return -1;
        probe = lower + (upper - lower) / 2;
    }
}

bool CStringDynArray::InsertNarrow(const char* text, bool atFront)
{
    char* copy = CopyNarrow(text);
    auto* holder = copy ? new (std::nothrow) NarrowHolder{copy} : nullptr;
    if (!holder)
    {
        delete[] copy;
        return false;
    }
    unsigned index = m_narrowStrings.GetCount();
    if (m_maintainSorted)
        index = SortedPlace(m_narrowStrings, copy, CompareNarrow);
    else if (atFront)
        index = 0;
    if (!m_narrowStrings.InsertAt(holder, index))
    {
        delete[] copy;
        delete holder;
        return false;
    }
    if (!m_maintainSorted)
        m_sorted = false;
    return true;
}

bool CStringDynArray::InsertWide(const wchar_t* text)
{
    wchar_t* copy = CopyWide(text);
    auto* holder = copy ? new (std::nothrow) WideHolder{copy} : nullptr;
    if (!holder)
    {
        delete[] copy;
        return false;
    }
    unsigned index = m_wideStrings.GetCount();
    if (m_maintainSorted)
        index = SortedPlace(m_wideStrings, copy, CompareWide);
    if (!m_wideStrings.InsertAt(holder, index))
    {
        delete[] copy;
        delete holder;
        return false;
    }
    if (!m_maintainSorted)
        m_sorted = false;
    return true;
}

bool CStringDynArray::AddString(const char* text, bool atFront)
{
    if (!text || !*text)
        return false;
    if (m_wide)
    {
        const std::wstring wide = ut::detail::AnsiToWide(text);
        if (wide.empty())
            return false;
        return InsertWide(wide.c_str());
    }
    return InsertNarrow(text, atFront);
}

bool CStringDynArray::AddString(const wchar_t* text)
{
    if (!text || !*text)
        return false;
    if (m_wide)
        return InsertWide(text);
    const std::string narrow = ut::detail::WideToAnsi(text);
    if (narrow.empty())
        return false;
    return InsertNarrow(narrow.c_str(), false);
}

const char* CStringDynArray::GetString(unsigned index) const
{
    if (m_wide || index >= m_narrowStrings.GetCount() || !m_narrowStrings[index])
        return nullptr;
    return m_narrowStrings[index]->text;
}

const wchar_t* CStringDynArray::GetWCString(unsigned index) const
{
    if (!m_wide || index >= m_wideStrings.GetCount() || !m_wideStrings[index])
        return nullptr;
    return m_wideStrings[index]->text;
}

int CStringDynArray::FindString(const char* text) const
{
    if (m_wide || !text)
        return -1;
    return Find(m_narrowStrings, text, CompareNarrow);
}

int CStringDynArray::FindString(const wchar_t* text) const
{
    if (!m_wide || !text)
        return -1;
    return Find(m_wideStrings, text, CompareWide);
}

int CStringDynArray::FindSubString(const char* prefix) const
{
    if (m_wide || !prefix)
        return -1;
    const size_t length = std::strlen(prefix);
    for (std::uint32_t i = 0; i < m_narrowStrings.GetCount(); ++i)
    {
        const NarrowHolder* holder = m_narrowStrings[i];
        if (holder && holder->text && MbsNbCmp(holder->text, prefix, length) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

bool CStringDynArray::RemoveString(unsigned index)
{
    if (m_wide)
    {
        if (index >= m_wideStrings.GetCount())
            return false;
        WideHolder* holder = m_wideStrings[index];
        if (!m_wideStrings.RemoveAt(index))
            return false;
        if (holder)
            delete[] holder->text;
        delete holder;
        return true;
    }
    if (index >= m_narrowStrings.GetCount())
        return false;
    NarrowHolder* holder = m_narrowStrings[index];
    if (!m_narrowStrings.RemoveAt(index))
        return false;
    if (holder)
        delete[] holder->text;
    delete holder;
    return true;
}

void CStringDynArray::Sort()
{
    bool done;
    if (m_wide)
        done = m_wideStrings.Sort([](const WideHolder* a, const WideHolder* b) {
            return CompareWide(a ? a->text : nullptr, b ? b->text : nullptr);
        });
    else
        done = m_narrowStrings.Sort([](const NarrowHolder* a, const NarrowHolder* b) {
            return CompareNarrow(a ? a->text : nullptr, b ? b->text : nullptr);
        });
    if (done)
        m_sorted = true;
}

void CStringDynArray::SetMaintainSorted(bool on)
{
    m_maintainSorted = on;
    if (on && !m_sorted)
        Sort();
}
