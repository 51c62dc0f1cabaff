# Reads the image manifest (images.json) and writes what the build takes from it:
#   gravlen.rc            the Windows resource script, every stored file as a resource of type "PNG"
#   GravlenImages.h       each image's ImageSet (k<symbol>Image, with its frame size at 1x) and the
#                         table of stored files
#   EmbeddedImageTable.cpp  elsewhere, the table of the byte arrays compiled into the library
# gravlen_read_image_manifest(<json> <out dir>) sets GRAVLEN_IMAGE_FILES (the stored files below
# img/) and GRAVLEN_IMAGE_IDS (their resource ids, in the same order) in the caller's scope.

function(gravlen_read_image_manifest manifest outDir)
    file(READ ${manifest} json)
    string(JSON framesPerPart GET "${json}" framesPerPart)
    string(JSON idPerScale GET "${json}" idPerScale)
    string(JSON idPerPart GET "${json}" idPerPart)
    string(JSON scaleCount LENGTH "${json}" scales)
    string(JSON imageCount LENGTH "${json}" images)
    math(EXPR lastScale "${scaleCount} - 1")
    math(EXPR lastImage "${imageCount} - 1")

    set(files)
    set(ids)
    set(fileRows "")
    set(partArrays "")
    set(imageSets "")
    set(rcLines "")
    foreach(i RANGE ${lastImage})
        foreach(key id file symbol width height frames channels frameDeltas draw)
            string(JSON ${key} GET "${json}" images ${i} ${key})
        endforeach()
        # The art generator draws the image with the function its "draw" names, in tools/art.
        string(REGEX REPLACE "\\.[A-Za-z0-9_]+$" "" drawModule "${draw}")
        if(drawModule STREQUAL draw OR NOT EXISTS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tools/art/${drawModule}.py")
            message(FATAL_ERROR "${manifest}: ${file} is drawn by \"${draw}\", which names no module.Function of tools/art")
        endif()
        string(REGEX REPLACE "\\.png$" "" stem "${file}")
        set(forms "")
        foreach(s RANGE ${lastScale})
            string(JSON factor GET "${json}" scales ${s} factor)
            string(JSON folder GET "${json}" scales ${s} folder)
            if(frameDeltas)
                set(perPart ${framesPerPart})
            else()
                set(perPart ${frames})
            endif()
            math(EXPR storedWidth "${width} * ${factor}")
            math(EXPR storedFrameHeight "${height} * ${factor}")
            set(parts "")
            set(partCount 0)
            set(first 0)
            while(first LESS frames)
                math(EXPR count "${frames} - ${first}")
                if(count GREATER perPart)
                    set(count ${perPart})
                endif()
                math(EXPR partId "${id} + ${idPerScale} * ${s} + ${idPerPart} * ${partCount}")
                math(EXPR partCount "${partCount} + 1")
                if(partCount EQUAL 1)
                    set(name "${folder}${file}")
                else()
                    set(name "${folder}${stem}-${partCount}.png")
                endif()
                math(EXPR storedHeight "${storedFrameHeight} * ${count}")
                if(frameDeltas)
                    set(deltas true)
                else()
                    set(deltas false)
                endif()
                list(APPEND files ${name})
                list(APPEND ids ${partId})
                string(APPEND parts "    {${partId}, \"resources/img/${name}\", ${count}},\n")
                string(APPEND fileRows "    {${partId}, ${id}, \"${name}\", ${factor}, ${first}, ${count}, ${storedWidth}, ${storedHeight}, ${channels}, ${deltas}},\n")
                string(APPEND rcLines "${partId} PNG \"${name}\"\n")
                math(EXPR first "${first} + ${count}")
            endwhile()
            string(APPEND partArrays "inline constexpr ImagePart k${symbol}${factor}x[] = {\n${parts}};\n")
            if(factor EQUAL 1)
                set(single "{gravlen_image_parts::k${symbol}1x, ${partCount}, ${deltas}}")
            elseif(factor EQUAL 2)
                set(twice "{gravlen_image_parts::k${symbol}2x, ${partCount}, ${deltas}}")
            else()
                message(FATAL_ERROR "${manifest}: the editor draws images stored at 1x and 2x only, not ${factor}x")
            endif()
        endforeach()
        string(APPEND imageSets "inline constexpr ImageSet k${symbol}Image = {${frames}, ${single}, ${twice}, ${width}, ${height}};\n")
    endforeach()
    list(LENGTH files fileCount)

    file(CONFIGURE OUTPUT ${outDir}/GravlenImages.h @ONLY CONTENT [=[
// Generated from resources/images.json by the build; edit the manifest, not this file.
#pragma once
#include "ImageSet.h"

#include <cstdint>

// One file an image is stored in (below resources/img/), as the manifest makes it.
struct GravlenImageFile
{
    int32_t resourceId;
    int32_t imageId; // the id of the image's first file at 1x
    const char* fileName;
    int32_t scale;
    int32_t firstFrame; // the strip's frames the file holds
    int32_t frames;
    int32_t width;
    int32_t height;
    int32_t channels; // of the picture: 3 RGB, 4 RGBA
    bool frameDeltas;
};

// The manifest's images (each drawn at every scale, some in parts: kGravlenImageFileCount files).
inline constexpr int32_t kGravlenImageCount = @imageCount@;
inline constexpr int32_t kGravlenImageFileCount = @fileCount@;
inline constexpr GravlenImageFile kGravlenImageFiles[kGravlenImageFileCount] = {
@fileRows@};

namespace gravlen_image_parts
{
@partArrays@} // namespace gravlen_image_parts

// Each image with every form it is stored in.
@imageSets@]=])
    file(CONFIGURE OUTPUT ${outDir}/gravlen.rc
         CONTENT "// Generated from resources/images.json by the build: the editor's images as resources of type \"PNG\".\n${rcLines}"
         @ONLY)

    set(declarations "")
    set(rows "")
    foreach(id IN LISTS ids)
        string(APPEND declarations "extern const unsigned char gravlenImage${id}[];\nextern const std::size_t gravlenImage${id}Size;\n")
        string(APPEND rows "        {${id}, gravlenImage${id}, gravlenImage${id}Size},\n")
    endforeach()
    file(CONFIGURE OUTPUT ${outDir}/EmbeddedImageTable.cpp
         CONTENT "// Generated from resources/images.json by the build; edit the manifest, not this file.
#include \"EmbeddedImageTable.h\"

#include <array>

// The byte arrays come from files generated at build time, one per PNG.
${declarations}
std::span<const EmbeddedImage> EmbeddedImageTable()
{
    // Built on first use rather than at static-initialisation time: the sizes are constants of
    // other files, whose initialisation order relative to this one is not fixed.
    static const std::array<EmbeddedImage, ${fileCount}> table = {{
${rows}    }};
    return table;
}
" @ONLY)
    set(GRAVLEN_IMAGE_FILES ${files} PARENT_SCOPE)
    set(GRAVLEN_IMAGE_IDS ${ids} PARENT_SCOPE)
endfunction()
