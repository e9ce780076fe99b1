// Project notifications raised off the message thread (or in the middle of
// other work): queued with a four-field dedupe, delivered later on the message
// thread, oldest first, by the project's asynchronous update.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

struct TDeferredEvent
{
    int kind = 0;
    void* payload = nullptr;
    bool ownsPayload = false;      // freed with std::free after delivery
    bool toPerformancePanel = false;

    bool operator==(const TDeferredEvent& other) const
    {
        return kind == other.kind && payload == other.payload && ownsPayload == other.ownsPayload &&
               toPerformancePanel == other.toPerformancePanel;
    }
};

class CDeferredEventQueue
{
public:
    using Wake = std::function<void()>;
    using Deliver = std::function<void(int kind, void* payload)>;

    explicit CDeferredEventQueue(Wake wake) : m_wake(std::move(wake)) {}
    ~CDeferredEventQueue();
    CDeferredEventQueue(const CDeferredEventQueue&) = delete;
    CDeferredEventQueue& operator=(const CDeferredEventQueue&) = delete;

    // Any thread. An event equal in all four fields to a queued one is dropped.
    void QueueDeferredEvent(int kind, void* payload, bool ownsPayload, bool toPerformancePanel);
    // Message thread: takes every queued event and delivers it, first to the
    // performance panel when marked, then to the observers; frees owned
    // payloads. Events queued meanwhile wait for the next drain. Returns the
    // number delivered.
    int Drain(const Deliver& toPerformancePanel, const Deliver& toObservers);
    bool IsPending() const;
    int QueuedCount() const;

private:
    mutable std::recursive_mutex m_lock;
    std::vector<TDeferredEvent> m_events;
    bool m_pending = false;
    Wake m_wake;
};
