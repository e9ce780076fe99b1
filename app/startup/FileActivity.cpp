#include "FileActivity.h"

namespace pvstart
{
void FileActivityState::Set(bool active)
{
    if (!active)
        --m_count;
    if (m_count == 0)
    {
        m_shown = active;
        if (m_show)
            m_show(active);
        if (active)
            ++m_count;
    }
    else if (active)
    {
        ++m_count;
    }
    if (m_count < 0)
        m_count = 0;
}

void FileActivityState::Post(bool active)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_posted.push_back(active);
}

int FileActivityState::ReplayPosted()
{
    std::vector<bool> calls;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        calls.swap(m_posted);
    }
    for (bool active : calls)
        Set(active);
    return static_cast<int>(calls.size());
}
}
