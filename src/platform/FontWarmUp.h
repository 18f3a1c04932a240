#pragma once

#include <thread>

// Reading the system's font configuration is the largest part of drawing the first caption. Made at the start of
// the program, this reads it on a thread of its own while the application object connects to the display; the
// first caption then finds it ready. It waits for that thread when it goes. Where Qt has no such step, it does
// nothing.
class FontWarmUp final {
public:
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread m_thread;
};
