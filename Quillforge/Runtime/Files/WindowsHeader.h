#pragma once

// The system's own header for the Windows branches of the file code, without its min and max
// macros, which break the standard library's, and without its rarely used parts.
#if JUCE_WINDOWS
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif
