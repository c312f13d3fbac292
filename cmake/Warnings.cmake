# Our own code builds warning-free; JUCE's module sources keep their own warning level. With
# THUDLANTERN_WERROR (what `make` passes) a warning in our code stops the build.
set(THUDLANTERN_WARNING_OPTIONS -Wall -Wextra)
if(THUDLANTERN_WERROR)
  list(APPEND THUDLANTERN_WARNING_OPTIONS -Werror)
endif()

function(thudlantern_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${THUDLANTERN_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE ${THUDLANTERN_WARNING_OPTIONS})
  endif()
endfunction()

function(thudlantern_source_warnings)
  if(NOT MSVC)
    set_source_files_properties(${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES COMPILE_OPTIONS "${THUDLANTERN_WARNING_OPTIONS}")
  endif()
endfunction()
