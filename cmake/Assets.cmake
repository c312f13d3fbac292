# Fonts and pictures compiled into the plug-in.
#
# The Inter Tight fonts come from their npm package, unpacked by scripts/install-deps.sh; each file is
# checked against its SHA-256 and copied under the name the code knows it by, so the generated
# identifiers read InterTightBold_ttf and so on. The pictures are the committed files in Assets/,
# drawn by tools/art.

set(THUDLANTERN_FONT_PACKAGE_DIR "${CMAKE_SOURCE_DIR}/.deps/inter-tight-0.4.2/package"
    CACHE PATH "Unpacked npm package @expo-google-fonts/inter-tight@0.4.2")

set(font_files
  "700Bold/InterTight_700Bold.ttf|InterTight-Bold.ttf|e37fcfadf8147282cda29042dcaf12fff89d9b8eaeb62a6696eaa816b9fd0336"
  "500Medium/InterTight_500Medium.ttf|InterTight-Medium.ttf|032ce16cb6f6278ba8b6bbc87f0539c5b7aea8c3b7a074f5694d5455f5fa5cc0"
  "300Light/InterTight_300Light.ttf|InterTight-Light.ttf|458b73aaf2fb15d9068a260cec7ea2c8e7504970bb97e93d485d87dbf490f096")

set(THUDLANTERN_FONT_DIR "${CMAKE_BINARY_DIR}/fonts")
set(embedded_fonts "")
foreach(entry IN LISTS font_files)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 package_path)
  list(GET entry 1 file_name)
  list(GET entry 2 expected_sha)
  set(source "${THUDLANTERN_FONT_PACKAGE_DIR}/${package_path}")
  if(NOT EXISTS "${source}")
    # A leading space keeps CMake from wrapping the line.
    message(FATAL_ERROR " Fonts missing: run scripts/install-deps.sh (it fetches the npm package @expo-google-fonts/inter-tight@0.4.2)")
  endif()
  file(SHA256 "${source}" actual_sha)
  if(NOT actual_sha STREQUAL expected_sha)
    message(FATAL_ERROR " ${source} is not the expected Inter Tight file (SHA-256 ${actual_sha}): delete ${THUDLANTERN_FONT_PACKAGE_DIR}/.. and run scripts/install-deps.sh")
  endif()
  configure_file("${source}" "${THUDLANTERN_FONT_DIR}/${file_name}" COPYONLY)
  list(APPEND embedded_fonts "${THUDLANTERN_FONT_DIR}/${file_name}")
endforeach()
configure_file("${THUDLANTERN_FONT_PACKAGE_DIR}/LICENSE_FONT" "${THUDLANTERN_FONT_DIR}/LICENSE_FONT" COPYONLY)
set(THUDLANTERN_FONT_LICENSE "${THUDLANTERN_FONT_DIR}/LICENSE_FONT")

# The kit's own resources: its fonts, knob caps, cube icons and maker logo.
set(kit_assets "${CMAKE_SOURCE_DIR}/Assets/quillforge")
juce_add_binary_data(quillforge_data
  HEADER_NAME QuillforgeData.h
  NAMESPACE QuillforgeData
  SOURCES
    ${embedded_fonts}
    ${kit_assets}/kapf2_100.png
    ${kit_assets}/kapf2_200.png
    ${kit_assets}/kapf2_480.png
    ${kit_assets}/kapf2_960.png
    ${kit_assets}/toggle_cube_off.svg
    ${kit_assets}/toggle_cube_on.svg
    ${kit_assets}/logo_quillforge.svg)

# The product's pictures: the front panel, its walnut cheeks and the word mark.
set(product_assets "${CMAKE_SOURCE_DIR}/Assets")
juce_add_binary_data(thudlantern_data
  HEADER_NAME ThudlanternData.h
  NAMESPACE ThudlanternData
  SOURCES
    ${product_assets}/paneel_1x.png
    ${product_assets}/paneel_2x.png
    ${product_assets}/walnut_cheek_left.png
    ${product_assets}/walnut_cheek_right.png
    ${product_assets}/thudlantern_logo.svg)

foreach(data_target quillforge_data thudlantern_data)
  set_target_properties(${data_target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endforeach()
