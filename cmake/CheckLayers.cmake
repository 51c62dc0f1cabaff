# Build-time checks of the source tree. The layers point one way: every #include "..." or
# #include <...> of a file in a layer that names a header of the tree must name one of that layer
# or of one the layer may use; and every source file below a layer's folder sits in a folder that
# is a layer itself (a new subfolder is registered here, with what it may use). Run as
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

# Every source below the layers' top folders (plugin, framework, editor, tools/host), each
# subfolder included: a file in a folder no layer names would otherwise be checked against the
# rules of the folder above, or not at all.
set(roots "")
foreach(dir IN LISTS layerDirs)
    set(nested FALSE)
    foreach(other IN LISTS layerDirs)
        string(LENGTH "${other}/" length)
        string(SUBSTRING "${dir}" 0 ${length} head)
        if(NOT other STREQUAL dir AND head STREQUAL "${other}/")
            set(nested TRUE)
        endif()
    endforeach()
    if(NOT nested)
        list(APPEND roots ${dir})
    endif()
endforeach()
set(headers "")
set(sources "")
set(failures "")
foreach(root IN LISTS roots)
    file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${root}/*.h ${SOURCE_DIR}/${root}/*.hpp
         ${SOURCE_DIR}/${root}/*.c ${SOURCE_DIR}/${root}/*.cpp)
    foreach(file IN LISTS found)
        get_filename_component(folder ${file} DIRECTORY)
        if(NOT folder IN_LIST layerDirs)
            list(APPEND failures "${file}: ${folder}/ is a folder no layer names (register it in cmake/CheckLayers.cmake with the layers it may use)")
        endif()
        if(file MATCHES "\\.(h|hpp)$")
            list(APPEND headers ${file})
        endif()
    endforeach()
    list(APPEND sources ${found})
endforeach()

foreach(source IN LISTS sources)
    layer_of(${source} sourceLayer)
    get_filename_component(sourceDir ${source} DIRECTORY)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
            set(name "${CMAKE_MATCH_1}")
            set(shown "\"${name}\"")
        elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
            # The include path makes an angle-bracket name reach the tree's headers as well.
            set(name "${CMAKE_MATCH_1}")
            set(shown "<${name}>")
        else()
            continue()
        endif()
        # Beside the file first, then anywhere in the tree by its trailing path.
        set(target "")
        if(EXISTS ${SOURCE_DIR}/${sourceDir}/${name} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${sourceDir}/${name})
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
            list(APPEND failures "${source}: #include ${shown} reaches ${targetLayer}/, which ${sourceLayer}/ may not use")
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
    message(FATAL_ERROR "The source tree against its layering:\n  ${text}")
endif()
