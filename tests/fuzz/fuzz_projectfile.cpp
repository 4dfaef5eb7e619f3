// The project file reader on any bytes: parse, build the state, write it again, and
// writing what was read must read back to the same bytes.
#include "fuzzutil.h"
#include "project/projectfile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzutil::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    int firstUnread = 0;
    const QVector<CProjectRecord> records = CProjectFile::Parse(bytes, &firstUnread);
    if (!CProjectFile::HasAudioFilePath(records)) {
        // The reason shown for a file that is no project never breaks a line or runs on.
        const QString why = CProjectFile::NotAProjectText(bytes, firstUnread);
        const int shown = why.lastIndexOf(QLatin1Char('\t'));
        if ((firstUnread > 0 && !bytes.trimmed().isEmpty()) != (shown >= 0))
            std::abort();
        if (shown >= 0 && (why.size() - shown - 1 > CProjectFile::kShownLineBytes + 3 ||
                           why.mid(shown + 1).contains(QLatin1Char('\n'))))
            std::abort();
    }
    const CProjectState state = CProjectFile::StateFromRecords(records);
    for (const CProjectLoop& loop : state.m_vLoops)
        CProjectFile::SnapLoopEnd(loop.m_dEnd, 10.0);
    const QByteArray composed = CProjectFile::Compose(state);
    const QByteArray again =
        CProjectFile::Compose(CProjectFile::StateFromRecords(CProjectFile::Parse(composed)));
    if (again != composed)
        std::abort();
    CProjectFile::ReplaceAudioFilePath(bytes, QStringLiteral("/tmp/song \"x\".wav"));
    return 0;
}
