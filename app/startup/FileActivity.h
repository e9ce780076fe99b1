// The nesting count of "file activity" (a save or load blocks the user), and
// the calls made off the message thread, kept in order until the message
// thread replays them.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace pvstart
{
class FileActivityState
{
public:
    // What changes when the count leaves or returns to 0.
    using Show = std::function<void(bool active)>;

    explicit FileActivityState(Show show) : m_show(std::move(show)) {}
    // Message thread.
    void Set(bool active);
    // Any other thread: queued; every call is replayed, none is lost.
    void Post(bool active);
    // Message thread: replays the posted calls in order; returns how many.
    int ReplayPosted();
    bool IsShown() const { return m_shown; }
    int Count() const { return m_count; }

private:
    Show m_show;
    int m_count = 0;
    bool m_shown = false;
    std::mutex m_lock;
    std::vector<bool> m_posted;
};
}
