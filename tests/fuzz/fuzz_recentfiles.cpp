// The recent-files list as another instance or a damaged disk may leave it.
#include "base/recentfiles.h"
#include "fuzzutil.h"

namespace {
CRecentFiles* s_list = nullptr;
QString s_existing;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString home = fuzzutil::setUp();
    s_existing = home + QStringLiteral("/song.wav");
    fuzzutil::writeFile(s_existing, reinterpret_cast<const uint8_t*>("RIFF"), 4);
    s_list = new CRecentFiles;
    if (!s_list->Create(QStringLiteral(".quavoro-fuzz")))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzutil::writeFile(s_list->listPath(), data, size))
        return 0;
    const int count = s_list->GetCount();
    if (count < 0 || count > CRecentFiles::kMaxEntries)
        std::abort();
    for (int i = -1; i <= CRecentFiles::kMaxEntries; ++i)
        s_list->GetAt(i);
    fuzzutil::writeFile(s_list->listPath(), data, size);
    s_list->Insert(s_existing);
    if (s_list->GetAt(0) != s_existing)
        std::abort();
    fuzzutil::writeFile(s_list->listPath(), data, size);
    s_list->Purge(s_existing);
    return 0;
}
