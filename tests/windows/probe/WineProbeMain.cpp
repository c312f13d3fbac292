// A Windows program that hangs or crashes on purpose, for the checks of scripts/wine-run's watchdog
// and crash reports (tests/windows/WineWatchdogTest.sh):
//   hang             two threads wait for each other for good
//   hang-with-child  the same, after starting a copy of itself that hangs too ("child")
//   crash            writes through a null pointer
//   exit N           ends at once with status N
// The functions the stacks must show are kept out of line, so their names survive optimisation.
#include "support/WineProcessId.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace
{
std::mutex heldByMain;

__attribute__ ((noinline)) void probeWaitsForTheMainThread() { const std::lock_guard<std::mutex> never (heldByMain); }

__attribute__ ((noinline)) int probeJoinsForever()
{
    const std::lock_guard<std::mutex> held (heldByMain);
    std::thread waiter (probeWaitsForTheMainThread);
    waiter.join();
    return 0;
}

__attribute__ ((noinline)) int probeCrashes (volatile int* target)
{
    *target = 1;
    return *target;
}

bool startChild()
{
    wchar_t self[MAX_PATH];
    if (GetModuleFileNameW (nullptr, self, MAX_PATH) == 0)
        return false;
    std::wstring command = L"\"" + std::wstring (self) + L"\" child";
    STARTUPINFOW startup {};
    startup.cb = sizeof (startup);
    PROCESS_INFORMATION child {};
    if (! CreateProcessW (self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        return false;
    CloseHandle (child.hThread);
    CloseHandle (child.hProcess);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    // The child is found through its parent, as a test's tools are.
    if (mode != "child")
        Thudlantern::Testing::tellWineWatchdogTheProcessId();
    if (mode == "hang" || mode == "child")
        return probeJoinsForever();
    if (mode == "hang-with-child")
        return startChild() ? probeJoinsForever() : 3;
    if (mode == "crash")
        return probeCrashes (nullptr);
    if (mode == "exit" && argc > 2)
        return std::atoi (argv[2]);
    return 2;
}
