// The configuration file read at start-up: tool paths and the proxy group.
#include "base/configfile.h"
#include "fuzzutil.h"

#include <QSettings>

namespace {
QString s_home;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    s_home = fuzzutil::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = s_home + QStringLiteral("/Quavoro3.ini");
    if (!fuzzutil::writeFile(path, data, size))
        return 0;
    QSettings settings(path, QSettings::IniFormat);
    ReadToolSettings(settings, path, s_home);
    ReadProxySetting(settings);
    return 0;
}
