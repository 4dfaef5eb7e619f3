#pragma once
// Numbers in stored text, always in the C locale whatever the process locale is
// (Qt sets the process locale from the environment, and a German one would write
// and read "12,500000"). Thread-safe.

#include <QByteArray>

// As atoi in the C locale: leading white space skipped, the longest valid prefix
// taken, 0 without digits; values beyond the int range saturate.
int CLocaleToInt(const char* text);
// As atof in the C locale: leading white space skipped, the longest valid prefix
// taken, 0.0 without digits; "inf", "nan" and overflow give non-finite values.
double CLocaleToDouble(const char* text);
// printf's "%f" in the C locale: six decimals, '.' as the point.
QByteArray CLocaleFixed6(double value);
