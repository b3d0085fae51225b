# Every identity value and every JUCE_* switch of the build lives in this file,
# so that the VST3 and AAX deliverables and the tests can never disagree.

# ---- Identity -------------------------------------------------------------------
set(VELMORA_PRODUCT_NAME        "Velmora Compressor")
set(VELMORA_COMPANY_NAME        "Drennick Audio")
set(VELMORA_MANUFACTURER_CODE   "Drnk")   # four ASCII characters, first one most significant
set(VELMORA_PLUGIN_CODE         "Vlmr")
set(VELMORA_VERSION             "2.5.0")
set(VELMORA_DESCRIPTION         "Velmora Dynamic Audio Compressor")
set(VELMORA_VST3_CATEGORIES     Fx Dynamics)   # joined by JUCE into "Fx|Dynamics"
set(VELMORA_VST3_CLASS_FLAGS    0)             # neither distributable nor simple-mode capable

# The maker's web presence. The host is a bare host name (no scheme); the domain is
# the label of the editor's web-site button. Both live under a reserved documentation
# domain: there is no real maker behind this product.
set(VELMORA_WEBSITE_HOST        "www.drennick-audio.example.com")
set(VELMORA_WEBSITE_DOMAIN      "drennick-audio.example.com")
set(VELMORA_COMPANY_EMAIL       "support@drennick-audio.example.com")
set(VELMORA_UPDATE_PATH         "/velmoracompressor/version.txt")

# AAX identity, beside the shared values above.
set(VELMORA_AAX_IDENTIFIER      "com.example.drennick-audio.velmora-compressor")
set(VELMORA_AAX_CATEGORY        2)             # Dynamics

# Where the install step puts the VST3 bundle: the per-user folder Linux hosts scan.
set(VELMORA_VST3_INSTALL_DIR "$ENV{HOME}/.vst3" CACHE PATH "Folder the VST3 bundle is installed into")

# ---- JUCE switches ---------------------------------------------------------------
# They are PUBLIC on the shared-code target, so everything built from it (plug-in
# formats, tests, tools) compiles the framework headers with exactly these values.
set(VELMORA_JUCE_DEFINITIONS
    JUCE_VST3_CAN_REPLACE_VST2=0      # required with Debian's JUCE; keeps the class IDs ours
    JUCE_WEB_BROWSER=0                # no GTK/WebKit dependency
    JUCE_USE_CURL=1                   # the update check needs an HTTP client
    JUCE_DISPLAY_SPLASH_SCREEN=0      # allowed for GPLv3 projects
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_MODAL_LOOPS_PERMITTED=0
    JucePlugin_Vst3ComponentFlags=${VELMORA_VST3_CLASS_FLAGS}
    VELMORA_WEBSITE_HOST="${VELMORA_WEBSITE_HOST}"
    VELMORA_WEBSITE_DOMAIN="${VELMORA_WEBSITE_DOMAIN}"
    VELMORA_UPDATE_PATH="${VELMORA_UPDATE_PATH}"
    VELMORA_AAX_VERSION_CODE=0x20500
    VELMORA_AAX_CATEGORY=${VELMORA_AAX_CATEGORY}
    VELMORA_DESCRIPTION="${VELMORA_DESCRIPTION}")
