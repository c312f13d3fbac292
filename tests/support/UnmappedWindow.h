#pragma once

namespace Thudlantern::Testing
{
// An X window that is never mapped, as the native handle of windows kept in memory: the framework
// sets the mouse cursor on a window's handle, which must be a window the X server knows. One for
// the whole process, never destroyed: the framework's own connection may still have requests for
// it queued when a test's window goes. Null where there is no X server.
void* unmappedWindow();
} // namespace Thudlantern::Testing
