#include "tonehub/effects/ValueMetering.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Display : ValueMeteringCallback
{
    void ValueMeterValueChanged(float value) override
    {
        values.push_back(value);
        if (removeFrom)
            removeFrom->RemoveValueMeteringSubscriber(this);
    }
    std::vector<float> values;
    ValueMetering* removeFrom = nullptr;
};
} // namespace

TEST(ValueMetering, DeliversToTheSubscribersOfTheNumberOnly)
{
    ValueMetering meter;
    Display a, b, c;
    meter.AddValueMeteringSubscriber(3, &a);
    meter.AddValueMeteringSubscriber(4, &b);
    meter.AddValueMeteringSubscriber(3, &c);
    meter.SetValueMeterValue(3, 0.25f);
    meter.SetValueMeterValue(7, 0.5f);
    EXPECT_EQ(a.values, std::vector<float>{0.25f});
    EXPECT_TRUE(b.values.empty());
    EXPECT_EQ(c.values, std::vector<float>{0.25f});
}

TEST(ValueMetering, ASubscriberHoldsOneNumber)
{
    ValueMetering meter;
    Display a, stranger;
    meter.AddValueMeteringSubscriber(1, &a);
    meter.AddValueMeteringSubscriber(2, &a);
    meter.AddValueMeteringSubscriber(1, &a);
    EXPECT_EQ(meter.NumValueMeteringSubscribers(), 1);
    meter.SetValueMeterValue(2, 1.0f);
    EXPECT_TRUE(a.values.empty());
    meter.RemoveValueMeteringSubscriber(&stranger);
    EXPECT_EQ(meter.NumValueMeteringSubscribers(), 1);
    meter.RemoveValueMeteringSubscriber(&a);
    EXPECT_EQ(meter.NumValueMeteringSubscribers(), 0);
}

TEST(ValueMetering, ASubscriberRemovingItselfDoesNotCostTheNextOneItsValue)
{
    ValueMetering meter;
    Display leaving, staying;
    leaving.removeFrom = &meter;
    meter.AddValueMeteringSubscriber(5, &leaving);
    meter.AddValueMeteringSubscriber(5, &staying);
    meter.SetValueMeterValue(5, 0.75f);
    meter.SetValueMeterValue(5, 0.5f);
    EXPECT_EQ(leaving.values, std::vector<float>{0.75f});
    EXPECT_EQ(staying.values, (std::vector<float>{0.75f, 0.5f}));
}
