# Cross-builds the 64-bit Windows plug-in with Debian's MinGW-w64 (the posix threading flavour,
# whose libstdc++ has std::thread and std::mutex). Programs built here run under Wine.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#         -DTHUDLANTERN_WINDOWS_DEPS=<prefix of the static image libraries>
#
# `make windows` does this, with the image libraries from scripts/windows-deps.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

set(THUDLANTERN_WINDOWS_DEPS "" CACHE PATH "Prefix holding the Windows builds of libjpeg and libpng")
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple} ${THUDLANTERN_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# JUCE's CMake package (and its juceaide) are the build machine's: Debian's, outside the root path.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
if(NOT JUCE_DIR)
  file(GLOB juce_configs /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake)
  if(juce_configs)
    list(GET juce_configs 0 juce_config)
    get_filename_component(juce_dir "${juce_config}" DIRECTORY)
    set(JUCE_DIR "${juce_dir}" CACHE PATH "JUCE's CMake package" FORCE)
  endif()
endif()

# A Windows machine has no MinGW runtime DLLs: the C++ runtime, libgcc and winpthreads are linked
# into every binary, so the bundle is one self-contained DLL.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs (and GoogleTest's discovery) run through Wine, in a prefix of the build tree's own.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../../scripts/wine-run")
