#include "media/quavoroimportprogressdlg.h"

#include "base/fileutil.h"
#include "base/globals.h"
#include "media/converterprobe.h"
#include "media/converterprocess.h"
#include "media/pendingsource.h"
#include "ui_quavoroimportprogressdlg.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {
constexpr int kKillWaitMs = 30000;
constexpr int kPendingPollMs = 50;
// Enough of the converter's last words to hold the lines that say why it failed.
constexpr qsizetype kErrorTailBytes = 16384;
} // namespace

QuavoroImportProgressDlg::QuavoroImportProgressDlg(
    const QString& csTitle, const QString& csTypeLabel, const QString& csFileLabel,
    const QString& csScriptPath, const QString& csSourcePath, const QString& csDestPath,
    const QString& csAudioOptions, QWidget* parent)
    : QDialog(parent), ui(new Ui_QuavoroImportProgressDlg), m_csTitle(csTitle),
      m_csTypeLabel(csTypeLabel), m_csFileLabel(csFileLabel), m_csScriptPath(csScriptPath),
      m_csSourcePath(csSourcePath), m_csDestPath(csDestPath), m_csAudioOptions(csAudioOptions) {
    ui->setupUi(this);
    connect(ui->pbCancel, &QPushButton::clicked, this, &QuavoroImportProgressDlg::onCancelClicked);
}

QuavoroImportProgressDlg::~QuavoroImportProgressDlg() {
    if (m_pending)
        m_pending->Cancel();
    if (m_pProcess) {
        disconnect(m_pProcess, nullptr, this, nullptr);
        if (m_pProcess->state() != QProcess::NotRunning) {
            m_pProcess->kill();
            m_pProcess->waitForFinished(kKillWaitMs);
        }
    }
    // A run that never finished leaves nothing behind.
    removeWrittenFile();
    delete ui;
}

bool QuavoroImportProgressDlg::init(const QStringList& command) {
    GetVideoDuration(m_csSourcePath, &m_dDuration);
    qDebug() << "Diration:" << m_dDuration;

    showLabels();

    if (m_csDestPath.isEmpty() || IsSameFile(m_csSourcePath, m_csDestPath)) {
        qWarning() << "QuavoroImportProgressDlg: refused, destination is the source:"
                   << m_csDestPath;
        endWithoutRun();
        return false;
    }
    // A file already there stays until the run's own file replaces it.
    QString why;
    m_csWritingPath = CreateConverterOutputFile(m_csDestPath, &why);
    if (m_csWritingPath.isEmpty()) {
        m_csFailure = QStringLiteral("no file can be made beside the destination: %1").arg(why);
        qWarning().noquote() << "QuavoroImportProgressDlg:" << m_csDestPath << "-" << m_csFailure;
        endWithoutRun();
        return false;
    }

    QStringList run = command;
    if (run.isEmpty()) {
        run = DefaultImportCommand(ConverterProgram(), m_csSourcePath, m_csAudioOptions,
                                   m_csWritingPath);
    } else {
        run[0] = ResolveToolPath(run.at(0));
        const QString absoluteDest = AbsoluteMediaPath(m_csDestPath);
        for (int i = 1; i < run.size(); ++i) {
            if (run.at(i) == m_csDestPath || run.at(i) == absoluteDest)
                run[i] = m_csWritingPath;
        }
    }

    if (!m_csScriptPath.isEmpty())
        WriteStringToFile(m_csScriptPath, CommandRecordLine(run, m_csSourcePath, m_csWritingPath));

    emit writingTo(m_csWritingPath);

    m_pProcess = new QProcess(this);
    EndWithThisProgram(*m_pProcess);
    connect(m_pProcess, &QProcess::finished, this, &QuavoroImportProgressDlg::onImportFinished);
    connect(m_pProcess, &QProcess::readyReadStandardError, this,
            &QuavoroImportProgressDlg::onReadyReadStandardError);
    connect(m_pProcess, &QProcess::readyReadStandardOutput, this,
            &QuavoroImportProgressDlg::onReadyReadStandardError);
    connect(m_pProcess, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && !m_bCancelled)
            endWithoutRun();
    });
    const QString program = run.takeFirst();
    // Binary mode: text mode would drop the "\r" that ends each progress report.
    m_pProcess->start(program, run, QIODevice::ReadWrite);
    // Settles at once whether the program could be started at all.
    m_pProcess->waitForStarted(kKillWaitMs);
    return !m_bEnded;
}

void QuavoroImportProgressDlg::showLabels() {
    setWindowTitle(m_csTitle);
    ui->lbType->setText(m_csTypeLabel);
    QString shown = m_csFileLabel;
    ui->lbFileInfo->setText(shown.replace(QStringLiteral("//"), QStringLiteral("/")));
    ui->progressBar->setRange(0, 10000);
    ui->progressBar->setValue(0);
}

void QuavoroImportProgressDlg::initAfter(std::shared_ptr<PendingSource> source,
                                         const QStringList& command) {
    m_pending = std::move(source);
    m_pendingCommand = command;
    showLabels();
    m_pPendingTimer = new QTimer(this);
    m_pPendingTimer->setInterval(kPendingPollMs);
    connect(m_pPendingTimer, &QTimer::timeout, this, &QuavoroImportProgressDlg::onPendingTick);
    m_pPendingTimer->start();
    // A source that is there already starts the converter as soon as the dialog runs.
    QMetaObject::invokeMethod(this, &QuavoroImportProgressDlg::onPendingTick, Qt::QueuedConnection);
}

void QuavoroImportProgressDlg::onPendingTick() {
    if (!m_pending || m_bCancelled)
        return;
    if (!m_pending->IsFinished()) {
        ui->progressBar->setValue(int(m_pending->Progress() * 10000.0));
        return;
    }
    m_pPendingTimer->stop();
    const std::shared_ptr<PendingSource> source = std::move(m_pending);
    if (!source->Succeeded()) {
        m_csFailure = source->ErrorText();
        qWarning().noquote() << "QuavoroImportProgressDlg: the source could not be made:"
                             << m_csSourcePath << "-" << m_csFailure;
        endWithoutRun();
        return;
    }
    init(m_pendingCommand);
}

void QuavoroImportProgressDlg::endWithoutRun() {
    if (m_bEnded)
        return;
    m_bEnded = true;
    m_bSucceeded = false;
    // Handled once the modal run has begun, so exec ends at once as Accepted.
    QMetaObject::invokeMethod(
        this, [this] { QDialog::accept(); }, Qt::QueuedConnection);
}

void QuavoroImportProgressDlg::removeWrittenFile() {
    if (m_csWritingPath.isEmpty())
        return;
    QFile::remove(m_csWritingPath);
    m_csWritingPath.clear();
}

void QuavoroImportProgressDlg::onReadyReadStandardError() {
    if (!m_pProcess)
        return;
    m_pProcess->readAllStandardOutput(); // never used; read so it cannot pile up
    const QByteArray text = m_pProcess->readAllStandardError();
    m_errorTail += text;
    if (m_errorTail.size() > kErrorTailBytes)
        m_errorTail.remove(0, m_errorTail.size() - kErrorTailBytes);
    double seconds = 0.0;
    if (!m_progress.feed(text, &seconds))
        return;
    m_dCurrentTime = seconds;
    std::printf("(%.1f, %.1f)\n", m_dCurrentTime, m_dDuration);
    std::fflush(stdout);
    if (m_dCurrentTime >= 1e10)
        m_dCurrentTime = 0.0;
    ui->progressBar->setValue(
        ConverterProgressValue(m_dCurrentTime, m_dDuration, ui->progressBar->value()));
}

void QuavoroImportProgressDlg::onImportFinished(int exitCode) {
    if (m_bCancelled || m_bEnded)
        return;
    m_bEnded = true;
    onReadyReadStandardError();
    const bool normalExit = m_pProcess->exitStatus() == QProcess::NormalExit;
    m_nExitCode = normalExit ? exitCode : -1;
    m_bSucceeded = ConverterRunSucceeded(normalExit, exitCode, m_csWritingPath, m_errorTail);
    if (m_bSucceeded && m_outputCheck) {
        m_csFailure = m_outputCheck(m_csWritingPath);
        if (!m_csFailure.isEmpty()) {
            m_bSucceeded = false;
            qWarning().noquote() << "QuavoroImportProgressDlg:" << m_csDestPath << "-"
                                 << m_csFailure;
        }
    }
    if (m_bSucceeded) {
        QString why;
        if (PutConverterOutputInPlace(m_csWritingPath, m_csDestPath, &why)) {
            m_csWritingPath.clear();
        } else {
            m_bSucceeded = false;
            m_csFailure =
                QStringLiteral("the converted file could not be renamed into place: %1").arg(why);
            qWarning().noquote() << "QuavoroImportProgressDlg:" << m_csDestPath << "-"
                                 << m_csFailure;
        }
    } else if (m_csFailure.isEmpty()) {
        m_csSystemError = ConverterSystemError(m_errorTail);
        // FFmpeg may exit with 0 after a failed write; without the system's reason the
        // exit code would pass for "no file written".
        if (m_csSystemError.isEmpty() && m_nExitCode == 0 &&
            ConverterReportedWriteError(m_errorTail))
            m_csFailure = QStringLiteral("the converter could not write the file");
    }
    removeWrittenFile();
    accept();
}

void QuavoroImportProgressDlg::onCancelClicked() {
    reject();
}

void QuavoroImportProgressDlg::reject() {
    if (m_bCancelled)
        return;
    if (m_bEnded && m_bSucceeded) {
        // The run is over and its result stands; just close.
        QDialog::reject();
        return;
    }
    m_bCancelled = true;
    m_bSucceeded = false;
    if (m_pending)
        m_pending->Cancel();
    if (m_pProcess && m_pProcess->state() != QProcess::NotRunning) {
        m_pProcess->kill();
        m_pProcess->waitForFinished(kKillWaitMs);
    }
    removeWrittenFile();
    QDialog::reject();
}
