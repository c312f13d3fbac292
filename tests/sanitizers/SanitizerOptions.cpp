// The sanitized programs' own settings, linked into each of them (the test programs, the tools
// and the Standalone they start), so that a program reports the same way whether CTest, another
// test or a developer runs it. Leak reports from libraries that are not ours are suppressed in
// lsan.supp beside this file.
extern "C"
{
const char* __asan_default_options();
const char* __lsan_default_options();
const char* __ubsan_default_options();

const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }
const char* __lsan_default_options() { return "suppressions=" THUDLANTERN_LSAN_SUPPRESSIONS ":print_suppressions=0"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
}
