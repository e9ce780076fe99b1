// Delivers numbered notifications to registered observers, synchronously on the
// sending thread and under the observable's own lock. Removal asked for during
// a delivery takes effect at once for deliveries (the observer is skipped) and
// in the lists when the outermost delivery ends. The observable keeps plain
// pointers: remove an observer before it dies.
#pragma once

#include "platform/winsync.h"
#include "utilities/CMyArrayList.h"
#include "utilities/CMyList.h"

class Observer;

class Observable
{
public:
    Observable();
    virtual ~Observable();
    Observable(const Observable&) = delete;
    Observable& operator=(const Observable&) = delete;

    // Asks the observer for its numbers (NotificationsWanted); an observer whose
    // removal is still pending is only taken back. Nothing for null.
    void AddObserver(Observer* observer);
    // Notification numbers as ints, ended by -1; other negative numbers are skipped.
    void RegisterObservations(Observer* observer, ...);
    void RemoveObserver(Observer* observer);
    // Empties every observer list. During a delivery the observers are removed
    // as by RemoveObserver instead, so that the running delivery stays valid.
    void RemoveAllObservers();
    void SendNotification(int message, void* data);

private:
    void FreeRemovedObservers();
    void DeleteObserverLists();
    bool IsRemoved(Observer* observer);

    bool m_alive;
    CMyArrayList m_observations;   // item: owned CMyArrayList of Observer*; sort value: the number
    CMyList m_removed;             // observers whose removal waits for the end of a delivery
    CRITICAL_SECTION m_lock;
    int m_depth;                   // SendNotification calls running on this observable
};
