#include "DecimalText.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

namespace
{
TEST(DecimalTextTest, LeadingNumber)
{
    struct Case
    {
        const char* text;
        bool found;
        double value;
        const char* rest;
    };
    const Case cases[] = {
        {"42", true, 42.0, ""},
        {"-3.5 dB", true, -3.5, " dB"},
        {"  +7", true, 7.0, ""},
        {".25", true, 0.25, ""},
        {"5.", true, 5.0, ""},
        {"1e3", true, 1000.0, ""},
        {"2.5E-1x", true, 0.25, "x"},
        {"1e", true, 1.0, "e"}, // an exponent needs digits
        {"1e+", true, 1.0, "e+"},
        {"0x1A", true, 0.0, "x1A"}, // no hexadecimal form
        {"1,5", true, 1.0, ",5"},   // the point is always '.'
        {"1e999", true, DBL_MAX, ""},
        {"-1e999", true, -DBL_MAX, ""},
        {"1e-999", true, 0.0, ""},
        {"inf", false, 0.0, "inf"},
        {"-infinity", false, 0.0, "-infinity"},
        {"nan", false, 0.0, "nan"},
        {"NaN(1)", false, 0.0, "NaN(1)"},
        {"-", false, 0.0, "-"},
        {".", false, 0.0, "."},
        {"+.e5", false, 0.0, "+.e5"},
        {"", false, 0.0, ""},
        {"dB", false, 0.0, "dB"},
    };
    for (const Case& c : cases)
    {
        double value = -1.0;
        const char* end = nullptr;
        EXPECT_EQ(ReadLeadingDecimal(c.text, &value, &end), c.found) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        EXPECT_STREQ(end, c.rest) << c.text;
    }
}

TEST(DecimalTextTest, HugeMantissasStayFinite)
{
    const std::string big = std::string(400, '9') + ".5";
    double value = 0.0;
    EXPECT_TRUE(ReadLeadingDecimal(big.c_str(), &value));
    EXPECT_EQ(value, DBL_MAX);
    const std::string tiny = "0." + std::string(400, '0') + "1";
    EXPECT_TRUE(ReadLeadingDecimal(tiny.c_str(), &value));
    EXPECT_EQ(value, 0.0);
    const std::string small = "0." + std::string(300, '0') + "1e300";
    EXPECT_TRUE(ReadLeadingDecimal(small.c_str(), &value));
    EXPECT_DOUBLE_EQ(value, 0.1);
}

TEST(DecimalTextTest, NullTextAndNullOutputs)
{
    double value = 5.0;
    const char* end = "unchanged";
    EXPECT_FALSE(ReadLeadingDecimal(nullptr, &value, &end));
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(end, nullptr);
    EXPECT_TRUE(ReadLeadingDecimal("3", nullptr));
    EXPECT_FALSE(ParseDecimalText(nullptr, &value));
}

TEST(DecimalTextTest, WholeTextParsing)
{
    double value = -1.0;
    EXPECT_TRUE(ParseDecimalText(" 12.5  ", &value));
    EXPECT_EQ(value, 12.5);
    EXPECT_FALSE(ParseDecimalText("12.5 dB", &value));
    EXPECT_EQ(value, 0.0);
    EXPECT_FALSE(ParseDecimalText("", &value));
    EXPECT_FALSE(ParseDecimalText("1e", &value));
}
} // namespace
