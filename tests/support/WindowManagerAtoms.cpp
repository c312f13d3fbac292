#include "support/WindowManagerAtoms.h"

#include <initializer_list>

#if defined(__linux__)
#include <X11/Xlib.h>
#endif

namespace Thudlantern::Testing
{
void internWindowManagerAtoms()
{
#if defined(__linux__)
    if (auto* display = XOpenDisplay (nullptr))
    {
        for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE", "WM_STATE",
                                  "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);
        // Left open on purpose: a virtual server that loses its last client starts afresh and
        // forgets every atom.
        XFlush (display);
    }
#endif
}
} // namespace Thudlantern::Testing
