// The receiving side of numbered notifications. When added to an Observable
// an observer is asked which numbers it wants and answers by calling
// RegisterObservations(this, numbers..., -1) on the observable it was given.
#pragma once

class Observable;

class Observer
{
public:
    virtual void Notify(int message, void* data, Observable* from) = 0;
    virtual void NotificationsWanted(Observable* from) = 0;

protected:
    // Observers are never deleted through this interface.
    ~Observer() = default;
};
