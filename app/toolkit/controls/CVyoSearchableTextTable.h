// The data model behind the custom drop-down lists: a tree of text rows with
// 64-bit data, placed by index or relative to other rows, sorted on request
// and searched with a query of words, quoted phrases and excluded words
// ("-word"), answering the matching rows with the spans of the words found.
// Every operation runs under the table's lock.
#pragma once

#include "platform/winsync.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What a list item gives the table (the drop-down list's item record).
struct TDropdownItem
{
    juce::String text;
    std::int64_t data = 0;
    bool searchable = true;
    juce::String parentText;
    std::int64_t parentData = 0;
    juce::String afterText;
    juce::String beforeText;
    int index = -1;
    std::int64_t beforeData = 0;
    std::int64_t afterData = 0;
    bool group = false;
    bool noTextMatch = false;
    // What the custom drop-down reads besides (menus/CVyoCustomDropdown.h).
    juce::uint32 colour = 0;
    int firstImageId = -1;
    int secondImageId = -1;
    bool firstImageState = true;
    bool secondImageState = true;
    bool firstImageClickable = true;
    bool secondImageClickable = true;
    int kind = 0;
    bool enabled = true;
    bool select = false;
    bool hasData = false;
    bool highlightOnOpen = false;
    bool scrollToOnOpen = false;
    juce::Uuid identity = juce::Uuid::null();
};

struct TSearchableRow
{
    std::string text; // code-page text; empty when the item had none
    bool hasText = false;
    juce::String displayText;
    std::int64_t data = 0;
    bool searchable = true;
    bool group = false;
    bool noTextMatch = false;
    std::vector<std::unique_ptr<TSearchableRow>> children;
};

struct TSearchHit
{
    int index = -1;
    std::int64_t data = 0;
    const char* text = nullptr;
    std::vector<std::pair<int, int>> spans;
    std::unique_ptr<std::vector<TSearchHit>> nested;
};
using TSearchHits = std::vector<TSearchHit>;

class CVyoSearchableTextTable
{
public:
    CVyoSearchableTextTable();
    virtual ~CVyoSearchableTextTable();
    CVyoSearchableTextTable(const CVyoSearchableTextTable&) = delete;
    CVyoSearchableTextTable& operator=(const CVyoSearchableTextTable&) = delete;

    virtual TSearchableRow* FindNext(const TDropdownItem& item, int* index);
    virtual TSearchableRow* Find(const TDropdownItem& item) { return FindNext(item, nullptr); }
    virtual bool RemoveItem(TSearchableRow* row);
    virtual void RemoveItems(std::vector<std::unique_ptr<TSearchableRow>>& rows);
    virtual void SuspendSorting(bool suspend);
    virtual CRITICAL_SECTION* GetLock() { return &m_lock; }

    bool SetQuery(const char* text);
    const char* GetQuery() const { return m_query; }
    void ParseQuery();
    void AddWord(const char* word, bool exclude);
    void ClearWords();
    const std::vector<std::string>& GetIncludeWords() const { return m_include; }
    const std::vector<std::string>& GetExcludeWords() const { return m_exclude; }
    // Null when there are no rows or no include words.
    std::unique_ptr<TSearchHits> Search();
    static void FreeSearchResults(std::unique_ptr<TSearchHits>& hits) { hits.reset(); }

    int GetTotalItemCount();
    const char* FindTextByData(std::int64_t data);
    void SortItems(bool force);
    const std::vector<std::unique_ptr<TSearchableRow>>& GetRows() const { return m_rows; }
    bool IsSortPending() const { return m_sortPending; }

private:
    class Locked;
    bool SearchRows(const std::vector<std::unique_ptr<TSearchableRow>>& rows, bool parentMatched, TSearchHits& out);

    std::vector<std::unique_ptr<TSearchableRow>> m_rows;
    std::vector<std::string> m_include;
    std::vector<std::string> m_exclude;
    char m_query[512] = {};
    bool m_sortingSuspended = false;
    bool m_sortPending = false;
    CRITICAL_SECTION m_lock;
};
