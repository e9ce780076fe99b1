#include "utilities/CDelimitedTextFile.h"

#include "utilities/FileSystemHelpers.h"
#include "utilities/MbString.h"
#include "utilities/TextHelpers.h"

#include "FileAccess.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
bool IsEmpty(const char* text) { return !text || !*text; }

// A field's text as written: the quote byte doubled, line breaks as one blank.
std::string EncodeField(const char* text, char quote)
{
    std::string out;
    for (const char* p = text; *p; ++p)
    {
        if (*p == '\r' || *p == '\n')
        {
            while (p[1] == '\r' || p[1] == '\n')
                ++p;
            out += ' ';
        }
        else if (quote != 0 && *p == quote)
        {
            out += quote;
            out += quote;
        }
        else
            out += *p;
    }
    return out;
}

size_t CountOccurrences(const char* text, const char* find)
{
    size_t count = 0;
    const size_t n = std::strlen(find);
    for (const char* p = text; *p; ++p)
        if (std::strncmp(p, find, n) == 0)
            ++count;
    return count;
}
}

CDelimitedTextFile::CDelimitedTextFile() = default;

CDelimitedTextFile::~CDelimitedTextFile() { Clear(); }

char* CDelimitedTextFile::AllocString(const char* text, int length, bool allowEmpty)
{
    if (length <= 0 && !allowEmpty)
        return nullptr;
    if (length < 0)
        length = 0;
    auto* copy = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!copy)
        return nullptr;
    if (length > 0)
        std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    return copy;
}

void CDelimitedTextFile::DeleteRecord(Record* record)
{
    if (!record)
        return;
    for (unsigned i = 0; i < record->GetCount(); ++i)
        std::free((*record)[i]);
    delete record;
}

CDelimitedTextFile::Record* CDelimitedTextFile::LoadNextLine(const char* data, size_t size, size_t& pos,
                                                             char delimiter, char quote)
{
    auto* record = new (std::nothrow) Record(8);
    if (!record)
        return nullptr;
    auto storeField = [&](size_t from, size_t to) {
        bool quoted = false;
        if (quote != 0 && to > from && data[from] == quote)
        {
            ++from;
            quoted = true;
        }
        if (quote != 0 && to > from && data[to - 1] == quote)
            --to;
        std::string text(data + from, to - from);
        if (quoted)
        {
            // A doubled quote inside a quoted field stands for one quote.
            std::string collapsed;
            for (size_t i = 0; i < text.size(); ++i)
            {
                collapsed += text[i];
                if (text[i] == quote && i + 1 < text.size() && text[i + 1] == quote)
                    ++i;
            }
            text.swap(collapsed);
        }
        record->Add(AllocString(text.data(), static_cast<int>(text.size())));
    };

    size_t fieldStart = pos;
    bool quoted = false;
    size_t i = pos;
    bool lineEnded = false;
    while (i < size)
    {
        const char c = data[i];
        if (quote != 0 && c == quote)
        {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n')
        {
            storeField(fieldStart, i);
            while (i < size && (data[i] == '\r' || data[i] == '\n'))
                ++i;
            lineEnded = true;
            break;
        }
        if (!quoted && c == delimiter)
        {
            storeField(fieldStart, i);
            fieldStart = i + 1;
        }
        ++i;
    }
    if (!lineEnded && i > fieldStart)
        storeField(fieldStart, i);
    pos = i;
    if (record->GetCount() == 0)
    {
        delete record;
        return nullptr;
    }
    return record;
}

bool CDelimitedTextFile::Open(const char* path, char delimiter, bool header, char quote)
{
    Clear();
    if (IsEmpty(path) || std::strlen(path) >= sizeof(m_path))
        return false;
    std::vector<unsigned char> bytes;
    if (!ut::detail::ReadWholeFile(path, bytes))
        return false;
    std::string text;
    if (!ut::detail::NarrowUnicodeText(bytes.data(), bytes.size(), text))
        text.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    bytes.clear();

    size_t pos = 0;
    Record* first = LoadNextLine(text.data(), text.size(), pos, delimiter, quote);
    if (!first)
        return false;
    for (unsigned i = 0; i < first->GetCount(); ++i)
    {
        auto* column = new (std::nothrow) Column;
        if (!column)
            continue;
        const char* name = (*first)[i];
        column->name = name ? AllocString(name, static_cast<int>(std::strlen(name))) : nullptr;
        if (!m_columns.Add(column))
        {
            std::free(column->name);
            delete column;
        }
    }

    const bool wasBatch = m_batchMode;
    m_batchMode = true;
    if (header)
        DeleteRecord(first);
    else if (m_records.Add(first))
        OnNewRecordAdded(static_cast<int>(m_records.GetCount()) - 1);
    else
        DeleteRecord(first);

    while (pos < text.size())
    {
        Record* record = LoadNextLine(text.data(), text.size(), pos, delimiter, quote);
        if (!record)
            continue;
        if (header && record->GetCount() != m_columns.GetCount())
        {
            DeleteRecord(record);
            continue;
        }
        if (!m_records.Add(record))
        {
            DeleteRecord(record);
            continue;
        }
        OnNewRecordAdded(static_cast<int>(m_records.GetCount()) - 1);
    }

    std::strcpy(m_path, path);
    if (!wasBatch)
    {
        m_batchMode = false;
        if (m_sortPending)
        {
            if (KeepSorted())
                Sort();
            m_sortPending = false;
        }
    }
    if (KeepSorted())
        Sort();
    return true;
}

bool CDelimitedTextFile::Save(const char* path, char delimiter, bool header, char quote)
{
    if (IsEmpty(path))
        return false;
    std::string folder(path);
    const size_t slash = folder.find_last_of("/\\");
    if (slash != std::string::npos)
    {
        folder.resize(slash + 1);
        CreateMultiLevelDir(folder.c_str());
    }
    FILE* f = ut::detail::OpenFile(path, "wb");
    if (!f)
        return false;

    const unsigned columns = m_columns.GetCount();
    auto writeLine = [&](Record* record) {
        std::string line;
        for (unsigned c = 0; c < columns; ++c)
        {
            const Column* column = m_columns[c];
            if (column && column->serializable)
            {
                const char* text = record ? (c < record->GetCount() ? (*record)[c] : nullptr) : column->name;
                if (text)
                {
                    if (quote != 0)
                        line += quote;
                    line += EncodeField(text, quote);
                    if (quote != 0)
                        line += quote;
                }
            }
            if (c + 1 < columns)
                line += delimiter;
        }
        line += "\r\n";
        return std::fwrite(line.data(), 1, line.size(), f) == line.size();
    };

    bool ok = true;
    if (header)
        ok = writeLine(nullptr);
    for (unsigned r = 0; ok && r < m_records.GetCount(); ++r)
        ok = writeLine(m_records[r]);
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        return false;
    if (m_path[0] == 0 && std::strlen(path) < sizeof(m_path))
        std::strcpy(m_path, path);
    return true;
}

const char* CDelimitedTextFile::FieldName(unsigned column) const
{
    if (column >= m_columns.GetCount() || !m_columns[column])
        return nullptr;
    return m_columns[column]->name;
}

int CDelimitedTextFile::GetFieldIndex(const char* name) const
{
    if (IsEmpty(name))
        return -1;
    for (unsigned i = 0; i < m_columns.GetCount(); ++i)
        if (m_columns[i] && m_columns[i]->name && MbsICmp(m_columns[i]->name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

int CDelimitedTextFile::AddNewCol(const char* name, const char* initialText)
{
    auto* column = new (std::nothrow) Column;
    if (!column)
        return -1;
    column->name = IsEmpty(name) ? nullptr : AllocString(name, static_cast<int>(std::strlen(name)));
    if (!m_columns.Add(column))
    {
        std::free(column->name);
        delete column;
        return -1;
    }
    for (unsigned r = 0; r < m_records.GetCount(); ++r)
    {
        char* copy = IsEmpty(initialText) ? nullptr
                                          : AllocString(initialText, static_cast<int>(std::strlen(initialText)));
        if (!m_records[r]->Add(copy))
            std::free(copy);
    }
    return static_cast<int>(m_columns.GetCount()) - 1;
}

int CDelimitedTextFile::AddNewRow()
{
    auto* record = new (std::nothrow) Record(8);
    if (!record)
        return -1;
    for (unsigned c = 0; c < m_columns.GetCount(); ++c)
    {
        if (!record->Add(nullptr))
        {
            delete record;
            return -1;
        }
    }
    const unsigned index = KeepSorted() ? 0 : m_records.GetCount();
    if (!m_records.InsertAt(record, index))
    {
        delete record;
        return -1;
    }
    OnNewRecordAdded(static_cast<int>(index));
    return static_cast<int>(index);
}

void CDelimitedTextFile::OnNewRecordAdded(int) {}

bool CDelimitedTextFile::DeleteRow(unsigned record)
{
    if (record >= m_records.GetCount())
        return false;
    Record* doomed = m_records[record];
    if (!m_records.RemoveAt(record))
        return false;
    DeleteRecord(doomed);
    return true;
}

void CDelimitedTextFile::RemoveAllRows()
{
    for (unsigned r = 0; r < m_records.GetCount(); ++r)
        DeleteRecord(m_records[r]);
    m_records.Reset();
}

void CDelimitedTextFile::Clear()
{
    for (unsigned c = 0; c < m_columns.GetCount(); ++c)
    {
        if (m_columns[c])
            std::free(m_columns[c]->name);
        delete m_columns[c];
    }
    m_columns.Reset();
    RemoveAllRows();
}

const char* CDelimitedTextFile::GetField(unsigned record, unsigned column)
{
    if (record >= m_records.GetCount() || column >= m_records[record]->GetCount())
        return nullptr;
    const char* field = (*m_records[record])[column];
    return IsEmpty(field) ? nullptr : field;
}

const char* CDelimitedTextFile::GetField(unsigned record, const char* columnName)
{
    if (record >= m_records.GetCount())
        return nullptr;
    const int column = GetFieldIndex(columnName);
    if (column < 0 || static_cast<unsigned>(column) >= m_records[record]->GetCount())
        return nullptr;
    const char* field = (*m_records[record])[static_cast<unsigned>(column)];
    return IsEmpty(field) ? nullptr : field;
}

bool CDelimitedTextFile::EditField(unsigned record, unsigned column, const char* text)
{
    if (record >= m_records.GetCount() || column >= m_records[record]->GetCount())
        return false;
    char*& field = (*m_records[record])[column];
    if (!text || (!*text && field))
    {
        std::free(field);
        field = nullptr;
    }
    else if (!*text)
        return false;
    else if (field && std::strcmp(field, text) == 0)
        return false;
    else
    {
        char* copy = AllocString(text, static_cast<int>(std::strlen(text)));
        if (!copy)
            return false;
        std::free(field);
        field = copy;
    }
    if (m_maintainSorted && static_cast<int>(column) == m_sortColumn)
        Sort();
    return true;
}

int CDelimitedTextFile::FindRecordWithValue(int column, const char* text)
{
    const unsigned count = m_records.GetCount();
    if (!text || column < 0 || static_cast<unsigned>(column) >= m_columns.GetCount() || count == 0)
        return -1;
    const auto col = static_cast<unsigned>(column);
    if (m_maintainSorted && column == m_sortColumn)
    {
        int low = 0;
        int high = static_cast<int>(count) - 1;
        int probe = static_cast<int>(count) / 2;
        for (;;)
        {
            const char* field = GetField(static_cast<unsigned>(probe), col);
            const int order = IsEmpty(field) ? -1 : MbsICmp(field, text);
            if (order == 0)
                return probe;
            if (low >= high)
                return -1;
            if (order < 0)
                low = probe;
            else
                high = probe;
            int next = (low + high) / 2;
            if (next == probe)
            {
                ++low;
                if (high < low)
                    return -1;
                next = probe + 1;
            }
            if (next < 0 || next >= static_cast<int>(count))
                return -1;
            probe = next;
        }
    }
    for (unsigned r = 0; r < count; ++r)
    {
        const char* field = GetField(r, col);
        if (!IsEmpty(field) && MbsICmp(field, text) == 0)
            return static_cast<int>(r);
    }
    return -1;
}

void CDelimitedTextFile::ReplaceAll(const char* find, const char* replacement)
{
    if (IsEmpty(find) || !replacement)
        return;
    const size_t findLength = std::strlen(find);
    const size_t replacementLength = std::strlen(replacement);
    for (unsigned r = 0; r < m_records.GetCount(); ++r)
    {
        Record* record = m_records[r];
        for (unsigned c = 0; c < record->GetCount(); ++c)
        {
            char* field = (*record)[c];
            if (IsEmpty(field))
                continue;
            if (replacementLength > findLength)
            {
                const size_t occurrences = CountOccurrences(field, find);
                if (occurrences == 0)
                    continue;
                const size_t size = std::strlen(field) + occurrences * (replacementLength - findLength) + 1;
                std::vector<char> buffer(size, 0);
                std::strcpy(buffer.data(), field);
                SearchAndReplaceAll(buffer.data(), find, replacement, static_cast<unsigned>(size), true);
                EditField(r, c, buffer.data());
            }
            else
                SearchAndReplaceAll(field, find, replacement, static_cast<unsigned>(std::strlen(field) + 1), true);
        }
    }
    if (KeepSorted())
        Sort();
}

bool CDelimitedTextFile::ColumnIsSerializable(int column) const
{
    if (column < 0 || static_cast<unsigned>(column) >= m_columns.GetCount() || !m_columns[column])
        return false;
    return m_columns[static_cast<unsigned>(column)]->serializable;
}

void CDelimitedTextFile::SetColumnSerializable(int column, bool serializable)
{
    if (column < 0 || static_cast<unsigned>(column) >= m_columns.GetCount() || !m_columns[column])
        return;
    m_columns[static_cast<unsigned>(column)]->serializable = serializable;
}

void CDelimitedTextFile::SetMaintainSorted(bool maintain, int column)
{
    m_maintainSorted = maintain;
    m_sortColumn = maintain ? column : -1;
    if (maintain)
        Sort();
}

void CDelimitedTextFile::SetSortBatchMode(bool batch)
{
    m_batchMode = batch;
    if (!batch && m_sortPending)
    {
        if (KeepSorted())
            Sort();
        m_sortPending = false;
    }
}

int CDelimitedTextFile::StringArrayCompare(Record* const& a, Record* const& b, int column)
{
    const auto col = static_cast<unsigned>(column);
    const char* fa = col < a->GetCount() ? (*a)[col] : nullptr;
    const char* fb = col < b->GetCount() ? (*b)[col] : nullptr;
    const bool ea = IsEmpty(fa);
    const bool eb = IsEmpty(fb);
    if (ea || eb)
        return ea == eb ? 0 : (ea ? -1 : 1);
    return MbsICmp(fa, fb);
}

bool CDelimitedTextFile::Sort()
{
    if (!m_maintainSorted)
        return false;
    if (m_batchMode)
    {
        m_sortPending = true;
        return false;
    }
    if (m_sortColumn >= 0 && static_cast<unsigned>(m_sortColumn) < m_columns.GetCount())
    {
        const int column = m_sortColumn;
        m_records.Sort([column](Record* const& a, Record* const& b) { return StringArrayCompare(a, b, column); });
    }
    return true;
}
