#pragma once
// Names, paths and contents of the symbol-reference files ("SymRef_<instrument>.txt"
// in the pad's program folder). Pure: no widgets, no file access.

#include <QString>

// "SymRef_*.txt": the listing pattern (case is ignored when listing).
inline constexpr char kScorellaSymRefPattern[] = "SymRef_*.txt";

// dir + "/SymRef_" + name + ".txt", concatenated so that a "%" in either stays as it is.
QString ScorellaSymRefPath(const QString& dir, const QString& name);

// The instrument name shown for a file name: the name up to its first ".", less its
// first 7 characters (the prefix). "SymRef_Bass.old.txt" gives "Bass".
QString ScorellaSymRefInstrument(const QString& fileName);

// Whether a typed instrument name stays inside the folder as one file name: no "/",
// "\" or control character, and no leading ".". Blanks and inner dots are fine.
bool ScorellaSymRefNameAllowed(const QString& name);

// The first character of text that ISO 8859-1 cannot hold (a whole code point, so a
// character beyond the basic plane comes back as its pair), or an empty string when
// every character fits.
QString ScorellaFirstNonLatin1(const QString& text);
