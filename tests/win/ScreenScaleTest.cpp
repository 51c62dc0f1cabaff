// The scale read from what a system says about its screen.
#include "ScreenScale.h"

#include <gtest/gtest.h>

namespace
{

TEST(ScreenScale, ADpiOf96IsOneTimes)
{
    const struct
    {
        double dpi, scale;
    } rows[] = {{96, 1.0}, {120, 1.25}, {144, 1.5}, {192, 2.0}, {0, 0.0}, {-1, 0.0}};
    for (const auto& row : rows)
        EXPECT_EQ(row.scale, ScaleForDpi(row.dpi)) << row.dpi;
}

TEST(ScreenScale, X11TakesTheFontDpiThenGdkScale)
{
    const struct
    {
        const char* resources;
        const char* gdkScale;
        double scale;
    } rows[] = {
        {"Xft.dpi:\t192\n", nullptr, 2.0},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", "2", 1.5}, // the font DPI first
        {"Xft.dpi: 96", "2", 1.0},
        {"Xft.dpi:\t96\nXft.dpi:\t192\n", nullptr, 2.0}, // the last definition counts
        {"Xft.antialias:\t1\n", "2", 2.0},
        {"Xft.dpiScale:\t2\n", nullptr, 0.0}, // another resource, not the DPI
        {"Xft.dpi:\tlarge\n", "3", 3.0},
        {nullptr, "2", 2.0},
        {nullptr, "1.5", 0.0}, // GDK_SCALE is a whole number
        {nullptr, "0", 0.0},
        {nullptr, "", 0.0},
        {"", nullptr, 0.0},
        {nullptr, nullptr, 0.0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.scale, ScaleFromX11Settings(row.resources, row.gdkScale))
            << (row.resources ? row.resources : "(none)") << " / " << (row.gdkScale ? row.gdkScale : "(none)");
}

} // namespace
