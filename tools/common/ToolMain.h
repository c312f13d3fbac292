#pragma once

// The arguments of a command-line tool as JUCE strings. POSIX systems hand them over as UTF-8
// bytes; Windows hands `main` the ANSI code page, which loses every other character of a file name,
// so there the tools are entered through `wmain` (linked with -municode) and read the wide ones.
#include <juce_core/juce_core.h>

#include <type_traits>

namespace Thudlantern::Tools
{
template <typename Char>
juce::StringArray argumentsOf (int argc, Char** argv)
{
    static_assert (std::is_same_v<Char, char> || std::is_same_v<Char, wchar_t>);
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
    {
        if constexpr (std::is_same_v<Char, wchar_t>)
            args.add (juce::String (argv[i]));
        else
            args.add (juce::String::fromUTF8 (argv[i]));
    }
    return args;
}
} // namespace Thudlantern::Tools

#if JUCE_WINDOWS
#define THUDLANTERN_TOOL_MAIN(argc, argv) int wmain (int argc, wchar_t** argv)
#else
#define THUDLANTERN_TOOL_MAIN(argc, argv) int main (int argc, char** argv)
#endif
