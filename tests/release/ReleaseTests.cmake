# The release files where they land (`make test-release`, CTest label "release"): they read what
# `make release` put into THUDLANTERN_DIST, so the other labels' runs leave them out. Each check
# runs the hosted tests of its own tree again on the installed copies, through that tree's CTest,
# which is why they take their time and must not run twice at once on one tree.
set(THUDLANTERN_DIST "${CMAKE_SOURCE_DIR}/dist" CACHE PATH "Folder of the release files (make release)")
set(release_checks "${CMAKE_CURRENT_LIST_DIR}")

if(WIN32)
  # Under Wine, each in a fresh prefix of its own.
  foreach(mode fresh upgrade)
    add_test(NAME Release.WindowsInstaller.${mode}
      COMMAND ${release_checks}/windows-installer-test.sh ${CMAKE_BINARY_DIR} ${THUDLANTERN_DIST} ${mode})
    set_tests_properties(Release.WindowsInstaller.${mode} PROPERTIES
      LABELS release TIMEOUT 1500 RESOURCE_LOCK hosted_tests_again)
  endforeach()
  return()
endif()

foreach(check Files:files CMakeInstall:cmake-install DebianPackage:debian-package LinuxArchive:linux-archive)
  string(REPLACE ":" ";" check "${check}")
  list(GET check 0 name)
  list(GET check 1 script)
  add_test(NAME Release.${name} COMMAND ${release_checks}/${script}-test.sh ${CMAKE_BINARY_DIR} ${THUDLANTERN_DIST})
  set_tests_properties(Release.${name} PROPERTIES LABELS release TIMEOUT 1500)
endforeach()
# The two that run the hosted tests again share the tree's test home and settings files.
set_tests_properties(Release.DebianPackage Release.LinuxArchive PROPERTIES RESOURCE_LOCK hosted_tests_again)
