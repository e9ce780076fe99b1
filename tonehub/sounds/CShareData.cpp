#include "tonehub/sounds/CShareData.h"

#include <new>

CShareData::CShareData(DWORD size)
{
    if (size > 0)
    {
        mData = new (std::nothrow) BYTE[size];
        if (mData != nullptr)
            mSize = size;
    }
}

CShareData::~CShareData()
{
    delete[] mData;
}

void CShareData::Release()
{
    if (--mReferences <= 0)
        delete this;
}
