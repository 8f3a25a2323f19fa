# Settings of the build: the provider's addresses and the shared cipher key.
# The defaults point at the local stand-in provider (tools/standin) so that a
# fresh build runs end to end on one machine; a release build sets real values.
# The environment variables KIV_ACCOUNT_API_URL, KIV_LINE_API_URL,
# KIV_GATEWAY_HOST, KIV_IPINFO_HOST and KIV_BROWSER_SIGN_IN_URL override the
# addresses at run time.
set(KIV_ACCOUNT_API_URL "http://127.0.0.1:17080" CACHE STRING "Base URL of the provider's account API")
set(KIV_LINE_API_URL "http://127.0.0.1:17081" CACHE STRING "Base URL of the provider's line-resource API")
set(KIV_GATEWAY_HOST "127.0.0.1" CACHE STRING "Host of the provider's default gateway (port 7777)")
set(KIV_IPINFO_HOST "ipinfo.kivproxy.example" CACHE STRING "Host of the IP-information service used to charge bindings")
set(KIV_CHECK_IP_URL "https://${KIV_IPINFO_HOST}/json" CACHE STRING
    "Page a port check fetches through the port when the configuration names none")
set(KIV_CIPHER_KEY "kivproxy.shop" CACHE STRING "Shared 13-character key of the message cipher")
set(KIV_UI_CIPHER_SLOT "1700000000000" CACHE STRING "Fixed 13-digit slot text of the user interface's cipher messages")
set(KIV_WEBSITE_URL "https://www.kivproxy.example" CACHE STRING "The provider's web-site address shown as a link")
set(KIV_BROWSER_SIGN_IN_URL "" CACHE STRING
    "The provider's browser sign-in page (empty: the account API's /web/googlelogin)")
set(KIV_DOCUMENTATION_URL "https://docs.kivproxy.example" CACHE STRING "The provider's documentation site")
set(KIV_VIDEO_TUTORIAL_URL "https://www.kivproxy.example/tutorials/video" CACHE STRING
    "The provider's tutorial video page")
set(KIV_DEFAULT_IP_PRICE_IMAGE_URL "${KIV_WEBSITE_URL}/images/ip-price.png" CACHE STRING
    "The promotion picture of IP billing when the configuration names none")
set(KIV_DEFAULT_FLOW_PRICE_IMAGE_URL "${KIV_WEBSITE_URL}/images/flow-price.png" CACHE STRING
    "The promotion picture of traffic billing when the configuration names none")
set(KIV_BUILD_NUMBER "100" CACHE STRING "Build number reported to the provider")

string(LENGTH "${KIV_CIPHER_KEY}" _kiv_key_length)
if(NOT _kiv_key_length EQUAL 13)
  message(FATAL_ERROR "KIV_CIPHER_KEY must be exactly 13 characters")
endif()
if(NOT KIV_UI_CIPHER_SLOT MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]$")
  message(FATAL_ERROR "KIV_UI_CIPHER_SLOT must be 13 decimal digits")
endif()

set(KIV_APP_VERSION "${PROJECT_VERSION}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/kiv/build_settings.h @ONLY)
