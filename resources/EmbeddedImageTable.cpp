#include "EmbeddedImageTable.h"

#include <array>

// The byte arrays come from files generated at build time, one per PNG.
#define GRAVLEN_DECLARE_IMAGE(id)                                                                            \
    extern const unsigned char gravlenImage##id[];                                                           \
    extern const std::size_t gravlenImage##id##Size;
GRAVLEN_DECLARE_IMAGE(101)
GRAVLEN_DECLARE_IMAGE(102)
GRAVLEN_DECLARE_IMAGE(103)
GRAVLEN_DECLARE_IMAGE(104)
GRAVLEN_DECLARE_IMAGE(105)
GRAVLEN_DECLARE_IMAGE(106)
GRAVLEN_DECLARE_IMAGE(107)
GRAVLEN_DECLARE_IMAGE(201)
GRAVLEN_DECLARE_IMAGE(202)
GRAVLEN_DECLARE_IMAGE(203)
GRAVLEN_DECLARE_IMAGE(204)
GRAVLEN_DECLARE_IMAGE(205)
GRAVLEN_DECLARE_IMAGE(206)
GRAVLEN_DECLARE_IMAGE(207)
GRAVLEN_DECLARE_IMAGE(304)
GRAVLEN_DECLARE_IMAGE(305)
GRAVLEN_DECLARE_IMAGE(306)
GRAVLEN_DECLARE_IMAGE(307)
GRAVLEN_DECLARE_IMAGE(404)
GRAVLEN_DECLARE_IMAGE(405)
GRAVLEN_DECLARE_IMAGE(406)
GRAVLEN_DECLARE_IMAGE(407)
GRAVLEN_DECLARE_IMAGE(504)
GRAVLEN_DECLARE_IMAGE(505)
GRAVLEN_DECLARE_IMAGE(506)
GRAVLEN_DECLARE_IMAGE(507)
#undef GRAVLEN_DECLARE_IMAGE

std::span<const EmbeddedImage> EmbeddedImageTable()
{
    // Built on first use rather than at static-initialisation time: the sizes are constants of
    // other files, whose initialisation order relative to this one is not fixed.
    static const std::array<EmbeddedImage, 26> table = {{
        {101, "resources/img/background.png", gravlenImage101, gravlenImage101Size},
        {102, "resources/img/gruffo.png", gravlenImage102, gravlenImage102Size},
        {103, "resources/img/bypass.png", gravlenImage103, gravlenImage103Size},
        {104, "resources/img/knob.png", gravlenImage104, gravlenImage104Size},
        {105, "resources/img/reduction.png", gravlenImage105, gravlenImage105Size},
        {106, "resources/img/slider.png", gravlenImage106, gravlenImage106Size},
        {107, "resources/img/volume.png", gravlenImage107, gravlenImage107Size},
        {201, "resources/img/2x/background.png", gravlenImage201, gravlenImage201Size},
        {202, "resources/img/2x/gruffo.png", gravlenImage202, gravlenImage202Size},
        {203, "resources/img/2x/bypass.png", gravlenImage203, gravlenImage203Size},
        {204, "resources/img/2x/knob.png", gravlenImage204, gravlenImage204Size},
        {205, "resources/img/2x/reduction.png", gravlenImage205, gravlenImage205Size},
        {206, "resources/img/2x/slider.png", gravlenImage206, gravlenImage206Size},
        {207, "resources/img/2x/volume.png", gravlenImage207, gravlenImage207Size},
        {304, "resources/img/2x/knob-2.png", gravlenImage304, gravlenImage304Size},
        {305, "resources/img/2x/reduction-2.png", gravlenImage305, gravlenImage305Size},
        {306, "resources/img/2x/slider-2.png", gravlenImage306, gravlenImage306Size},
        {307, "resources/img/2x/volume-2.png", gravlenImage307, gravlenImage307Size},
        {404, "resources/img/2x/knob-3.png", gravlenImage404, gravlenImage404Size},
        {405, "resources/img/2x/reduction-3.png", gravlenImage405, gravlenImage405Size},
        {406, "resources/img/2x/slider-3.png", gravlenImage406, gravlenImage406Size},
        {407, "resources/img/2x/volume-3.png", gravlenImage407, gravlenImage407Size},
        {504, "resources/img/2x/knob-4.png", gravlenImage504, gravlenImage504Size},
        {505, "resources/img/2x/reduction-4.png", gravlenImage505, gravlenImage505Size},
        {506, "resources/img/2x/slider-4.png", gravlenImage506, gravlenImage506Size},
        {507, "resources/img/2x/volume-4.png", gravlenImage507, gravlenImage507Size},
    }};
    return table;
}
