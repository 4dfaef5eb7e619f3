#pragma once
// The pad's two globals, in a namespace of the pad's own so that one binary can
// link Quavoro's window (which has a g_csINIPath of its own) and the pad.

#include <QString>

class ScorellaMainWin;

namespace scorella {
extern ScorellaMainWin* g_pMainWin; // the window; null before its construction
extern QString g_csINIPath;         // the pad's program folder (font, symbol references)
} // namespace scorella
