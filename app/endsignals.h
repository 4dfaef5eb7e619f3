#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, `kill`, Ctrl+C, a closed terminal)
// as requests to end the program by its own closing path. The handler only writes the
// signal's number into a pipe, which is async-signal-safe; the pipe's reading end is
// watched by the event loop of the thread that made the object, which emits
// endRequested there. A signal that was ignored when the program started (nohup) stays
// ignored. Once one has been taken, another of them ends the process at once with the
// signal's default action: the user insists.
//
// One object per process at a time; made and destroyed on the GUI thread.

#include <QObject>

class QSocketNotifier;

class CEndSignals : public QObject {
    Q_OBJECT

public:
    explicit CEndSignals(QObject* parent = nullptr);
    // Gives the signals their default actions back, then closes the pipe.
    ~CEndSignals() override;

    // False when the pipe could not be made (the signals then keep their default
    // actions).
    bool isInstalled() const { return m_pNotifier != nullptr; }

signals:
    void endRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_pNotifier = nullptr;
};
