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
// Its connection stays open with it, since a window lives only as long as the connection that
// made it; held here so the leak checker sees it is still in use.
Display* keptOpen = nullptr;
} // namespace
#endif

void* unmappedWindow()
{
#if defined(__linux__)
    static void* const window = []() -> void*
    {
        keptOpen = XOpenDisplay (nullptr);
        if (keptOpen == nullptr)
            return nullptr;
        const auto w = XCreateSimpleWindow (keptOpen, DefaultRootWindow (keptOpen), 0, 0, 1, 1, 0, 0, 0);
        XSync (keptOpen, False); // known to the server before the framework's own connection uses it
        return reinterpret_cast<void*> (static_cast<std::uintptr_t> (w));
    }();
    return window;
#else
    return nullptr;
#endif
}
} // namespace Thudlantern::Testing
