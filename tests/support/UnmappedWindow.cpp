#include "support/UnmappedWindow.h"

#include <cstdint>

#if defined(__linux__)
#include <X11/Xlib.h>
#endif

namespace Thudlantern::Testing
{
#if defined(__linux__)
namespace
{
// One connection for the process: a window lives only as long as the connection that made it.
Display* connection()
{
    static Display* const display = XOpenDisplay (nullptr);
    return display;
}
} // namespace

void* createUnmappedWindow()
{
    auto* display = connection();
    if (display == nullptr)
        return nullptr;
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XSync (display, False); // known to the server before the framework's own connection uses it
    return reinterpret_cast<void*> (window);
}

void destroyUnmappedWindow (void* window)
{
    if (auto* display = connection(); display != nullptr && window != nullptr)
    {
        XDestroyWindow (display, (::Window) reinterpret_cast<std::uintptr_t> (window));
        XFlush (display);
    }
}
#else
void* createUnmappedWindow() { return nullptr; }
void destroyUnmappedWindow (void*) {}
#endif
} // namespace Thudlantern::Testing
