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

# gravlen_png: the libpng the drawing kit decodes with. On Windows, where libpng is linked into
# every binary, a plug-in module (any shared or module library) gets the read-only build
# scripts/bootstrap makes beside the whole one, which leaves out the writer, zlib's deflate and
# the read features the kit does not use; programs (the tests, some of which write PNG files, and
# the host tool) and the static libraries they are made of compile and link with the whole one.
# The read API the two builds share is the same, and a module that came to need a part the
# read-only build lacks would fail to link.
add_library(gravlen_png INTERFACE)
if(WIN32)
    set(readOnlyPng ${GRAVLEN_MINGW_PREFIX}/read-only)
    if(NOT EXISTS ${readOnlyPng}/lib/libpng16.a OR NOT EXISTS ${readOnlyPng}/include/png.h)
        message(FATAL_ERROR "No read-only MinGW libpng in ${readOnlyPng}: run scripts/bootstrap first")
    endif()
    add_library(gravlen_png_read_only STATIC IMPORTED)
    set_target_properties(gravlen_png_read_only PROPERTIES
        IMPORTED_LOCATION ${readOnlyPng}/lib/libpng16.a
        INTERFACE_INCLUDE_DIRECTORIES ${readOnlyPng}/include
        INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
    # Evaluated for the target that compiles or links: TYPE is that of the module or program.
    set(isModule "$<IN_LIST:$<TARGET_PROPERTY:TYPE>,MODULE_LIBRARY;SHARED_LIBRARY>")
    target_link_libraries(gravlen_png INTERFACE "$<IF:${isModule},gravlen_png_read_only,PNG::PNG>")
else()
    target_link_libraries(gravlen_png INTERFACE PNG::PNG)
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
