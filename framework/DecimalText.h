#pragma once
// A strict reader of decimal numbers typed by a person or sent by a host as text: optional white
// space, an optional sign, digits with an optional decimal point, an optional exponent. No
// "inf", "nan" or hexadecimal forms, no locale: the point is always '.'. The result is always
// finite (an overflowing number becomes the largest double of its sign, an underflowing one 0).
// Pure functions; safe on any thread; never allocate.

// Reads the number at the start of text. Returns true with the value when one is there;
// false with the value 0 when there is none (null text included). end, when given, receives
// the first character after the number (text itself when there is none).
bool ReadLeadingDecimal(const char* text, double* value, const char** end = nullptr);

// Like ReadLeadingDecimal, but only white space may follow the number.
bool ParseDecimalText(const char* text, double* value);
