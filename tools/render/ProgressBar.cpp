#include "render/ProgressBar.h"

#include <algorithm>
#include <cstdio>
#include <string>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace Thudlantern::Render
{
bool isConsole (std::FILE* stream)
{
#if defined(_WIN32)
    // GetConsoleMode succeeds only for a console handle: not for a file, a pipe or NUL.
    const auto handle = reinterpret_cast<HANDLE> (_get_osfhandle (_fileno (stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode (handle, &mode) != 0;
#else
    return isatty (fileno (stream)) != 0;
#endif
}

void ProgressBar::show (double fraction)
{
    const int percent = fraction > 0.0 ? (int) (std::min (fraction, 1.0) * 100.0) : 0;
    if (percent == shownPercent)
        return;
    shownPercent = percent;
    // The bar follows the percentage, so each redraw shows everything that changed.
    const int filled = percent * width / 100;
    std::fprintf (stream, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                  std::string ((size_t) (width - filled), ' ').c_str(), percent);
    std::fflush (stream);
}

void ProgressBar::finish()
{
    if (shownPercent < 0)
        return;
    std::fprintf (stream, "\n");
    std::fflush (stream);
}
} // namespace Thudlantern::Render
