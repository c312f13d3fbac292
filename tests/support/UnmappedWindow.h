#pragma once

namespace Thudlantern::Testing
{
// An X window that is never mapped, as the native handle of a window kept in memory: the framework
// sets the mouse cursor on a window's handle, which must be a window the X server knows. Null
// where there is no X server.
void* createUnmappedWindow();
void destroyUnmappedWindow (void* window);
} // namespace Thudlantern::Testing
