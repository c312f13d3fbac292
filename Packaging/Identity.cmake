# The plug-in's identity as hosts see it. Changing any code here breaks saved host projects.
set(THUDLANTERN_PRODUCT_NAME      "Thudlantern")
set(THUDLANTERN_COMPANY_NAME      "Quillforge")
set(THUDLANTERN_VERSION           "1.2.0")
set(THUDLANTERN_MANUFACTURER_CODE "Qzrn")
set(THUDLANTERN_PLUGIN_CODE       "Tdlq")
set(THUDLANTERN_WEBSITE           "https://quillforge.audio")
set(THUDLANTERN_EMAIL             "support@quillforge.audio") # the LV2 description's maintainer
set(THUDLANTERN_BUNDLE_ID         "audio.quillforge.thudlantern")
# Debian's JUCE ignores the LV2URI argument, so the macro is defined by hand as well.
set(THUDLANTERN_LV2_URI           "https://quillforge.audio/plugins/thudlantern")
