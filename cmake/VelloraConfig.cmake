# Build-time constants of the program; written into build_config.h.
set(VELLORA_SYNC_PUSH_URL "" CACHE STRING "Sync push endpoint; empty switches push off")
set(VELLORA_SYNC_PULL_URL "" CACHE STRING "Sync pull endpoint; empty switches pull off")
set(VELLORA_STORAGE_ROOT_OVERRIDE "" CACHE STRING "Library root override; empty selects the per-user directory")
set(VELLORA_KEY_NAMESPACE "" CACHE STRING "Namespace of session, view-state and notepad-tab keys; empty selects the default")
set(VELLORA_RELEASE_SITE "" CACHE STRING "Product web site that carries the release feed")
set(VELLORA_APP_VERSION "2.0.0+4" CACHE STRING "Version of this build")
set(VELLORA_RELEASE_CHANNEL "stable" CACHE STRING "Release channel")
set(VELLORA_UPDATE_CHECK_INTERVAL_SECONDS "86400" CACHE STRING "Seconds between release checks; 0 turns them off")
set(VELLORA_UPDATE_CHECK_ENABLED ON CACHE BOOL "Whether the release check runs")
set(VELLORA_LEGACY_DATABASE_HEXKEY "" CACHE STRING
    "64 hex digits that decrypt databases written by older versions; empty disables the conversion")
# The key goes into a key pragma of the converter; anything but 64 hex digits is a broken build.
string(LENGTH "${VELLORA_LEGACY_DATABASE_HEXKEY}" vellora_legacy_key_length)
if(NOT vellora_legacy_key_length EQUAL 0 AND (NOT vellora_legacy_key_length EQUAL 64
        OR NOT VELLORA_LEGACY_DATABASE_HEXKEY MATCHES "^[0-9A-Fa-f]+$"))
    message(FATAL_ERROR "VELLORA_LEGACY_DATABASE_HEXKEY must be empty or exactly 64 hexadecimal digits")
endif()
