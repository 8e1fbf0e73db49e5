# The layers, written once: each floor's libraries, from the bottom up. A
# library links only libraries on floors below its own, so no link runs up,
# sideways or round; configuration fails on one that does, naming it. Every
# library that shows its headers (sigilano_headers below) has a floor here.
set(SIGILANO_FLOORS
    "cipher errors system"  # the AES engine; the error kinds; Windows' own calls
    "secrets text files"    # secrets kept out of reach; the 8-bit text; files
    "format"                # the format, one road each way
    "words"                 # every sentence
    "memo layout"           # the memo's steps; the windows' table
    "ui win web cli")       # the front-ends
set(SIGILANO_LAYER_LIBRARIES)
set(floor 0)
foreach(libraries IN LISTS SIGILANO_FLOORS)
    separate_arguments(libraries)
    foreach(library IN LISTS libraries)
        set(SIGILANO_FLOOR_${library} ${floor})
        list(APPEND SIGILANO_LAYER_LIBRARIES ${library})
    endforeach()
    math(EXPR floor "${floor} + 1")
endforeach()
unset(floor)

# The libraries of the table that `target` links itself, PRIVATE, PUBLIC or
# INTERFACE, into `out`.
function(sigilano_layer_links target out)
    get_target_property(type ${target} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${target} LINK_LIBRARIES)
        if(direct)
            list(APPEND links ${direct})
        endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
        list(APPEND links ${interface})
    endif()
    set(found)
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(DEFINED SIGILANO_FLOOR_${link})
            list(APPEND found ${link})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES found)
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Run once the whole tree is configured: every library's links against the
# floors.
function(sigilano_check_layers)
    set(wrong)
    foreach(library IN LISTS SIGILANO_LAYER_LIBRARIES)
        if(NOT TARGET ${library})
            continue()
        endif()
        sigilano_layer_links(${library} links)
        foreach(link IN LISTS links)
            if(NOT SIGILANO_FLOOR_${link} LESS SIGILANO_FLOOR_${library})
                string(APPEND wrong "\n  ${library} links ${link}, which is not on a floor below its own")
            endif()
        endforeach()
    endforeach()
    if(wrong)
        message(FATAL_ERROR "A link runs against the layers (cmake/Layers.cmake):${wrong}")
    endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL sigilano_check_layers)

# Each library shows those that link it its own headers and no others: its
# folder is reached through a folder of its own in the build tree, which
# holds only a link to it, so "format/Message.h" is found by a target that
# links format (directly or through a library that does) and by no other.
# A library's PUBLIC links carry their folders on, as its headers include
# theirs.
function(sigilano_headers target)
    if(NOT DEFINED SIGILANO_FLOOR_${target})
        message(FATAL_ERROR "${target} has no floor in cmake/Layers.cmake (SIGILANO_FLOORS)")
    endif()
    get_target_property(type ${target} TYPE)
    set(root ${CMAKE_BINARY_DIR}/headers/${target})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${target} SYMBOLIC)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
endfunction()

# Compiler warnings for the project's own targets; sources from elsewhere
# (GoogleTest built for Windows, Qt's generated code) keep their own.
function(sigilano_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                           $<$<BOOL:${SIGILANO_WERROR}>:-Werror>)
endfunction()
