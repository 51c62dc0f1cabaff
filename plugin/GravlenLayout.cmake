# Writes GravlenLayout.h from GravlenLayout.json, the one list of the editor's coordinates that
# the art generator reads too. Each entry becomes a constant named k<Entry> (first letter
# capitalised): a number an int32_t, a pair a LayoutPoint, four numbers a ControlRect, a list of
# fours an array of ControlRect.
function(gravlen_write_layout_header layoutJson header)
    file(READ ${layoutJson} json)
    string(JSON count LENGTH "${json}")
    math(EXPR last "${count} - 1")
    set(body "")
    foreach(i RANGE ${last})
        string(JSON key MEMBER "${json}" ${i})
        if(key STREQUAL "about")
            continue()
        endif()
        string(SUBSTRING "${key}" 0 1 head)
        string(TOUPPER "${head}" head)
        string(SUBSTRING "${key}" 1 -1 tail)
        set(name "k${head}${tail}")
        string(JSON type TYPE "${json}" ${key})
        if(type STREQUAL "NUMBER")
            string(JSON value GET "${json}" ${key})
            string(APPEND body "inline constexpr int32_t ${name} = ${value};\n")
            continue()
        endif()
        string(JSON length LENGTH "${json}" ${key})
        string(JSON firstType TYPE "${json}" ${key} 0)
        if(firstType STREQUAL "ARRAY")
            set(rows "")
            math(EXPR lastRow "${length} - 1")
            foreach(r RANGE ${lastRow})
                set(numbers "")
                foreach(c RANGE 3)
                    string(JSON n GET "${json}" ${key} ${r} ${c})
                    list(APPEND numbers ${n})
                endforeach()
                list(JOIN numbers ", " numbers)
                string(APPEND rows "    {${numbers}},\n")
            endforeach()
            string(APPEND body "inline constexpr ControlRect ${name}[${length}] = {\n${rows}};\n")
            continue()
        endif()
        set(numbers "")
        math(EXPR lastNumber "${length} - 1")
        foreach(c RANGE ${lastNumber})
            string(JSON n GET "${json}" ${key} ${c})
            list(APPEND numbers ${n})
        endforeach()
        list(JOIN numbers ", " numbers)
        if(length EQUAL 2)
            string(APPEND body "inline constexpr LayoutPoint ${name} = {${numbers}};\n")
        elseif(length EQUAL 4)
            string(APPEND body "inline constexpr ControlRect ${name} = {${numbers}};\n")
        else()
            message(FATAL_ERROR "${layoutJson}: ${key} is neither a point nor a rectangle")
        endif()
    endforeach()
    file(CONFIGURE OUTPUT ${header} @ONLY CONTENT
"// Generated from plugin/GravlenLayout.json by the build; edit that file, not this one.
#pragma once
#include \"EditorTypes.h\"

#include <cstdint>

// A control's top-left corner in editor pixels at 1x.
struct LayoutPoint
{
    int32_t x;
    int32_t y;
};

${body}")
endfunction()
