#pragma once
// The position text of the main window: "m:ss.hh * m:ss.hh" for a play position and
// a song length in seconds (hundredths truncated; negative or non-numeric values read
// as 0). Pure logic.

#include <QString>

QString FormatPositionText(double dPositionSeconds, double dLengthSeconds);
