#include "utilities/CIniFileReader.h"

#include "utilities/CIniSection.h"
#include "utilities/CIniValue.h"
#include "utilities/MbString.h"

#include "FileAccess.h"

#include "fileutil/Log.h"
#include "platform/winsync.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
constexpr size_t kMaxKey = 8192;
constexpr size_t kMaxValue = 8191;
constexpr size_t kMaxParentName = 511;
constexpr int kMaxInheritanceDepth = 10;

bool IsEmpty(const char* text) { return !text || !*text; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

int CompareSections(CIniSection* const& a, CIniSection* const& b) { return MbsICmp(a->Name(), b->Name()); }

void TrimSpaces(std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
    {
        text.clear();
        return;
    }
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool NameMatches(const CIniSection* section, const char* name)
{
    if (!name)
        return section->Name()[0] == 0;
    return MbsICmp(section->Name(), name) == 0;
}
}

CIniFileReader::CIniFileReader() = default;

CIniFileReader::~CIniFileReader()
{
    std::free(m_path);
    Reset();
}

void CIniFileReader::Reset()
{
    for (unsigned i = 0; i < m_sections.GetCount(); ++i)
        delete m_sections[i];
    m_sections.Reset();
    m_rememberedSection = -1;
    m_initialized = false;
}

bool CIniFileReader::SetFileName(const char* path)
{
    if (IsEmpty(path))
    {
        std::free(m_path);
        m_path = nullptr;
        return true;
    }
    char* copy = strdup(path);
    if (!copy)
        return false;
    std::free(m_path);
    m_path = copy;
    return true;
}

bool CIniFileReader::Init(const char* path, bool sort)
{
    m_initialized = false;
    if (IsEmpty(path) || !SetFileName(path))
        return false;
    std::vector<unsigned char> data;
    if (!ut::detail::ReadWholeFile(path, data) || data.size() > 0xFFFFFFFFu)
        return false;
    if (!InitFromBuffer(data.data(), static_cast<unsigned>(data.size()), sort))
        return false;
    ProcessInheritance();
    m_initialized = true;
    return true;
}

bool CIniFileReader::InitFromBuffer(const unsigned char* data, unsigned size, bool sort)
{
    Reset();
    if (!data && size > 0)
        return false;
    std::string narrowed;
    const char* text = reinterpret_cast<const char*>(data);
    unsigned long length = size;
    if (ut::detail::NarrowUnicodeText(data, size, narrowed))
    {
        text = narrowed.data();
        length = narrowed.size();
    }
    if (!Parse(text ? text : "", length))
        return false;
    if (sort)
        Sort();
    return true;
}

bool CIniFileReader::CheckForClosingQuote(const char* data, unsigned long start, unsigned long end,
                                          int& innerQuotes) const
{
    innerQuotes = 0;
    bool afterQuote = false;
    for (unsigned long i = start; i < end; ++i)
    {
        const char c = data[i];
        if (afterQuote && c != ' ' && c != '\t')
        {
            ++innerQuotes;
            afterQuote = false;
        }
        if (c == '"')
            afterQuote = true;
    }
    return afterQuote;
}

void CIniFileReader::ScanForParents(const char* data, int start, int end, CIniSection* section)
{
    if (!section)
        return;
    bool armed = false;
    bool inName = false;
    std::string name;
    for (int i = start; i < end && !IsLineEnd(data[i]); ++i)
    {
        const char c = data[i];
        if (inName)
        {
            if (c == ']')
            {
                while (!name.empty() && name.back() == ' ')
                    name.pop_back();
                if (!name.empty())
                    section->AddParent(name.c_str());
                inName = false;
                armed = false;
            }
            else if (!(name.empty() && c == ' ') && name.size() < kMaxParentName)
                name += c;
        }
        else if (c == ':')
            armed = true;
        else if (armed && c == '[')
        {
            inName = true;
            name.clear();
        }
    }
}

bool CIniFileReader::Parse(const char* data, unsigned long size)
{
    enum class State
    {
        LineStart,
        SkipLine,
        SectionName,
        Key,
        BeforeValue,
        Value
    };

    auto* unnamed = new (std::nothrow) CIniSection;
    if (!unnamed || !m_sections.Add(unnamed))
    {
        delete unnamed;
        return false;
    }
    std::unordered_set<const CIniSection*> received;
    CIniSection* current = nullptr;
    CIniValue* entry = nullptr;
    std::string buffer;
    int nameCount = 0;
    bool quoteMode = false;
    int innerQuotes = 0;
    State state = State::LineStart;

    auto lineEndFrom = [&](unsigned long from) {
        while (from < size && !IsLineEnd(data[from]))
            ++from;
        return from;
    };
    // Ends the value being read; false when the entry has no key.
    auto endValue = [&]() {
        if (!quoteMode)
            TrimSpaces(buffer);
        entry->SetValue(buffer.c_str());
        state = State::SkipLine;
        return !IsEmpty(entry->Key());
    };

    unsigned long i = 0;
    while (i < size)
    {
        const char c = data[i];
        switch (state)
        {
        case State::LineStart:
            if (c == ' ' || c == '\t')
                ++i;
            else if (c == ';')
                state = State::SkipLine;
            else if (c == '[')
            {
                auto* section = new (std::nothrow) CIniSection;
                if (!section || !m_sections.Add(section))
                {
                    delete section;
                    return false;
                }
                current = section;
                nameCount = 0;
                state = State::SectionName;
                ++i;
            }
            else
            {
                entry = new (std::nothrow) CIniValue;
                CIniSection* target = current ? current : unnamed;
                if (!entry || !target->AddValue(entry))
                {
                    delete entry;
                    return false;
                }
                received.insert(target);
                buffer.clear();
                state = State::Key;
            }
            break;

        case State::SkipLine:
            while (i < size && !IsLineEnd(data[i]))
                ++i;
            while (i < size && IsLineEnd(data[i]))
                ++i;
            state = State::LineStart;
            break;

        case State::SectionName:
            if (c == ']')
            {
                if (nameCount == 0)
                    current = nullptr;
                else
                    ScanForParents(data, static_cast<int>(i + 1), static_cast<int>(lineEndFrom(i + 1)), current);
                state = State::SkipLine;
            }
            else if (nameCount + 1 < 64)
            {
                if (std::strlen(current->Name()) < 63)
                    current->AppendToName(c);
                ++nameCount;
            }
            ++i;
            break;

        case State::Key:
            if (IsLineEnd(c))
                state = State::SkipLine;
            else if (c == '=')
            {
                for (char& k : buffer)
                    if (k == '\t')
                        k = ' ';
                TrimSpaces(buffer);
                entry->SetKey(buffer.c_str());
                entry->SetValue(nullptr);
                buffer.clear();
                quoteMode = false;
                state = State::BeforeValue;
                ++i;
            }
            else
            {
                buffer += c;
                if (buffer.size() >= kMaxKey)
                    return false;
                ++i;
            }
            break;

        case State::BeforeValue:
            if (c == ' ' || c == '\t')
                ++i;
            else if (IsLineEnd(c))
                state = State::SkipLine;
            else
            {
                if (c == '"')
                {
                    quoteMode = CheckForClosingQuote(data, i + 1, lineEndFrom(i + 1), innerQuotes);
                    if (quoteMode)
                        ++i;
                }
                state = State::Value;
            }
            break;

        case State::Value:
        {
            bool ends = IsLineEnd(c) || c == ';';
            if (!ends && c == '"' && quoteMode)
                ends = --innerQuotes < 0;
            if (ends)
            {
                if (!endValue())
                    return false;
                break;
            }
            buffer += c;
            if (buffer.size() >= kMaxValue)
                return false;
            ++i;
            if (i == size && !endValue())
                return false;
            break;
        }
        }
    }

    // Sections that received nothing go; keyless entries go from the rest.
    for (unsigned s = m_sections.GetCount(); s-- > 0;)
    {
        CIniSection* section = m_sections[s];
        if (!received.count(section))
        {
            m_sections.RemoveAt(s);
            delete section;
            continue;
        }
        for (unsigned v = section->NumValues(); v-- > 0;)
            if (IsEmpty(section->GetValue(v)->Key()))
                section->RemoveKey(v);
    }
    return true;
}

CIniSection* CIniFileReader::FindSection(const char* name, int* index) const
{
    if (index)
        *index = -1;
    const unsigned count = m_sections.GetCount();
    if (IsEmpty(name) || count == 0)
        return nullptr;
    if (m_keepSorted)
    {
        int low = 0;
        int high = static_cast<int>(count) - 1;
        while (low <= high)
        {
            const int middle = (low + high) / 2;
            const int order = MbsICmp(m_sections[static_cast<unsigned>(middle)]->Name(), name);
            if (order == 0)
            {
                if (index)
                    *index = middle;
                return m_sections[static_cast<unsigned>(middle)];
            }
            if (order < 0)
                low = middle + 1;
            else
                high = middle - 1;
        }
        return nullptr;
    }
    for (unsigned i = 0; i < count; ++i)
    {
        if (MbsICmp(m_sections[i]->Name(), name) == 0)
        {
            if (index)
                *index = static_cast<int>(i);
            return m_sections[i];
        }
    }
    return nullptr;
}

void CIniFileReader::ProcessInheritance()
{
    for (unsigned i = 0; i < m_sections.GetCount(); ++i)
    {
        ProcessParentage(m_sections[i], 1);
        m_sections[i]->RemoveParents();
    }
}

void CIniFileReader::ProcessParentage(CIniSection* section, int depth)
{
    if (!section || depth > kMaxInheritanceDepth)
        return;
    for (int p = 0; p < section->NumParents(); ++p)
    {
        CIniSection* parent = FindSection(section->GetParent(p), nullptr);
        if (!parent || parent == section)
            continue;
        if (parent->NumParents() > 0)
            ProcessParentage(parent, depth + 1);
        for (unsigned v = 0; v < parent->NumValues(); ++v)
        {
            const CIniValue* entry = parent->GetValue(v);
            if (!IsEmpty(entry->Key()) && !section->HasValue(entry->Key()))
                section->SetValue(entry->Key(), entry->Value());
        }
    }
}

bool CIniFileReader::Save()
{
    if (!m_path)
        return false;
    if (m_keepSorted)
        Sort();
    FILE* f = ut::detail::OpenFile(m_path, "wb");
    if (!f)
        return false;
    for (unsigned i = 0; i < m_sections.GetCount(); ++i)
    {
        const CIniSection* section = m_sections[i];
        // Keys before the first header are written before it, without one.
        if (section->Name()[0] == 0)
            section->SaveValues(f);
        else
            section->Save(f);
        std::fputs("\r\n\r\n", f);
    }
    return std::fclose(f) == 0;
}

const char* CIniFileReader::SectionName(unsigned index) const
{
    return index < m_sections.GetCount() ? m_sections[index]->Name() : nullptr;
}

CIniSection* CIniFileReader::GetSection(int index)
{
    if (index < 0 || static_cast<unsigned>(index) >= m_sections.GetCount())
        return nullptr;
    return m_sections[static_cast<unsigned>(index)];
}

CIniSection* CIniFileReader::GetSection(const char* name) { return FindSection(name, nullptr); }

bool CIniFileReader::SectionExists(const char* name) const { return FindSection(name, nullptr) != nullptr; }

bool CIniFileReader::GetString(const char* section, const char* key, const char* def, char* dest,
                               unsigned size) const
{
    if (!key || !dest || size == 0)
        return false;
    const int count = static_cast<int>(m_sections.GetCount());
    CIniSection* found = nullptr;
    int index = -1;
    if (m_rememberedSection >= 0 && m_rememberedSection < count)
    {
        if (NameMatches(m_sections[static_cast<unsigned>(m_rememberedSection)], section))
            index = m_rememberedSection;
        else if (m_rememberedSection + 1 < count &&
                 NameMatches(m_sections[static_cast<unsigned>(m_rememberedSection + 1)], section))
            index = m_rememberedSection + 1;
        if (index >= 0)
            found = m_sections[static_cast<unsigned>(index)];
    }
    if (!found && section)
        found = FindSection(section, &index);
    if (!found)
    {
        std::memset(dest, 0, size);
        if (!IsEmpty(def))
        {
            std::strncpy(dest, def, size - 1);
            dest[size - 1] = 0;
        }
        return false;
    }
    m_rememberedSection = index;
    found->GetString(key, def, dest, size);
    return true;
}

bool CIniFileReader::KeyExists(const char* section, const char* key) const
{
    char buffer[256];
    if (!GetString(section, key, "NOPE_NO_KEY", buffer, sizeof(buffer)))
        return false;
    return buffer[0] != 0 && std::strcmp(buffer, "NOPE_NO_KEY") != 0;
}

unsigned CIniFileReader::GetNumValues(int section) const
{
    if (section < 0 || static_cast<unsigned>(section) >= m_sections.GetCount())
        return 0;
    return m_sections[static_cast<unsigned>(section)]->NumValues();
}

const CIniValue* CIniFileReader::GetValue(int section, int index) const
{
    if (section < 0 || static_cast<unsigned>(section) >= m_sections.GetCount() || index < 0)
        return nullptr;
    return static_cast<const CIniSection*>(m_sections[static_cast<unsigned>(section)])
        ->GetValue(static_cast<unsigned>(index));
}

bool CIniFileReader::SetValue(int section, int index, const char* value)
{
    if (section < 0 || static_cast<unsigned>(section) >= m_sections.GetCount())
        return false;
    return m_sections[static_cast<unsigned>(section)]->SetValue(index, value);
}

bool CIniFileReader::SetValue(const char* section, const char* key, const char* value)
{
    if (IsEmpty(section) || IsEmpty(key))
    {
        Log("CIniFileReader::SetValue: departing, NULL input");
        return false;
    }
    for (unsigned i = 0; i < m_sections.GetCount(); ++i)
    {
        CIniSection* existing = m_sections[i];
        if (MbsICmp(existing->Name(), section) == 0)
        {
            existing->SetValue(key, value);
            if (m_keepSorted)
                existing->Sort();
            return true;
        }
    }
    auto* created = new (std::nothrow) CIniSection;
    if (!created)
        return false;
    created->SetName(section);
    if (!m_sections.Add(created))
    {
        delete created;
        return false;
    }
    if (m_keepSorted)
        Sort();
    created->SetValue(key, value);
    if (m_keepSorted)
        created->Sort();
    return true;
}

void CIniFileReader::Sort()
{
    const DWORD start = GetTickCount();
    m_sections.Sort(CompareSections);
    LogFmtA("CIniFileReader::Sort: sorting %u section names took %u ms", m_sections.GetCount(),
            GetTickCount() - start);
    for (unsigned i = 0; i < m_sections.GetCount(); ++i)
        m_sections[i]->Sort();
    m_keepSorted = true;
    LogFmtA("CIniFileReader::Sort: sorting %u sections + section names took %u ms", m_sections.GetCount(),
            GetTickCount() - start);
}
