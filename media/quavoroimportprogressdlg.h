#pragma once
// The modal dialog that runs one converter command and shows its progress. GUI thread.
//
// Order of use: construct, init, exec, read m_bSucceeded, destroy. exec returns Accepted
// when the converter ended by itself or could not be started, Rejected when the user
// cancelled (Cancel, Escape or the close control). A run succeeded (m_bSucceeded) when the
// converter exited with code 0, reported no failed write (ConverterRunSucceeded), left a
// file of at least one byte and that file passed the output check (setOutputCheck); after
// any other end the destination is as it was before the run, an old file there included.
// The destination is never the source: such a run is refused before anything is written.
//
// The converter writes a temporary file beside the destination (CreateConverterOutputFile)
// that replaces the destination, in one rename, only when the run succeeded; a run that
// fails or is cancelled removes it. The converter ends with the program
// (EndWithThisProgram), so whatever ends the program, no half-written file is ever under
// the destination's name, and a file that was there stays.
//
// The converter is started directly with its argument list, never through a shell; the
// script file only records the command line. The dialog owns its form and its process.

#include "media/converter.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class PendingSource;
class QProcess;
class QTimer;
class Ui_QuavoroImportProgressDlg;

class QuavoroImportProgressDlg : public QDialog {
    Q_OBJECT

public:
    QuavoroImportProgressDlg(const QString& csTitle, const QString& csTypeLabel,
                             const QString& csFileLabel, const QString& csScriptPath,
                             const QString& csSourcePath, const QString& csDestPath,
                             const QString& csAudioOptions, QWidget* parent = nullptr);
    ~QuavoroImportProgressDlg() override;

    // Probes the source's duration, makes the temporary file (a file at the destination
    // stays), records the command line and starts the converter. command is the program
    // followed by its arguments, the destination among them (the run gives the converter
    // the temporary file in its place); empty means the default import command (-y -i
    // source, audio options, -ac 2, destination). Returns false when nothing was started (the
    // destination is the source, no file can be made beside it, or the program cannot be
    // started); exec then ends at once as Accepted. Call once.
    bool init(const QStringList& command = QStringList());
    // As init, once source (the converter's source still being made) has finished: until
    // then the bar shows how far it is, and Cancel cancels it. A source that fails ends the
    // run as one that could not start, with m_csFailure saying why. Call once, instead of
    // init.
    void initAfter(std::shared_ptr<PendingSource> source,
                   const QStringList& command = QStringList());

    // Cancel: kills the converter, waits for it (at most 30 s), removes the temporary file.
    void reject() override;

    // Why the file a converter run wrote (its path given) is not whole, or empty when it
    // is; asked after a run that succeeded otherwise, before the file replaces the
    // destination. A reason fails the run with it as m_csFailure. Call before init.
    using OutputCheck = std::function<QString(const QString& writtenPath)>;
    void setOutputCheck(OutputCheck check) { m_outputCheck = std::move(check); }

    // Outcome, valid after exec.
    bool m_bSucceeded = false;
    int m_nExitCode = -1; // the converter's exit code; -1 when it did not exit normally
    // Why the run failed where the converter's exit code cannot say: the source could not
    // be made (initAfter), no file could be made beside the destination, the converter
    // reported a failed write without the system's reason, the output check found the
    // file not whole, or it could not be renamed into place. Else empty.
    QString m_csFailure;
    // The system's error the failed converter named last (such as "No space left on
    // device"); empty when it named none.
    QString m_csSystemError;

signals:
    // The file the converter is about to write (the destination's content until the run
    // succeeds, when it is renamed to the destination). Sent from init, before the start.
    void writingTo(const QString& path);

private slots:
    void onReadyReadStandardError();
    void onImportFinished(int exitCode);
    void onCancelClicked();

private:
    void endWithoutRun();
    void removeWrittenFile();
    void showLabels();
    void onPendingTick();

    Ui_QuavoroImportProgressDlg* ui = nullptr;
    QString m_csTitle;
    QString m_csTypeLabel;
    QString m_csFileLabel;
    QString m_csScriptPath;
    QString m_csSourcePath;
    QString m_csDestPath;
    QString m_csAudioOptions;
    QProcess* m_pProcess = nullptr;
    std::shared_ptr<PendingSource> m_pending;
    QStringList m_pendingCommand;
    QTimer* m_pPendingTimer = nullptr;
    double m_dCurrentTime = 0.0; // seconds, as last read from the converter
    double m_dDuration = 1.0;    // seconds; 1.0 until the duration probe succeeds

    ConverterProgressReader m_progress;
    QByteArray m_errorTail; // the end of the converter's error output
    OutputCheck m_outputCheck;
    QString m_csWritingPath;   // the temporary file until it is renamed or removed
    bool m_bEnded = false;     // the converter ended by itself (or never started)
    bool m_bCancelled = false; // reject() has begun
};
