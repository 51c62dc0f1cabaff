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
# A missing library stops the configuration with the Debian package that brings it (all of them
# are in scripts/bootstrap's list).
macro(gravlen_missing what debianPackage)
    message(FATAL_ERROR "${what} was not found: install the Debian package ${debianPackage} "
                        "(scripts/bootstrap installs everything the build needs)")
endmacro()
# pkg-config module, prefix of the imported target PkgConfig::<prefix>, Debian package.
macro(gravlen_require_module prefix module debianPackage)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
    if(NOT ${prefix}_FOUND)
        gravlen_missing("${module} (pkg-config)" ${debianPackage})
    endif()
endmacro()

find_package(ZLIB QUIET)
if(NOT ZLIB_FOUND)
    gravlen_missing(zlib "zlib1g-dev (libz-mingw-w64-dev for the Windows build)")
endif()
find_package(PNG QUIET)
if(NOT PNG_FOUND)
    gravlen_missing(libpng libpng-dev)
endif()

if(NOT WIN32)
    find_package(PkgConfig QUIET)
    if(NOT PkgConfig_FOUND)
        gravlen_missing(pkg-config pkg-config)
    endif()
    gravlen_require_module(FREETYPE freetype2 libfreetype-dev)
    gravlen_require_module(FONTCONFIG fontconfig libfontconfig-dev)
    gravlen_require_module(SNDFILE sndfile libsndfile1-dev)
    # The editor window on Linux (editor/x11) and the synthetic input of its tests.
    gravlen_require_module(X11 x11 libx11-dev)
    gravlen_require_module(XTST xtst libxtst-dev)
endif()
find_package(Threads REQUIRED)
