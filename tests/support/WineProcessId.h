#pragma once

// Under Wine, scripts/wine-watchdog finds a test program among the processes of its name (many, in
// a parallel run) by the Windows process id the program writes to the file it names, to print the
// program's stacks if it hangs.
#if defined(_WIN32)
#include <cstdio>
#include <cstdlib>
#include <process.h>

namespace Thudlantern::Testing
{
inline void tellWineWatchdogTheProcessId()
{
    if (const char* path = std::getenv ("THUDLANTERN_WINE_PID_FILE"))
        if (auto* file = std::fopen (path, "w"))
        {
            std::fprintf (file, "%d\n", _getpid());
            std::fclose (file);
        }
}
} // namespace Thudlantern::Testing
#endif
