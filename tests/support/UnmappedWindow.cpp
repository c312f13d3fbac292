#include "support/UnmappedWindow.h"

#include <cstdint>

#if defined(__linux__)
#include <X11/Xlib.h>
#endif

namespace Thudlantern::Testing
{
void* unmappedWindow()
{
#if defined(__linux__)
    // Its connection stays open with it: a window lives only as long as the connection that made it.
    static void* const window = []() -> void*
    {
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return nullptr;
        const auto w = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
        XSync (display, False); // known to the server before the framework's own connection uses it
        return reinterpret_cast<void*> (static_cast<std::uintptr_t> (w));
    }();
    return window;
#else
    return nullptr;
#endif
}
} // namespace Thudlantern::Testing
