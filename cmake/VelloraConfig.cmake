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

# The key never reaches the sources or the binary as text: it is written into build_config.h as
# four segments of eight bytes, each byte combined with its segment's mask by exclusive or. The
# masks come from a digest of the key, so the same key gives the same header on every configure.
set(VELLORA_LEGACY_KEY_SEGMENT_COUNT 0)
set(VELLORA_LEGACY_KEY_MASKS "0")
set(VELLORA_LEGACY_KEY_MASKED_BYTES "{0}")
if(vellora_legacy_key_length EQUAL 64)
    string(TOLOWER "${VELLORA_LEGACY_DATABASE_HEXKEY}" vellora_key)
    string(SHA256 vellora_key_digest "${vellora_key}")
    set(vellora_masks "")
    set(vellora_segments "")
    foreach(segment RANGE 0 3)
        math(EXPR digest_offset "${segment} * 2")
        string(SUBSTRING "${vellora_key_digest}" ${digest_offset} 2 mask_hex)
        math(EXPR mask "0x${mask_hex} | 0x01")
        list(APPEND vellora_masks ${mask})
        set(vellora_bytes "")
        foreach(index RANGE 0 7)
            math(EXPR key_offset "(${segment} * 8 + ${index}) * 2")
            string(SUBSTRING "${vellora_key}" ${key_offset} 2 byte_hex)
            math(EXPR masked "0x${byte_hex} ^ ${mask}")
            list(APPEND vellora_bytes ${masked})
        endforeach()
        list(JOIN vellora_bytes ", " joined_bytes)
        list(APPEND vellora_segments "{${joined_bytes}}")
    endforeach()
    set(VELLORA_LEGACY_KEY_SEGMENT_COUNT 4)
    list(JOIN vellora_masks ", " VELLORA_LEGACY_KEY_MASKS)
    list(JOIN vellora_segments ", " VELLORA_LEGACY_KEY_MASKED_BYTES)
endif()

# The converter runs this program by its absolute path, found here once, never looked up on the
# search path at run time. Empty: older encrypted libraries cannot be converted by this build.
find_program(VELLORA_SQLCIPHER_PROGRAM sqlcipher DOC "Absolute path of the sqlcipher program")
if(VELLORA_SQLCIPHER_PROGRAM)
    set(VELLORA_SQLCIPHER_PROGRAM_PATH "${VELLORA_SQLCIPHER_PROGRAM}")
else()
    set(VELLORA_SQLCIPHER_PROGRAM_PATH "")
endif()
