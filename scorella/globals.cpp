/*
 * Storage for the pad's two globals; ScorellaMainWin's constructor sets both.
 */
#include "scorella/globals.h"

namespace scorella {
ScorellaMainWin* g_pMainWin = nullptr;
QString g_csINIPath;
} // namespace scorella
