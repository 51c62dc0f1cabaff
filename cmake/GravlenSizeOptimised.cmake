# gravlen_optimise_for_size(<target>...): compiles the targets for size (-Os) in every optimised
# build, not only the release presets, so the tests run the code the way it ships. Meant for code
# off the audio thread (the editor, the drawing kit, the window layers), where the speed of -O2
# buys nothing a user sees and the bytes do count. A Debug build keeps -O0. -Os leaves floating
# point as it is (no contraction, no reordering), so every drawn pixel stays the same.
function(gravlen_optimise_for_size)
    foreach(target IN LISTS ARGN)
        target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Os>)
    endforeach()
endfunction()
