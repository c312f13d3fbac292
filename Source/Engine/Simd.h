#pragma once

// 128-bit float vectors (SSE2) exist on every x86 target the plug-in ships
// for; other targets take the scalar paths, which give identical results.
// Defining THUDLANTERN_HAS_SSE=0 forces the scalar paths (to test them).
#ifndef THUDLANTERN_HAS_SSE
 #if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
  #define THUDLANTERN_HAS_SSE 1
 #else
  #define THUDLANTERN_HAS_SSE 0
 #endif
#endif

#if THUDLANTERN_HAS_SSE
 #include <emmintrin.h>
#endif
