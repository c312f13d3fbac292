# A contributor's second build is much quicker through ccache, when it is installed; nothing
# needs it, and CI builds without it.
find_program(THUDLANTERN_CCACHE ccache)
if(THUDLANTERN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  # Precompiled headers carry the time macros and definitions ccache cannot see by default.
  set(launcher ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${THUDLANTERN_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
