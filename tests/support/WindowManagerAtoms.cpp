#include "support/WindowManagerAtoms.h"

#include <initializer_list>

#if defined(__linux__)
#include <X11/Xlib.h>
#endif

namespace Thudlantern::Testing
{
#if defined(__linux__)
namespace
{
// Left open on purpose: a virtual server that loses its last client starts afresh and forgets
// every atom. Held here so the leak checker sees it is still in use.
Display* keptOpen = nullptr;
} // namespace
#endif

void internWindowManagerAtoms()
{
#if defined(__linux__)
    if (keptOpen != nullptr)
        return;
    if (auto* display = keptOpen = XOpenDisplay (nullptr))
    {
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);
        XFlush (display);
    }
#endif
}

namespace
{
// Programs that open windows link this file; the atoms must exist before JUCE looks them up (it
// keeps what it found for the life of the process), so they are made before main runs.
[[maybe_unused]] const bool atomsInterned = (internWindowManagerAtoms(), true);
} // namespace
} // namespace Thudlantern::Testing
