# Each library shows those that link it its own headers and no others: its
# folder is reached through a folder of its own in the build tree, which
# holds only a link to it, so "format/Message.h" is found by a target that
# links format (directly or through a library that does) and by no other.
# A library's PUBLIC links carry their folders on, as its headers include
# theirs.
function(sigilano_headers target)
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
