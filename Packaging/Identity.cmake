# The plug-in's identity as hosts see it. Changing any code here breaks saved host projects.
set(THUDLANTERN_PRODUCT_NAME      "Thudlantern")
set(THUDLANTERN_COMPANY_NAME      "Quillforge")
# The version is written once, in the top CMakeLists.txt's project(VERSION); the plug-in, the
# tools' --version, the packages and the installer all take it from there.
set(THUDLANTERN_VERSION           "${PROJECT_VERSION}")
set(THUDLANTERN_MANUFACTURER_CODE "Qzrn")
set(THUDLANTERN_PLUGIN_CODE       "Tdlq")
set(THUDLANTERN_WEBSITE           "https://quillforge.audio")
set(THUDLANTERN_EMAIL             "support@quillforge.audio") # the LV2 description's maintainer
set(THUDLANTERN_BUNDLE_ID         "audio.quillforge.thudlantern")
# What hosts file it under. AAX: EQ and Dynamics, in the framework's own names, from which it
# computes the category mask (3); it passes a name it does not know (the SDK's
# AAX_ePlugInCategory_EQ, say) on as text (tests/packaging checks the mask in every build).
set(THUDLANTERN_VST3_CATEGORIES   Fx)
set(THUDLANTERN_AAX_CATEGORIES    ePlugInCategory_EQ ePlugInCategory_Dynamics)
# The same two in LV2's classes (the LV2 core schema's; a plug-in may be of several).
set(THUDLANTERN_LV2_CLASSES       lv2:EQPlugin lv2:DynamicsPlugin)
# Debian's JUCE ignores the LV2URI argument, so the macro is defined by hand as well.
set(THUDLANTERN_LV2_URI           "https://quillforge.audio/plugins/thudlantern")
