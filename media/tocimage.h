#pragma once
// A cdrdao TOC file made readable for libcdio. libcdio opens the files a TOC names
// relative to the working folder (Quavoro's is its bundle folder), not to the TOC's, and
// it refuses the LANGUAGE_MAP and SIZE_INFO blocks that come with CD-TEXT. The copy made
// here names every file by its absolute path (a relative name against the TOC's own
// folder, never out of it) and leaves those two blocks out; everything else, the CD-TEXT
// titles included, stays as written. A name is only ever opened as a file.
//
// The TOC is read as libcdio reads one: line by line, a keyword first on its line, "//"
// starting a comment anywhere (inside quotes too), a quoted text ending at the next
// quote. Pure logic on bytes: no file is touched here. Any thread.

#include <QByteArray>
#include <QList>
#include <QString>

struct TocCopy {
    QByteArray text;         // the TOC to give libcdio
    QList<QByteArray> files; // the files it names, absolute, each once, in order
};

// folder: the TOC's folder, absolute, as the file system names it. False, with *error
// naming the line and what is wrong, for a TOC that cannot be made safe: a NUL byte, a
// file named by nothing or outside the TOC's folder, a left-out block without its braces,
// or a folder whose name a TOC cannot hold (a quote or a line break).
bool MakeTocCopyForLibcdio(const QByteArray& toc, const QByteArray& folder, TocCopy* copy,
                           QString* error);
