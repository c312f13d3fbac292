/* Preloaded after the address sanitizer's runtime into Ardour's tools, linked with -z initfirst so
 * that its initialiser runs before every other library's. A preloaded runtime otherwise starts on
 * the first allocation, and in these programs that comes from a library initialiser holding one
 * of glibc's locale locks (libgpg-error's bindtextdomain, libp11-kit's newlocale): the runtime's
 * start-up asks for a translated dlerror() message under that same lock, leaves the lock broken,
 * and the program hangs in its next locale call, at start or at exit. */
void __asan_init (void);

__attribute__ ((constructor)) static void startSanitizerFirst (void) { __asan_init(); }
