# The Windows bundle and tools, proven under Wine: the validation suite against the Windows VST3
# (JUCE's LV2 host is not built for Windows, and the LV2 description is Linux's), and the checks in
# this folder, which compare the Windows tools' output with the Linux build's
# (THUDLANTERN_LINUX_REFERENCE, which `make windows-reference` fills; `make test-windows` does both).
set(THUDLANTERN_LINUX_REFERENCE "" CACHE PATH "Folder of the Linux build's reference renders and screenshots")

file(GLOB validation_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/validation/*.cpp)
list(FILTER validation_tests EXCLUDE REGEX "Lv2Description")
file(GLOB windows_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp)

set(reference "")
if(THUDLANTERN_LINUX_REFERENCE)
  thudlantern_windows_path(reference "${THUDLANTERN_LINUX_REFERENCE}")
endif()
thudlantern_windows_path(pictures "${CMAKE_BINARY_DIR}/pictures")

# Each test runs under wine-run's watchdog: a test still running after this long has the stacks of
# all its threads printed and is killed, well before CTest's 300 s timeout, which would kill it
# without a word. The longest test (fifty windows opened and closed) takes about two minutes in a
# parallel run.
set(wine_watchdog_seconds 200)
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR};--watchdog;${wine_watchdog_seconds};--")

thudlantern_test_program(thudlantern_validation_tests
  SOURCES ${validation_tests} ${windows_tests} ${CMAKE_SOURCE_DIR}/tests/host/Vst3FactoryProbe.cpp
    ${CMAKE_SOURCE_DIR}/tests/host/Vst3FactoryTest.cpp ${CMAKE_SOURCE_DIR}/tests/quillforge/FontMetricsTest.cpp
  DEFINES THUDLANTERN_LINUX_REFERENCE="${reference}" THUDLANTERN_WINDOWS_PICTURES="${pictures}"
  LINK thudlantern_juce_test_main thudlantern_allocation_counter thudlantern_realtime_probe
  RUNS Thudlantern_VST3 thudlantern-render
  HOSTS_PLUGINS
  LABELS validation)
# The factory probe reads the module as a host does, through the VST3 interface headers JUCE ships.
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/host/Vst3FactoryProbe.cpp PROPERTIES INCLUDE_DIRECTORIES
  "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")

# The bundle carries no plug-in hosting (tests/packaging/no-hosting-code.sh).
add_test(NAME ShippedCode.CarriesNoPluginHostingNorModalLoops
  COMMAND ${CMAKE_SOURCE_DIR}/tests/packaging/no-hosting-code.sh ${CMAKE_NM} $<TARGET_FILE:thudlantern_validation_tests>
          $<TARGET_FILE:Thudlantern_VST3>)

# The watchdog and the crash reports themselves, on a program that hangs or crashes on purpose.
add_executable(thudlantern-wine-probe ${CMAKE_CURRENT_LIST_DIR}/probe/WineProbeMain.cpp)
target_include_directories(thudlantern-wine-probe PRIVATE ${CMAKE_SOURCE_DIR}/tests)
thudlantern_warnings(thudlantern-wine-probe)
foreach(case hang child crash exit)
  add_test(NAME WineWatchdog.${case}
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/WineWatchdogTest.sh ${case} $<TARGET_FILE:thudlantern-wine-probe>)
  set_tests_properties(WineWatchdog.${case} PROPERTIES TIMEOUT 120 RESOURCE_LOCK wine_probe LABELS wine)
endforeach()
