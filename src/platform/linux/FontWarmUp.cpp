#include "platform/FontWarmUp.h"

#include <fontconfig/fontconfig.h>

// fontconfig makes its configuration once per process, safely from any thread: if Qt asks before this is done, it
// waits for it or makes its own, and one of the two is kept.
FontWarmUp::FontWarmUp() : m_thread([] { FcInit(); }) {}

FontWarmUp::~FontWarmUp()
{
    if (m_thread.joinable())
        m_thread.join();
}
