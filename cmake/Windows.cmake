# The Windows build: what differs from the Linux one is here and in the few `if(WIN32)` places it
# names (Source/, tools/, tests/).
#
if(THUDLANTERN_SANITIZED)
  message(FATAL_ERROR " The sanitized programs are built on Linux only")
endif()

# Debian's JUCE reads PNG and JPEG through the system's libraries; for Windows those are the static
# builds scripts/windows-deps.sh makes, and MinGW's zlib.
if(NOT THUDLANTERN_WINDOWS_DEPS OR NOT EXISTS "${THUDLANTERN_WINDOWS_DEPS}/lib/libjpeg.a")
  message(FATAL_ERROR " The Windows image libraries are missing: run `make windows`, or scripts/windows-deps.sh <prefix> and configure with -DTHUDLANTERN_WINDOWS_DEPS=<prefix>")
endif()
add_library(thudlantern_windows_image_libs INTERFACE)
target_include_directories(thudlantern_windows_image_libs INTERFACE
  "${CMAKE_CURRENT_LIST_DIR}/windows" "${THUDLANTERN_WINDOWS_DEPS}/include")
target_link_libraries(thudlantern_windows_image_libs INTERFACE
  "${THUDLANTERN_WINDOWS_DEPS}/lib/libpng16.a" "${THUDLANTERN_WINDOWS_DEPS}/lib/libjpeg.a" z)

# GoogleTest has no MinGW package: its sources, which Debian's libgtest-dev installs, are built
# with the cross compiler.
macro(thudlantern_googletest_from_source)
  set(googletest_source /usr/src/googletest)
  if(NOT EXISTS "${googletest_source}/CMakeLists.txt")
    message(FATAL_ERROR " GoogleTest's sources are missing: install Debian's libgtest-dev")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${googletest_source}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)
    add_library(GTest::gtest ALIAS gtest)
  endif()
endmacro()

# A path of the build machine as the Windows programs under Wine see it (Wine maps / to Z:).
function(thudlantern_windows_path out path)
  set(${out} "Z:${path}" PARENT_SCOPE)
endfunction()

# Function names and line tables, inlined calls included, in DWARF 4, which Wine 8's debugger reads
# (not GCC 12's default DWARF 5): the stacks that scripts/wine-watchdog prints of a hung Windows
# test then name the functions and lines, ours and JUCE's. Without the variables' locations, which
# optimised code mostly lacks anyway. Debug information leaves the code as it is; it makes the
# binaries about six times larger, so `make windows` hands out a copy of the bundle without it.
add_compile_options(-g1 -gdwarf-4 -fno-var-tracking)
