# Third-party libraries. Natively they come from Debian's packages; for the MinGW cross build
# scripts/bootstrap builds libpng into GRAVLEN_MINGW_PREFIX and GoogleTest is built from source.
if(WIN32)
    set(GRAVLEN_MINGW_PREFIX "${CMAKE_SOURCE_DIR}/build/deps/mingw" CACHE PATH "Prefix of the MinGW builds of the dependencies")
    # The static zlib, never the import library: Wine has a builtin zlib1.dll that would hide the dependency.
    set(ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a CACHE FILEPATH "" FORCE)
    set(ZLIB_INCLUDE_DIR /usr/x86_64-w64-mingw32/include CACHE PATH "" FORCE)
    set(PNG_LIBRARY ${GRAVLEN_MINGW_PREFIX}/lib/libpng16.a CACHE FILEPATH "" FORCE)
    set(PNG_PNG_INCLUDE_DIR ${GRAVLEN_MINGW_PREFIX}/include CACHE PATH "" FORCE)
    if(NOT EXISTS ${PNG_LIBRARY} OR NOT EXISTS ${PNG_PNG_INCLUDE_DIR}/png.h)
        message(FATAL_ERROR "No MinGW libpng in ${GRAVLEN_MINGW_PREFIX}: run scripts/bootstrap first")
    endif()
endif()
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)

if(NOT WIN32)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
    pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
    pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
    # The editor window on Linux (editor/x11) and the synthetic input of its tests.
    pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
    pkg_check_modules(XTST REQUIRED IMPORTED_TARGET xtst)
endif()
find_package(Threads REQUIRED)
