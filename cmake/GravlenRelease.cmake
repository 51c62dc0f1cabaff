# Release builds (GRAVLEN_RELEASE): the same compile flags as the tested RelWithDebInfo builds, so
# the DSP and therefore the audio are bit for bit the same, with differences that change no code:
# source and build paths are recorded relative to the checkout, so two checkouts give the same
# bytes; on Windows the objects carry no compiler version string; and every module and program is
# stripped at link time, its debug information kept beside it as <file>.debug, which the stripped
# file names in a .gnu_debuglink section.
if(NOT GRAVLEN_RELEASE)
    return()
endif()
if(NOT CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    message(FATAL_ERROR "A release build uses the tested RelWithDebInfo flags (CMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE})")
endif()
if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "No objcopy found to split the debug information (binutils)")
endif()
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
if(NOT CMAKE_BINARY_DIR MATCHES "^${CMAKE_SOURCE_DIR}/")
    add_compile_options(-ffile-prefix-map=${CMAKE_BINARY_DIR}/=)
endif()
if(WIN32)
    # The PE header's link time would make every build differ.
    add_link_options(-Wl,--no-insert-timestamp)
    # The compiler's version string of every object file, which a PE file keeps among its
    # read-only data (an ELF file has it in .comment, which the strip below removes).
    add_compile_options(-fno-ident)
else()
    # Relocations resolved at load time and then made read-only; a link-time choice only.
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
# Debian's dh_strip does the same: keep the debug sections apart, drop them and the symbols no
# one links against, and leave a link to the debug file.
# objcopy writes a new PE header, stamped with SOURCE_DATE_EPOCH or else the current time: 0, as
# the linker leaves it.
set(objcopy "${CMAKE_OBJCOPY}")
set(strip --strip-debug --strip-unneeded)
if(WIN32)
    set(objcopy "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY}")
    # --strip-unneeded keeps a PE file's COFF symbol table (the import symbols), which Windows
    # never reads: its exports and imports have tables of their own. The debug file keeps it.
    set(strip --strip-all)
endif()
list(JOIN strip " " strip)
foreach(rule CMAKE_CXX_CREATE_SHARED_MODULE CMAKE_CXX_CREATE_SHARED_LIBRARY CMAKE_CXX_LINK_EXECUTABLE)
    list(APPEND ${rule}
        "${objcopy} --only-keep-debug <TARGET> <TARGET>.debug"
        "${objcopy} ${strip} --remove-section=.comment <TARGET>"
        "${objcopy} --add-gnu-debuglink=<TARGET>.debug <TARGET>")
endforeach()
