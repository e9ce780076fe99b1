#include "JuceMidiLock.h"

namespace pv
{
std::recursive_mutex& JuceMidiPortLock()
{
    static std::recursive_mutex lock;
    return lock;
}
} // namespace pv
