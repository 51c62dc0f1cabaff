#include "EffectFactory.h"

std::mutex& EffectCreationLock()
{
    // A function-local static is constructed once, thread-safely, on the first call.
    static std::mutex creationLock;
    return creationLock;
}
