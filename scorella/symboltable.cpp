/*
 * A fixed table of the bitmap symbols, each row giving its resource path and the two sizes from
 * ScorellaSymbolInfo, with the row position equal to the id. Lookups reject ids outside the table.
 * The eight duration notes also map the duration buttons to symbols, with each note's rest two ids
 * further on.
 */
#include "scorella/symboltable.h"

namespace {
// The row position must equal nId, because ScorellaSymbolById indexes the array by id and does not
// read nId.
const ScorellaSymbolInfo kSymbols[kScorellaSymbolCount] = {
    {0, ":images/CommonTimeWhole.bmp", 21, 24},
    {1, ":images/CommonTimeHalf.bmp", 21, 36},
    {2, ":images/GClef.bmp", 27, 67},
    {3, ":images/FClef.bmp", 30, 34},
    {4, ":images/Sharp.bmp", 14, 34},
    {5, ":images/Flat.bmp", 12, 30},
    {6, ":images/Natural.bmp", 11, 32},
    {7, ":images/RepeatBegin.bmp", 22, 39},
    {8, ":images/RepeatEnd.bmp", 22, 39},
    {9, ":images/StaffLine.bmp", 7, 39},
    {10, ":images/NoteDot.bmp", 10, 10},
    {11, ":images/PedalB.bmp", 35, 22},
    {12, ":images/PedalE.bmp", 19, 19},
    {13, ":images/WholeNote1.bmp", 20, 16},
    {14, ":images/WholeNote2.bmp", 20, 16},
    {15, ":images/WholeRest1.bmp", 22, 11},
    {16, ":images/HalfNote1.bmp", 17, 42},
    {17, ":images/HalfNote2.bmp", 16, 41},
    {18, ":images/HalfRest1.bmp", 24, 11},
    {19, ":images/QuarterNote1.bmp", 17, 41},
    {20, ":images/QuarterNote2.bmp", 17, 41},
    {21, ":images/QuarterRest1.bmp", 16, 33},
    {22, ":images/EighthNote1.bmp", 25, 42},
    {23, ":images/EighthNote2.bmp", 16, 42},
    {24, ":images/EighthRest1.bmp", 17, 22},
    {25, ":images/SixteenthNote1.bmp", 26, 41},
    {26, ":images/SixteenthNote2.bmp", 17, 41},
    {27, ":images/SixteenthRest1.bmp", 19, 31},
    {28, ":images/ThirtySecondNote1.bmp", 26, 46},
    {29, ":images/ThirtySecondNote2.bmp", 17, 47},
    {30, ":images/ThirtySecondRest1.bmp", 21, 40},
    {31, ":images/SixtyFourthNote1.bmp", 26, 52},
    {32, ":images/SixtyFourthNote2.bmp", 17, 53},
    {33, ":images/SixtyFourthRest1.bmp", 23, 49},
    {34, ":images/OneTwentyEighthNote1.bmp", 26, 59},
    {35, ":images/OneTwentyEighthNote2.bmp", 17, 60},
    {36, ":images/OneTwentyEighthRest1.bmp", 26, 57},
};

// Whole .. 128th: the note id; its rest is note + 2, its stem-down form note + 1.
const int kDurationNotes[8] = {13, 16, 19, 22, 25, 28, 31, 34};
} // namespace

const ScorellaSymbolInfo* ScorellaSymbolById(int nId) {
    // Rejecting out-of-range ids keeps the pointer inside the 37 rows.
    if (nId < 0 || nId >= kScorellaSymbolCount)
        return nullptr;
    return &kSymbols[nId];
}

bool ScorellaSymbolHasAlternate(int nId) {
    // A linear scan of the eight note ids; every other id, including a rest or a stem-down form,
    // gives false.
    for (int n : kDurationNotes)
        if (n == nId)
            return true;
    return false;
}

int ScorellaDurationSymbol(int nDuration, bool bRest) {
    if (nDuration < 0 || nDuration >= 8)
        return -1;
    // Duration 2 gives the quarter note 19, or the quarter rest 21 when bRest is true.
    return kDurationNotes[nDuration] + (bRest ? 2 : 0);
}
