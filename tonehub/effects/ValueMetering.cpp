#include "tonehub/effects/ValueMetering.h"

#include "utilities/CSmartLock.h"

ValueMetering::ValueMetering() = default;

ValueMetering::~ValueMetering() = default;

void ValueMetering::AddValueMeteringSubscriber(int number, ValueMeteringCallback* subscriber)
{
    CSmartLock guard(&mLock);
    if (subscriber == nullptr || mSubscribers.MemberIndex(subscriber, -1) >= 0)
        return;
    mSubscribers.AppendToTail(subscriber, number);
}

void ValueMetering::RemoveValueMeteringSubscriber(ValueMeteringCallback* subscriber)
{
    CSmartLock guard(&mLock);
    mSubscribers.Remove(subscriber, -1);
}

int ValueMetering::NumValueMeteringSubscribers()
{
    CSmartLock guard(&mLock);
    return mSubscribers.NumNodes();
}

// Runs on the thread that produced the value (a mixing thread for parameter control).
void ValueMetering::SetValueMeterValue(int number, float value)
{
    CSmartLock guard(&mLock);
    // A subscriber may remove itself from inside its call (the lock is
    // re-entrant): stay on the index then, so that the next one is not skipped.
    int i = 0;
    while (i < mSubscribers.NumNodes())
    {
        std::int64_t subscribed = 0;
        auto* subscriber = static_cast<ValueMeteringCallback*>(mSubscribers.Index(i, &subscribed));
        if (subscribed == number)
            subscriber->ValueMeterValueChanged(value);
        if (mSubscribers.Index(i) == subscriber)
            ++i;
    }
}
