// A table of text read from or written to a delimited text file (comma or tab
// separated): named columns and records of field strings. Empty fields are
// stored as null and GetField returns null for them. The table can be kept
// sorted by one column so that lookups by it use binary search.
//
// File form: lines end with CR, LF or any run of them (empty lines are
// skipped); with a quote byte, quotes toggle a state in which the delimiter
// does not separate, a field's outer quotes are removed and a doubled quote
// inside a quoted field stands for one quote. Saving writes the quote byte
// doubled inside fields and line breaks inside fields as one blank; lines end
// with CR LF. UTF-16LE input is converted with the current code page.
#pragma once

#include "utilities/CDynArray.h"

#include <cstddef>

class CDelimitedTextFile
{
public:
    CDelimitedTextFile();
    virtual ~CDelimitedTextFile();
    CDelimitedTextFile(const CDelimitedTextFile&) = delete;
    CDelimitedTextFile& operator=(const CDelimitedTextFile&) = delete;

    // Discards the previous content, then loads the file. With header set the
    // first line only names the columns and records of another field count are
    // dropped; otherwise it is also the first record.
    virtual bool Open(const char* path, char delimiter, bool header, char quote);
    virtual const char* GetField(unsigned record, const char* columnName);
    virtual const char* GetField(unsigned record, unsigned column);
    virtual bool EditField(unsigned record, unsigned column, const char* text);
    virtual int AddNewRow();
    // Called after each record added by AddNewRow or Open.
    virtual void OnNewRecordAdded(int record);
    virtual bool DeleteRow(unsigned record);

    bool Save(const char* path, char delimiter, bool header, char quote);
    const char* FilePath() const { return m_path; }
    unsigned NumFields() const { return m_columns.GetCount(); }
    unsigned NumRecords() const { return m_records.GetCount(); }
    const char* FieldName(unsigned column) const;
    int GetFieldIndex(const char* name) const;
    int AddNewCol(const char* name, const char* initialText);
    void RemoveAllRows();
    void Clear();
    int FindRecordWithValue(int column, const char* text);
    void ReplaceAll(const char* find, const char* replacement);
    bool ColumnIsSerializable(int column) const;
    void SetColumnSerializable(int column, bool serializable);
    void SetMaintainSorted(bool maintain, int column);
    bool KeepSorted() const { return m_maintainSorted && m_sortColumn >= 0; }
    void SetSortBatchMode(bool batch);

private:
    struct Column
    {
        char* name = nullptr;
        bool serializable = true;
    };
    using Record = CDynArray<char*>;

    // One record from data[pos..size); pos moves past it. Null when it has no field.
    Record* LoadNextLine(const char* data, std::size_t size, std::size_t& pos, char delimiter, char quote);
    static char* AllocString(const char* text, int length, bool allowEmpty = false);
    bool Sort();
    static void DeleteRecord(Record* record);
    static int StringArrayCompare(Record* const& a, Record* const& b, int column);

    char m_path[264] = {};
    CDynArray<Column*> m_columns{8};
    CDynArray<Record*> m_records{8};
    int m_sortColumn = -1;
    bool m_maintainSorted = false;
    bool m_batchMode = false;
    bool m_sortPending = false;
};
