// Maps zero-terminated string keys to 64-bit values in a fixed number of
// buckets. Neither keys nor values are copied or freed: a key must stay valid
// until its entry is removed. No lock: the owner guards the table.
#pragma once

#include <cstdint>

class CMyArrayList;

class CHashTable
{
public:
    explicit CHashTable(int buckets = 25);
    virtual ~CHashTable();
    CHashTable(const CHashTable&) = delete;
    CHashTable& operator=(const CHashTable&) = delete;

    // Appends (key, value) to the key's bucket; no duplicate check.
    bool AddEntry(char* key, std::int64_t value);
    // The first entry of the key's bucket with an equal key (case-sensitive).
    bool Find(const char* key, std::int64_t& value);
    // The first entry with this value and an equal key.
    bool Remove(char* key, std::int64_t value);
    void RemoveAll();
    // Owners walk the buckets through these to free their keys and values.
    CMyArrayList* GetTable(unsigned index);
    unsigned GetNumTables() const { return static_cast<unsigned>(m_bucketCount); }

private:
    unsigned HashFunction(const char* key) const;

    int m_bucketCount;
    CMyArrayList** m_buckets;
};
