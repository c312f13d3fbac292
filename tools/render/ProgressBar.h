#pragma once

#include <cstdio>

namespace Thudlantern::Render
{
// Whether `stream` writes to a console that a person watches. On POSIX systems that is a terminal.
// On Windows it is asked of the console itself: the C library's _isatty also says yes for the
// null device, and a render with its error output sent to NUL then drew its bar thousands of
// times into nothing, at the cost of a console write each.
bool isConsole (std::FILE* stream);

// "[#####     ]  50%" on one line, drawn again over itself only when the percentage it shows
// changes: at most 101 times a run, however many blocks the run has.
class ProgressBar
{
public:
    explicit ProgressBar (std::FILE* out) : stream (out) {}

    // `fraction` of the work done, 0 to 1.
    void show (double fraction);
    // Ends the bar's line, when a bar was drawn.
    void finish();

    static constexpr int width = 40;

private:
    std::FILE* stream;
    int shownPercent = -1;
};
} // namespace Thudlantern::Render
