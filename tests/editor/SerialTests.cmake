# Tests that must not share the machine with any other test (read by CTest after discovery).
set_tests_properties(UiSettingsConcurrency.ReadersNeverSeeAMissingOrPartialFile PROPERTIES RUN_SERIAL TRUE)
