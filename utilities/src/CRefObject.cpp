#include "utilities/CRefObject.h"

CRefObject::~CRefObject() = default;

void DeleteMyObject(CRefObject* object)
{
    if (object && object->DecrementRefCount() <= 0)
        delete object;
}
