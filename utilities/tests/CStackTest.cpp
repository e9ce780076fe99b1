#include "utilities/CStack.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

namespace
{
void* Item(std::intptr_t n) { return reinterpret_cast<void*>(n * 16 + 8); }
}

TEST(CStack, HandsItemsOutFirstInFirstOut)
{
    CStack stack;
    stack.Push(Item(1));
    stack.Push(Item(2));
    stack.Push(Item(3));
    EXPECT_EQ(stack.NumNodes(), 3);
    EXPECT_EQ(stack.Pop(), Item(1));
    EXPECT_EQ(stack.Pop(), Item(2));
    stack.Push(Item(4));
    EXPECT_EQ(stack.Pop(), Item(3));
    EXPECT_EQ(stack.Pop(), Item(4));
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_EQ(stack.NumNodes(), 0) << "never below 0";
}

TEST(CStack, ClearStackEmptiesIt)
{
    CStack stack;
    for (int i = 0; i < 5; ++i)
        stack.Push(Item(i));
    stack.ClearStack();
    EXPECT_EQ(stack.NumNodes(), 0);
    EXPECT_EQ(stack.Pop(), nullptr);
}

TEST(CStack, ProducerAndConsumerOnTwoThreads)
{
    CStack stack;
    constexpr int kItems = 3000;
    std::thread producer([&] {
        for (int i = 1; i <= kItems; ++i)
            stack.Push(Item(i));
    });
    int received = 0;
    std::intptr_t last = 0;
    bool inOrder = true;
    while (received < kItems)
    {
        void* item = stack.Pop();
        if (!item)
        {
            std::this_thread::yield();
            continue;
        }
        const std::intptr_t n = (reinterpret_cast<std::intptr_t>(item) - 8) / 16;
        inOrder = inOrder && n == last + 1;
        last = n;
        ++received;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(stack.NumNodes(), 0);
}
