#include "controls/CVyoSearchableTextTable.h"

#include "controls/KYRGuiControl.h"
#include "text/GuiTextHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace
{
constexpr size_t kMaxIncludeWords = 64;
constexpr size_t kMaxWordBytes = 511;

using RowList = std::vector<std::unique_ptr<TSearchableRow>>;

bool StartsWithNoCase(const std::string& text, size_t at, const std::string& word)
{
    if (word.empty() || at + word.size() > text.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

std::string CodePageText(const juce::String& text)
{
    if (text.isEmpty())
        return {};
    return StringToMultiByte(text).get();
}

// The parent row named by the item: each level in order before the children of its rows.
TSearchableRow* FindParent(RowList& level, std::int64_t data, const std::string& text, bool useText)
{
    for (auto& row : level)
    {
        if (data != 0 && row->data != data)
            continue;
        if (useText && (!row->hasText || row->text != text))
            continue;
        return row.get();
    }
    for (auto& row : level)
        if (TSearchableRow* found = FindParent(row->children, data, text, useText))
            return found;
    return nullptr;
}

void SortList(RowList& rows)
{
    if (rows.size() >= 2)
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            if (a->text.empty() != b->text.empty())
                return a->text.empty();
            return juce::String(a->displayText).compareIgnoreCase(b->displayText) < 0;
        });
    for (auto& row : rows)
        if (!row->children.empty())
            SortList(row->children);
}

const char* FindText(const RowList& level, std::int64_t data)
{
    for (const auto& row : level)
        if (row->data == data)
            return row->hasText ? row->text.c_str() : nullptr;
    for (const auto& row : level)
        if (const char* t = FindText(row->children, data))
            return t;
    return nullptr;
}
}

// The table's lock held for the run of an operation.
class CVyoSearchableTextTable::Locked
{
public:
    explicit Locked(CVyoSearchableTextTable& table) : m_section(table.GetLock()) { EnterCriticalSection(m_section); }
    ~Locked() { LeaveCriticalSection(m_section); }

private:
    CRITICAL_SECTION* m_section;
};

CVyoSearchableTextTable::CVyoSearchableTextTable()
{
    InitializeCriticalSection(&m_lock);
}

CVyoSearchableTextTable::~CVyoSearchableTextTable()
{
    ClearWords();
    m_rows.clear();
    DeleteCriticalSection(&m_lock);
}

TSearchableRow* CVyoSearchableTextTable::FindNext(const TDropdownItem& item, int* index)
{
    Locked lock(*this);
    if (index)
        *index = -1;
    RowList* list = &m_rows;
    if (item.parentData != 0 || item.parentText.isNotEmpty())
        if (TSearchableRow* parent =
                FindParent(m_rows, item.parentData, CodePageText(item.parentText), item.parentText.isNotEmpty()))
            list = &parent->children;

    auto row = std::make_unique<TSearchableRow>();
    row->text = CodePageText(item.text);
    row->hasText = !row->text.empty();
    row->displayText = item.text;
    row->data = item.data;
    row->searchable = item.searchable;
    row->group = item.group;
    row->noTextMatch = item.noTextMatch;

    const int n = static_cast<int>(list->size());
    auto textIndex = [&](const juce::String& text) {
        if (text.isEmpty())
            return -1;
        const std::string t = CodePageText(text);
        for (int i = 0; i < n; ++i)
            if ((*list)[size_t(i)]->hasText && (*list)[size_t(i)]->text == t)
                return i;
        return -1;
    };
    auto dataIndex = [&](std::int64_t data) {
        for (int i = 0; i < n; ++i)
            if ((*list)[size_t(i)]->data == data)
                return i;
        return -1;
    };
    int at = n;
    if (const int after = textIndex(item.afterText); after >= 0)
        at = after + 1;
    else if (const int before = textIndex(item.beforeText); before >= 0)
        at = before;
    else if (item.index < 0)
    {
        int found = item.beforeData != 0 ? dataIndex(item.beforeData) : -1;
        if (found >= 0)
            at = found;
        else if (item.afterData != 0 && (found = dataIndex(item.afterData)) >= 0)
            at = found + 1;
    }
    else
        at = std::min(item.index, n);

    TSearchableRow* made = row.get();
    list->insert(list->begin() + at, std::move(row));
    if (index)
        *index = at;
    return made;
}

bool CVyoSearchableTextTable::RemoveItem(TSearchableRow* row)
{
    Locked lock(*this);
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it)
        if (it->get() == row)
        {
            m_rows.erase(it);
            return true;
        }
    return false;
}

void CVyoSearchableTextTable::RemoveItems(std::vector<std::unique_ptr<TSearchableRow>>& rows)
{
    Locked lock(*this);
    rows.clear();
    rows.shrink_to_fit();
}

void CVyoSearchableTextTable::SuspendSorting(bool suspend)
{
    Locked lock(*this);
    if (suspend == m_sortingSuspended)
        return;
    m_sortingSuspended = suspend;
    if (!suspend && m_sortPending)
        SortItems(false);
}

bool CVyoSearchableTextTable::SetQuery(const char* text)
{
    Locked lock(*this);
    if (!text)
    {
        if (!m_query[0])
            return false;
        m_query[0] = 0;
        ClearWords();
        return true;
    }
    if (!*text && !m_query[0])
        return false;
    if (EqualsNoCase(text, m_query))
        return false;
    CopyTextCut(m_query, sizeof(m_query), text);
    ParseQuery();
    return true;
}

void CVyoSearchableTextTable::ClearWords()
{
    m_include.clear();
    m_exclude.clear();
}

void CVyoSearchableTextTable::AddWord(const char* word, bool exclude)
{
    if (!word || !*word)
        return;
    char copy[kMaxWordBytes + 1];
    CopyTextCut(copy, sizeof(copy), word);
    (exclude ? m_exclude : m_include).emplace_back(copy);
}

void CVyoSearchableTextTable::ParseQuery()
{
    Locked lock(*this);
    ClearWords();
    std::string word;
    bool exclude = false;
    bool quoted = false;
    auto flush = [&] {
        if (!word.empty())
        {
            AddWord(word.c_str(), exclude);
            exclude = false;
        }
        word.clear();
    };
    for (const char* p = m_query; *p; ++p)
    {
        const char c = *p;
        if (c == '"')
        {
            flush();
            quoted = !quoted;
        }
        else if ((c == ' ' || c == '\t') && !quoted)
            flush();
        else if (c == '-' && word.empty())
            exclude = true;
        else
            word += c;
    }
    flush();
}

bool CVyoSearchableTextTable::SearchRows(const RowList& rows, bool parentMatched, TSearchHits& out)
{
    const size_t words = std::min(m_include.size(), kMaxIncludeWords);
    bool any = false;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const TSearchableRow* row = rows[i].get();
        if (!row || (!row->searchable && !row->group))
            continue;
        TSearchHit hit;
        bool filled = false;
        auto fill = [&] {
            hit.index = static_cast<int>(i);
            hit.data = row->data;
            hit.text = row->hasText ? row->text.c_str() : nullptr;
            filled = true;
        };
        if (parentMatched || row->group)
            fill();
        bool matched = false;
        if (!parentMatched)
        {
            bool excluded = false;
            if (!m_exclude.empty() && row->hasText)
                for (size_t p = 0; p < row->text.size() && !excluded; ++p)
                    for (const auto& word : m_exclude)
                        if (StartsWithNoCase(row->text, p, word))
                        {
                            excluded = true;
                            break;
                        }
            if (!excluded && !row->noTextMatch && row->hasText)
            {
                std::vector<bool> found(words, false);
                for (size_t p = 0; p < row->text.size(); ++p)
                {
                    for (size_t w = 0; w < words; ++w)
                        if (StartsWithNoCase(row->text, p, m_include[w]))
                        {
                            if (!filled)
                                fill();
                            hit.spans.emplace_back(int(p), int(p + m_include[w].size() - 1));
                            found[w] = true;
                            p += m_include[w].size();
                            break;
                        }
                }
                if (!hit.spans.empty())
                {
                    if (std::find(found.begin(), found.end(), false) != found.end())
                    {
                        hit.spans.clear();
                        if (!row->group)
                        {
                            hit = TSearchHit();
                            filled = false;
                        }
                    }
                    else
                        matched = true;
                }
            }
        }
        if (!row->children.empty())
        {
            auto nested = std::make_unique<TSearchHits>();
            SearchRows(row->children, parentMatched || matched, *nested);
            if (!nested->empty())
            {
                if (!filled)
                    fill();
                hit.nested = std::move(nested);
            }
        }
        if (row->group)
            hit.spans.clear();
        if (!filled && !row->group)
            continue;
        out.push_back(std::move(hit));
        any = true;
    }
    return any;
}

std::unique_ptr<TSearchHits> CVyoSearchableTextTable::Search()
{
    Locked lock(*this);
    if (m_rows.empty() || m_include.empty())
        return nullptr;
    auto hits = std::make_unique<TSearchHits>();
    SearchRows(m_rows, false, *hits);
    return hits;
}

int CVyoSearchableTextTable::GetTotalItemCount()
{
    Locked lock(*this);
    int count = static_cast<int>(m_rows.size());
    for (const auto& row : m_rows)
        count += static_cast<int>(row->children.size());
    return count;
}

const char* CVyoSearchableTextTable::FindTextByData(std::int64_t data)
{
    Locked lock(*this);
    return FindText(m_rows, data);
}

void CVyoSearchableTextTable::SortItems(bool force)
{
    Locked lock(*this);
    if (m_sortingSuspended && !force)
    {
        m_sortPending = true;
        return;
    }
    m_sortPending = false;
    SortList(m_rows);
}
