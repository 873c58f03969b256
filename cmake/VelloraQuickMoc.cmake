# moc, as AUTOMOC runs it, reads the C++ library's headers through every Qt header it includes
# (see moc_without_compiler_includes.sh.in); a small wrapper leaves the compiler's own include
# folders out. It writes the same files in about half the time. The wrapper is a POSIX shell
# script, so other systems run moc as it is.

function(vellora_quick_moc_in directory wrapper)
    get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        vellora_quick_moc_in("${subdirectory}" "${wrapper}")
    endforeach()
endfunction()

# Call once every target is declared.
function(vellora_use_quick_moc)
    if(NOT UNIX OR NOT TARGET Qt6::moc)
        return()
    endif()
    get_target_property(VELLORA_REAL_MOC Qt6::moc LOCATION)
    set(dropped "")
    foreach(folder IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
        list(APPEND dropped "-I${folder}")
    endforeach()
    if(NOT VELLORA_REAL_MOC OR NOT dropped)
        return()
    endif()
    list(JOIN dropped "|" VELLORA_MOC_DROPPED_PATTERNS)
    set(wrapper "${CMAKE_BINARY_DIR}/tools/moc_without_compiler_includes.sh")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/moc_without_compiler_includes.sh.in" "${wrapper}"
        @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
    vellora_quick_moc_in("${PROJECT_SOURCE_DIR}" "${wrapper}")
endfunction()
