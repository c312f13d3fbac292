// Stands in front of libjpeg's header in the Windows build. JUCE includes the header inside a
// namespace of its own and then names that namespace's `boolean`; but once <windows.h> has been
// read, libjpeg's Windows configuration leaves `boolean` to the global one from <rpcndr.h>. Both
// are unsigned char, so declaring it here again gives JUCE its name with the library's layout.
#include_next <jpeglib.h>
typedef unsigned char boolean;
