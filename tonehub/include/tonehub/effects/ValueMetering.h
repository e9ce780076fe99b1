// Hands the current values of numbered quantities (parameter indices of an
// effect) to the displays that subscribed to them.
#pragma once

#include "utilities/CLock.h"
#include "utilities/CMyArrayList.h"

// A display of one numbered value.
class ValueMeteringCallback
{
public:
    virtual void ValueMeterValueChanged(float value) = 0;

protected:
    ~ValueMeteringCallback() = default;
};

class ValueMetering
{
public:
    ValueMetering();
    virtual ~ValueMetering();
    ValueMetering(const ValueMetering&) = delete;
    ValueMetering& operator=(const ValueMetering&) = delete;

    // A subscriber holds one number: adding it again (with any number) changes nothing.
    void AddValueMeteringSubscriber(int number, ValueMeteringCallback* subscriber);
    void RemoveValueMeteringSubscriber(ValueMeteringCallback* subscriber);
    int NumValueMeteringSubscribers();
    // Calls the subscribers of the number, in the order they subscribed, on
    // the calling thread and under the lock.
    void SetValueMeterValue(int number, float value);

private:
    CLock mLock;
    CMyArrayList mSubscribers{10};
};
