#include "DeferredEventQueue.h"

#include <cstdlib>

CDeferredEventQueue::~CDeferredEventQueue()
{
    for (const TDeferredEvent& event : m_events)
        if (event.ownsPayload)
            std::free(event.payload);
}

void CDeferredEventQueue::QueueDeferredEvent(int kind, void* payload, bool ownsPayload, bool toPerformancePanel)
{
    const TDeferredEvent event{kind, payload, ownsPayload, toPerformancePanel};
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_pending = true;
        for (const TDeferredEvent& queued : m_events)
            if (queued == event)
                return;
        m_events.push_back(event);
    }
    if (m_wake)
        m_wake();
}

int CDeferredEventQueue::Drain(const Deliver& toPerformancePanel, const Deliver& toObservers)
{
    std::vector<TDeferredEvent> taken;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        if (!m_pending)
            return 0;
        taken.swap(m_events);
        m_events.shrink_to_fit();
        m_pending = false;
    }
    for (const TDeferredEvent& event : taken)
    {
        if (event.toPerformancePanel && toPerformancePanel)
            toPerformancePanel(event.kind, event.payload);
        if (toObservers)
            toObservers(event.kind, event.payload);
        if (event.ownsPayload && event.payload != nullptr)
            std::free(event.payload);
    }
    return static_cast<int>(taken.size());
}

bool CDeferredEventQueue::IsPending() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_pending;
}

int CDeferredEventQueue::QueuedCount() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<int>(m_events.size());
}
