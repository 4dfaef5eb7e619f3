#include "app/programmain.h"

#include "app/endsignals.h"
#include "base/globals.h"
#include "base/logging.h"
#include "app/quavoro3dlg.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstring>

int RunQuavoro(int argc, char** argv, const std::function<void(CQuavoro3Dlg&)>& windowMade) {
    qInstallMessageHandler(myMessageOutput);
    QApplication app(argc, argv);
    // From here on a logout, a shutdown or a kill ends the run as the close command does.
    CEndSignals endSignals;

    // Relative tool paths ("./ffmpeg") are relative to the program's own folder.
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    g_argc = argc;
    g_argv = new char*[argc > 0 ? argc : 1];
    for (int i = 0; i < argc; ++i) {
        const size_t n = std::strlen(argv[i]) + 1;
        g_argv[i] = new char[n];
        std::memcpy(g_argv[i], argv[i], n);
        std::printf("gargv[%d]=%s\n", i, g_argv[i]);
    }
    std::fflush(stdout);

    int result = 0;
    {
        CQuavoro3Dlg window;
        QObject::connect(&endSignals, &CEndSignals::endRequested, &window,
                         &CQuavoro3Dlg::EndOnSignal);
        if (windowMade)
            windowMade(window);
        result = app.exec();
    }
    return result;
}
