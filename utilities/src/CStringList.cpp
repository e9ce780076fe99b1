#include "utilities/CStringList.h"
#include "utilities/MbString.h"

#include <cstring>
#include <iterator>

CStringList::CStringList() = default;

CStringList::CStringList(const CStringList& other) { CopyFrom(other); }

CStringList::~CStringList() { DeleteStringList(); }

CStringList& CStringList::operator=(const CStringList& other)
{
    if (this != &other)
    {
        DeleteStringList();
        CopyFrom(other);
    }
    return *this;
}

CStringList::Text CStringList::CopyText(const char* text)
{
    if (!text)
        text = "";
    const size_t length = std::strlen(text);
    Text copy(new char[length + 1]);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

std::list<CStringList::Text>::const_iterator CStringList::At(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_strings.size())
        return m_strings.end();
    return std::next(m_strings.begin(), index);
}

void CStringList::AddLatestString(const char* text) { m_strings.push_front(CopyText(text)); }

void CStringList::PushBackList(const char* text) { m_strings.push_back(CopyText(text)); }

void CStringList::AddSortedString(const char* text)
{
    Text copy = CopyText(text);
    auto it = m_strings.begin();
    while (it != m_strings.end() && MbsICmp(it->get(), copy.get()) <= 0)
        ++it;
    m_strings.insert(it, std::move(copy));
}

int CStringList::CopyFrom(const CStringList& other)
{
    // Counted first, so that copying a list into itself ends.
    size_t remaining = other.m_strings.size();
    for (auto it = other.m_strings.begin(); remaining > 0; ++it, --remaining)
        m_strings.push_back(CopyText(it->get()));
    return 1;
}

char* CStringList::Index(int index) const
{
    auto it = At(index);
    return it == m_strings.end() ? nullptr : it->get();
}

int CStringList::StringIndex(const char* text) const
{
    if (!text)
        text = "";
    int index = 0;
    for (const Text& s : m_strings)
    {
        if (MbsICmp(s.get(), text) == 0)
            return index;
        ++index;
    }
    return -1;
}

int CStringList::UpdateString(int index, const char* text)
{
    if (index < 0 || static_cast<size_t>(index) >= m_strings.size())
        return 0;
    auto it = std::next(m_strings.begin(), index);
    *it = CopyText(text);
    return 1;
}

void CStringList::DeleteIndex(int index)
{
    auto it = At(index);
    if (it != m_strings.end())
        m_strings.erase(it);
}

int CStringList::DeleteString(const char* text)
{
    const int index = StringIndex(text);
    if (index < 0)
        return 0;
    DeleteIndex(index);
    return 1;
}

void CStringList::DeleteStringList() { m_strings.clear(); }
