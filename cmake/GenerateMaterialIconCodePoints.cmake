# Writes the icon name → code point table of the Material Icons font as a C++ header.
# Run as: cmake -DINPUT=<_variables.scss> -DOUTPUT=<header> -P GenerateMaterialIconCodePoints.cmake
# The package's scss lists every ligature name with its code point, one per line:
#     "content_copy": e14d,
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${INPUT}" lines REGEX "^[ \t]*\"[a-z0-9_]+\": [0-9a-f]+,?[ \t]*$")
set(entries "")
foreach(line IN LISTS lines)
    string(REGEX MATCH "\"([a-z0-9_]+)\": ([0-9a-f]+)" matched "${line}")
    # A space sorts before every character of a name, so "add" stays in front of "add1".
    list(APPEND entries "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
endforeach()
list(LENGTH entries count)
if(count EQUAL 0)
    message(FATAL_ERROR "No icon code points found in ${INPUT}")
endif()
list(SORT entries COMPARE STRING)

set(rows "")
foreach(entry IN LISTS entries)
    string(REPLACE " " ";" parts "${entry}")
    list(GET parts 0 name)
    list(GET parts 1 code)
    string(APPEND rows "    {\"${name}\", 0x${code}},\n")
endforeach()

set(content "// Generated from ${INPUT}; do not edit.\n#pragma once\n\n#include <string_view>\n\n")
string(APPEND content "namespace vellora::app_icon::generated {\n\n")
string(APPEND content "struct CodePointEntry\n{\n    std::string_view name;\n    char32_t codePoint;\n};\n\n")
string(APPEND content "// Sorted by name.\ninline constexpr CodePointEntry codePoints[] = {\n${rows}};\n\n")
string(APPEND content "} // namespace vellora::app_icon::generated\n")

# Rewritten only when it changes, so an unchanged package rebuilds nothing.
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT "${content}" @ONLY)
