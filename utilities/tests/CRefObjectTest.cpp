#include "utilities/CRefObject.h"

#include <gtest/gtest.h>

namespace
{
class Counted : public CRefObject
{
public:
    explicit Counted(int* destroyed) : m_destroyed(destroyed) {}
    ~Counted() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};
}

TEST(CRefObject, CountsFromOne)
{
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(object->IncrementRefCount(), 2);
    EXPECT_EQ(object->DecrementRefCount(), 1);
    DeleteMyObject(object);
    EXPECT_EQ(destroyed, 1);
}

TEST(CRefObject, DeleteMyObjectDestroysWithTheLastReference)
{
    int destroyed = 0;
    auto* object = new Counted(&destroyed);
    object->IncrementRefCount();
    DeleteMyObject(object);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(object->GetRefCount(), 1);
    DeleteMyObject(object);
    EXPECT_EQ(destroyed, 1) << "destroyed through its virtual destructor";
    DeleteMyObject(nullptr);
}
