# Fails when a file under src/ includes a layer above its own. The layers, from the bottom:
# core, domain, infrastructure, application, presentation, app; src/main.cpp stands above them
# all. An include is read as the folder it names: a path that exists beside the including file
# is resolved there first, so a relative include cannot slip up a layer either.
#
#   cmake -DSOURCE_DIR=<repository>/src -P check_layer_includes.cmake

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
    message(FATAL_ERROR "Pass -DSOURCE_DIR=<the src folder>; got '${SOURCE_DIR}'.")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

set(layers core domain infrastructure application presentation app)

# The rank of a path below src/ (its first folder), or -1 when it names no layer.
function(layer_rank relative_path out)
    string(REGEX MATCH "^[^/]+" folder "${relative_path}")
    list(FIND layers "${folder}" rank)
    set(${out} ${rank} PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.in")
list(SORT sources)

set(violations "")
set(checked 0)
foreach(source IN LISTS sources)
    layer_rank("${source}" own_rank)
    if(own_rank EQUAL -1)
        continue()
    endif()
    math(EXPR checked "${checked} + 1")
    get_filename_component(source_folder "${SOURCE_DIR}/${source}" DIRECTORY)
    file(STRINGS "${SOURCE_DIR}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">].*$" "\\1" included
            "${line}")
        set(target "${included}")
        if(EXISTS "${source_folder}/${included}")
            get_filename_component(resolved "${source_folder}/${included}" ABSOLUTE)
            file(RELATIVE_PATH target "${SOURCE_DIR}" "${resolved}")
        endif()
        layer_rank("${target}" included_rank)
        if(included_rank GREATER own_rank)
            list(GET layers ${own_rank} own_layer)
            list(GET layers ${included_rank} included_layer)
            list(APPEND violations
                "  src/${source} (${own_layer}) includes \"${included}\" (${included_layer})")
        endif()
    endforeach()
endforeach()

if(checked EQUAL 0)
    message(FATAL_ERROR "No source found under ${SOURCE_DIR}.")
endif()
if(violations)
    list(LENGTH violations count)
    list(JOIN violations "\n" listed)
    message(FATAL_ERROR
        "${count} include(s) of a higher layer (core <- domain <- infrastructure <- application "
        "<- presentation <- app):\n${listed}")
endif()
message(STATUS "${checked} files under src/ include only their own layer and the ones below.")
