# Build-time checks of the source tree. The layers point one way: every #include "..." of a file in
# a layer must name a header of that layer or of one the layer may use. Run as
#   cmake -DSOURCE_DIR=<repository> [-DVERSION=<project version>] [-DFORMATS=vst2:lv2:...]
#         -P CheckLayers.cmake
# (with VERSION it also checks that the README names that version). FORMATS names the format
# adapters, as gravlen_add_format registers them; without it every framework/<name>/ with a
# CMakeLists.txt is one.
# It fails, naming each offending include, when a lower layer reaches up (the framework into the
# editor, the effect into a format adapter, ...). Headers it cannot find in the tree (system and
# library headers, generated files) are not layers and are left alone.
cmake_minimum_required(VERSION 3.25)

# Layer directories, each with the layers it may include besides itself. A file belongs to the
# longest listed directory that holds it.
if(DEFINED FORMATS)
    string(REPLACE ":" ";" formats "${FORMATS}")
else()
    file(GLOB formatLists RELATIVE ${SOURCE_DIR}/framework ${SOURCE_DIR}/framework/*/CMakeLists.txt)
    list(TRANSFORM formatLists REPLACE "/CMakeLists.txt$" "")
    set(formats ${formatLists})
endif()
# A format adapter uses the framework and its own declarations (interface/), which use nothing;
# the host tool may use every format's declarations.
set(formatLayers "")
set(interfaces "")
foreach(format IN LISTS formats)
    list(APPEND formatLayers "framework/${format}/interface|" "framework/${format}|framework,framework/${format}/interface")
    list(APPEND interfaces framework/${format}/interface)
endforeach()
list(JOIN interfaces "," hostUses)
set(layers
    "plugin/engine|"
    "framework|"
    ${formatLayers}
    "editor/kit|"
    "editor|framework,editor/kit"
    "editor/window|framework,editor,editor/kit"
    "editor/win|framework,editor,editor/kit,editor/window"
    "editor/x11|framework,editor,editor/kit,editor/window"
    "plugin|framework,plugin/engine,editor,editor/kit"
    "tools/host|${hostUses}"
)

set(layerDirs "")
foreach(entry IN LISTS layers)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 dir)
    list(LENGTH parts partCount)
    set(allowed "")
    if(partCount GREATER 1)
        list(GET parts 1 allowed)
        string(REPLACE "," ";" allowed "${allowed}")
    endif()
    list(APPEND layerDirs ${dir})
    set(allowed_${dir} ${dir} ${allowed})
endforeach()

# The layer of a path relative to SOURCE_DIR, or "" when it is in none.
function(layer_of path outVar)
    set(best "")
    set(bestLength 0)
    foreach(dir IN LISTS layerDirs)
        string(LENGTH "${dir}/" length)
        string(SUBSTRING "${path}" 0 ${length} head)
        if(head STREQUAL "${dir}/" AND length GREATER bestLength)
            set(best ${dir})
            set(bestLength ${length})
        endif()
    endforeach()
    set(${outVar} "${best}" PARENT_SCOPE)
endfunction()

set(headers "")
set(sources "")
foreach(dir IN LISTS layerDirs)
    file(GLOB found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${dir}/*.h)
    list(APPEND headers ${found})
    file(GLOB found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${dir}/*.h ${SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
endforeach()

set(failures "")
foreach(source IN LISTS sources)
    layer_of(${source} sourceLayer)
    get_filename_component(sourceDir ${source} DIRECTORY)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
        # Beside the file first, then anywhere in the tree by its trailing path.
        set(target "")
        if(EXISTS ${SOURCE_DIR}/${sourceDir}/${name})
            set(target ${sourceDir}/${name})
        else()
            foreach(header IN LISTS headers)
                string(LENGTH "${header}" headerLength)
                string(LENGTH "/${name}" nameLength)
                if(headerLength GREATER_EQUAL nameLength)
                    math(EXPR from "${headerLength} - ${nameLength}")
                    string(SUBSTRING "${header}" ${from} -1 tail)
                    if(tail STREQUAL "/${name}")
                        set(target ${header})
                        break()
                    endif()
                endif()
            endforeach()
        endif()
        if(target STREQUAL "")
            continue()
        endif()
        layer_of(${target} targetLayer)
        if(NOT targetLayer IN_LIST allowed_${sourceLayer})
            list(APPEND failures "${source}: #include \"${name}\" reaches ${targetLayer}/, which ${sourceLayer}/ may not use")
        endif()
    endforeach()
endforeach()

# The README states the project version; it must not drift from the build's.
if(DEFINED VERSION)
    file(STRINGS ${SOURCE_DIR}/README.md versionLines REGEX "^Version ")
    if(NOT versionLines STREQUAL "Version ${VERSION}.")
        list(APPEND failures "README.md: its line \"Version ...\" must read \"Version ${VERSION}.\" (the project version)")
    endif()
endif()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Includes against the layering:\n  ${text}")
endif()
