#include "utilities/CHashTable.h"
#include "utilities/CMyArrayList.h"
#include "utilities/MbString.h"

#include <new>

CHashTable::CHashTable(int buckets) : m_bucketCount(buckets < 1 ? 1 : buckets)
{
    m_buckets = new CMyArrayList*[static_cast<size_t>(m_bucketCount)];
    for (int i = 0; i < m_bucketCount; ++i)
        m_buckets[i] = new CMyArrayList(10);
}

CHashTable::~CHashTable()
{
    RemoveAll();
    for (int i = 0; i < m_bucketCount; ++i)
        delete m_buckets[i];
    delete[] m_buckets;
}

unsigned CHashTable::HashFunction(const char* key) const
{
    // The sum of the key's bytes read as signed 8-bit numbers.
    std::int32_t sum = 0;
    for (const char* p = key; *p; ++p)
        sum += static_cast<signed char>(*p);
    return static_cast<std::uint32_t>(sum) % static_cast<unsigned>(m_bucketCount);
}

bool CHashTable::AddEntry(char* key, std::int64_t value)
{
    if (!key)
        return false;
    m_buckets[HashFunction(key)]->AppendToTail(key, value);
    return true;
}

bool CHashTable::Find(const char* key, std::int64_t& value)
{
    if (!key)
        return false;
    CMyArrayList* bucket = m_buckets[HashFunction(key)];
    for (int i = 0; i < bucket->NumNodes(); ++i)
    {
        std::int64_t stored = 0;
        const char* entry = static_cast<const char*>(bucket->Index(i, &stored));
        if (entry && MbsCmp(entry, key) == 0)
        {
            value = stored;
            return true;
        }
    }
    return false;
}

bool CHashTable::Remove(char* key, std::int64_t value)
{
    if (!key)
        return false;
    CMyArrayList* bucket = m_buckets[HashFunction(key)];
    for (int i = 0; i < bucket->NumNodes(); ++i)
    {
        std::int64_t stored = 0;
        const char* entry = static_cast<const char*>(bucket->Index(i, &stored));
        if (entry && stored == value && MbsCmp(entry, key) == 0)
        {
            bucket->RemoveByIndex(i);
            return true;
        }
    }
    return false;
}

void CHashTable::RemoveAll()
{
    for (int i = 0; i < m_bucketCount; ++i)
        m_buckets[i]->RemoveAll();
}

CMyArrayList* CHashTable::GetTable(unsigned index)
{
    return index < static_cast<unsigned>(m_bucketCount) ? m_buckets[index] : nullptr;
}
