# gravlen-host renders one generated file through Gravlen.clap and through the VST 2 build with
# the same preset and block size; the two output files must hold the same samples, bit for bit.
# cmake -DHOST=<gravlen-host> -DCLAP=<Gravlen.clap> -DVST2=<Gravlen module> -DWORK=<dir> -P HostRenders.cmake
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY ${WORK})
set(input ${WORK}/clap-render-in.wav)
execute_process(COMMAND ${HOST} generate ${input} --seconds 2 --format float RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "generate failed")
endif()
foreach(preset "Default" "Vocal Push")
    foreach(block 64 4096)
        string(REPLACE " " "_" tag "${preset}-${block}")
        execute_process(COMMAND ${HOST} process ${CLAP} ${input} ${WORK}/clap-${tag}.wav --preset ${preset}
                                --block ${block} --quiet RESULT_VARIABLE rcClap)
        execute_process(COMMAND ${HOST} process ${VST2} ${input} ${WORK}/vst2-${tag}.wav --preset ${preset}
                                --block ${block} --quiet RESULT_VARIABLE rcVst)
        if(NOT rcClap EQUAL 0 OR NOT rcVst EQUAL 0)
            message(FATAL_ERROR "process failed (${preset}, blocks of ${block}): CLAP ${rcClap}, VST 2 ${rcVst}")
        endif()
        # The samples, from the data chunk on: a float WAV's PEAK chunk carries the time it was
        # written, so two renders a second apart differ there and nowhere else. The header is
        # searched as bytes (an even place in its hex), then cmp compares the rest of the files.
        set(offsets "")
        foreach(side clap vst2)
            file(READ ${WORK}/${side}-${tag}.wav head LIMIT 512 HEX)
            string(FIND "${head}" "64617461" at)
            math(EXPR odd "${at} % 2")
            if(at LESS 0 OR odd)
                message(FATAL_ERROR "${side}-${tag}.wav has no data chunk in its first 512 bytes")
            endif()
            math(EXPR byte "${at} / 2")
            list(APPEND offsets ${byte})
        endforeach()
        list(GET offsets 0 clapAt)
        list(GET offsets 1 vstAt)
        execute_process(COMMAND cmp -i ${clapAt}:${vstAt} ${WORK}/clap-${tag}.wav ${WORK}/vst2-${tag}.wav
                        RESULT_VARIABLE same OUTPUT_VARIABLE where ERROR_VARIABLE where)
        if(NOT same EQUAL 0)
            message(FATAL_ERROR "the CLAP and VST 2 renders differ (${preset}, blocks of ${block}): ${where}")
        endif()
    endforeach()
endforeach()
