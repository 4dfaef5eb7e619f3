#pragma once
// The 37 bitmap music symbols. The id is stored in item lines and so in project
// files: the numbering is fixed.

#include <QSize>

struct ScorellaSymbolInfo {
    int nId;
    const char* pszResource; // ":images/..." resource path
    int nWidth;
    int nHeight;
};

constexpr int kScorellaSymbolCount = 37;

// The row of a symbol id, or nullptr outside 0..36.
const ScorellaSymbolInfo* ScorellaSymbolById(int nId);
// The eight notes (whole to 128th) have an alternate, stem-down picture under id + 1.
bool ScorellaSymbolHasAlternate(int nId);
// Symbol of tool-bar-2 duration button nDuration (0 whole .. 7 128th), note or rest.
int ScorellaDurationSymbol(int nDuration, bool bRest);
