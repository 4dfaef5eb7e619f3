#pragma once
// The foot pedal: runs the reader program and turns its output lines into button
// numbers. The reader writes one line per pedal change whose first character is a
// digit n (a bit mask of the pressed pedals): 0 is no press, 1..9 report button n / 2.
// GUI thread only.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QProcess;

class HidMonitor : public QObject {
    Q_OBJECT
public:
    // Starts `program` (default: "pedalprobe" in the program's own folder) without
    // arguments. A non-empty `device` reaches the reader as QUAVORO_PEDAL_DEVICE.
    explicit HidMonitor(QObject* parent = nullptr, const QString& program = QString(),
                        const QString& device = QString());
    // Ends the reader: it never outlives the program.
    ~HidMonitor() override;

    // The button a reader line reports, or -1 when the line reports none.
    static int buttonForLine(const QByteArray& line);
    // The buttons of every complete line at the start of pending, in order; those
    // lines are removed and a partial last line is left for the rest to come.
    static QList<int> takeButtons(QByteArray& pending);
    // Why the reader stopped (its last error line), empty while it runs or before.
    QString stopReason() const { return m_csStopReason; }
    QProcess* process() const { return m_pProcess; }

signals:
    void buttonPressed(int button);
    // The reader ended; the program goes on without pedal input.
    void readerStopped(const QString& reason);

private slots:
    void handleHidRead();

private:
    void readerEnded();

    QProcess* m_pProcess = nullptr;
    QByteArray m_baPending; // a line still waiting for its end
    QString m_csStopReason;
    bool m_bEndReported = false;
};
