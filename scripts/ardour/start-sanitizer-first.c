/* Preloaded after the address sanitizer's runtime into Ardour's headless tools. A preloaded runtime
 * initialises after the libraries the program links, and Ardour's first allocation comes from
 * libgpg-error's initialiser inside bindtextdomain, which holds glibc's gettext lock: the runtime's
 * start-up then asks for a translated dlerror() message under that same lock, leaves it broken and
 * the tool hangs in its own bindtextdomain call. Starting the runtime before the first
 * bindtextdomain call keeps its start-up outside the lock. */
#define _GNU_SOURCE
#include <dlfcn.h>

void __asan_init (void);

char* bindtextdomain (const char* domain, const char* directory)
{
    static char* (*next) (const char*, const char*);
    __asan_init();
    if (next == 0)
        next = (char* (*) (const char*, const char*)) dlsym (RTLD_NEXT, "bindtextdomain");
    return next (domain, directory);
}
