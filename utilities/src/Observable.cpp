#include "utilities/Observable.h"
#include "utilities/CSmartLock.h"
#include "utilities/Observer.h"

#include <cstdarg>
#include <new>

Observable::Observable() : m_alive(true), m_observations(10), m_depth(0) { InitializeCriticalSection(&m_lock); }

Observable::~Observable()
{
    EnterCriticalSection(&m_lock);
    DeleteObserverLists();
    m_alive = false;
    LeaveCriticalSection(&m_lock);
    DeleteCriticalSection(&m_lock);
}

bool Observable::IsRemoved(Observer* observer)
{
    return m_removed.NumNodes() > 0 && m_removed.Member(observer);
}

void Observable::AddObserver(Observer* observer)
{
    if (!observer)
        return;
    CSmartLock guard(&m_lock);
    if (IsRemoved(observer))
    {
        // Cancels one pending removal; the observer keeps its registrations.
        m_removed.Remove(observer);
        return;
    }
    observer->NotificationsWanted(this);
}

void Observable::RegisterObservations(Observer* observer, ...)
{
    va_list numbers;
    va_start(numbers, observer);
    for (int n = va_arg(numbers, int); n != -1; n = va_arg(numbers, int))
    {
        if (n < 0 || !observer)
            continue;
        CMyArrayList* list = nullptr;
        if (m_observations.NumNodes() > 0)
            list = static_cast<CMyArrayList*>(m_observations.ElemBySortValue(n, nullptr, scanExact));
        if (!list)
        {
            list = new (std::nothrow) CMyArrayList(10);
            if (!list)
                continue;
            if (m_observations.AddSorted(list, n) < 0)
            {
                delete list;
                continue;
            }
        }
        if (!list->Member(observer, -1))
            list->AppendToTail(observer, 0);
    }
    va_end(numbers);
}

void Observable::RemoveObserver(Observer* observer)
{
    if (!m_alive)
        return;
    CSmartLock guard(&m_lock);
    if (m_depth > 0)
    {
        m_removed.AppendToTail(observer, 0);
        return;
    }
    for (int i = 0; i < m_observations.NumNodes(); ++i)
        static_cast<CMyArrayList*>(m_observations.FastIndex(i))->Remove(observer, -1);
}

void Observable::RemoveAllObservers()
{
    if (!m_alive)
        return;
    CSmartLock guard(&m_lock);
    if (m_depth > 0)
    {
        for (int i = 0; i < m_observations.NumNodes(); ++i)
        {
            auto* list = static_cast<CMyArrayList*>(m_observations.FastIndex(i));
            for (int j = 0; j < list->NumNodes(); ++j)
                m_removed.AppendToTail(list->FastIndex(j), 0);
        }
        return;
    }
    DeleteObserverLists();
}

void Observable::DeleteObserverLists()
{
    for (int i = 0; i < m_observations.NumNodes(); ++i)
        delete static_cast<CMyArrayList*>(m_observations.FastIndex(i));
    m_observations.RemoveAll();
    m_removed.RemoveAll();
}

void Observable::FreeRemovedObservers()
{
    for (int r = 0; r < m_removed.NumNodes(); ++r)
    {
        void* observer = m_removed.Index(r);
        for (int i = 0; i < m_observations.NumNodes(); ++i)
            static_cast<CMyArrayList*>(m_observations.FastIndex(i))->Remove(observer, -1);
    }
    m_removed.RemoveAll();
}

void Observable::SendNotification(int message, void* data)
{
    CSmartLock guard(&m_lock);
    if (m_depth == 0)
        FreeRemovedObservers();
    ++m_depth;
    CMyArrayList* list = nullptr;
    if (m_observations.NumNodes() > 0)
        list = static_cast<CMyArrayList*>(m_observations.ElemBySortValue(message, nullptr, scanExact));
    if (list)
    {
        // Observers appended during this delivery are not called in it.
        const int rounds = list->NumNodes();
        for (int i = 0; i < rounds; ++i)
        {
            auto* observer = static_cast<Observer*>(list->Index(i));
            if (observer && !IsRemoved(observer))
                observer->Notify(message, data, this);
        }
    }
    if (--m_depth == 0)
        FreeRemovedObservers();
}
