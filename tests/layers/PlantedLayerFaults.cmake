# The include-layering check against faults planted in a copy of the tree: it passes the copy as
# it is, and fails, naming the file, on each plant alone (an include that reaches a layer above,
# written with quotes or with angle brackets, and a source file in a folder no layer names).
#   cmake -DSOURCE_DIR=<repository> -DWORK=<scratch folder> -DFORMATS=vst2:... -P PlantedLayerFaults.cmake
cmake_minimum_required(VERSION 3.25)

set(check ${SOURCE_DIR}/cmake/CheckLayers.cmake)
function(run_check tree resultVar outputVar)
    execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -DFORMATS=${FORMATS} -P ${check}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(${resultVar} ${result} PARENT_SCOPE)
    set(${outputVar} "${out}" PARENT_SCOPE)
endfunction()

# plant name | file (relative to the tree) | line appended to it | text the report must hold
set(plants
    "quoted include of a higher layer|framework/Channels.h|#include \"IControl.h\"|framework/Channels.h: #include \"IControl.h\" reaches editor/"
    "angle-bracket include of a higher layer|framework/Channels.h|#include <IControl.h>|framework/Channels.h: #include <IControl.h> reaches editor/"
    "angle-bracket include from the engine|plugin/engine/CompressorEngine.h|#include <Gravlen.h>|#include <Gravlen.h> reaches plugin/"
    "file in an unregistered subfolder|framework/helpers/Helper.h|#pragma once|framework/helpers/Helper.h: framework/helpers/ is a folder no layer names"
    "unregistered subfolder of an adapter|framework/vst2/detail/Detail.cpp|// nothing yet|framework/vst2/detail/ is a folder no layer names")

set(tree ${WORK}/tree)
set(failed "")
foreach(plant IN LISTS plants)
    string(REPLACE "|" ";" fields "${plant}")
    list(GET fields 0 title)
    list(GET fields 1 file)
    list(GET fields 2 line)
    list(GET fields 3 expected)
    file(REMOVE_RECURSE ${tree})
    file(MAKE_DIRECTORY ${tree}/tools ${tree}/cmake)
    foreach(root framework editor plugin)
        file(COPY ${SOURCE_DIR}/${root} DESTINATION ${tree})
    endforeach()
    file(COPY ${SOURCE_DIR}/tools/host DESTINATION ${tree}/tools)
    if(NOT DEFINED cleanChecked)
        set(cleanChecked TRUE)
        run_check(${tree} result out)
        if(NOT result EQUAL 0)
            list(APPEND failed "the unplanted copy of the tree fails the check:\n${out}")
        endif()
    endif()
    if(NOT EXISTS ${tree}/${file})
        get_filename_component(folder ${tree}/${file} DIRECTORY)
        file(MAKE_DIRECTORY ${folder})
    endif()
    file(APPEND ${tree}/${file} "\n${line}\n")
    run_check(${tree} result out)
    string(FIND "${out}" "${expected}" at)
    if(result EQUAL 0 OR at LESS 0)
        list(APPEND failed "${title}: the check ${result} without \"${expected}\":\n${out}")
    endif()
endforeach()
file(REMOVE_RECURSE ${tree})
if(failed)
    string(JOIN "\n" text ${failed})
    message(FATAL_ERROR "${text}")
endif()
message(STATUS "the layer check caught every plant")
