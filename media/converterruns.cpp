#include "media/converterruns.h"

#include "base/datafolders.h"
#include "base/globals.h"
#include "base/msgbox.h"
#include "media/converter.h"
#include "media/exportformats.h"
#include "media/quavorobitratedlg.h"
#include "media/quavoroimportprogressdlg.h"

#include <QDebug>
#include <QFile>
#include <QMessageBox>

#include <cstdio>

namespace media {
namespace {

QString commandFilePath() {
    return QStringLiteral("%1/ExtractAudioFromVideo.bat")
        .arg(GetDefaultFilePath(QStringLiteral("Temp")));
}

void printConverterOutput() {
    std::printf("Output:\n\n---\n%s\n---\n", g_csCommandOutput.toUtf8().constData());
    std::fflush(stdout);
}

void showCanceled(QWidget* parent) {
    QMessageBox::information(parent, g_csQVProductName, QStringLiteral("Import canceled."),
                             QMessageBox::Ok);
}

// Runs one job under the progress dialog; 1 success, 0 failure, -1 cancelled.
int runUnderDialog(QWidget* parent, const QString& title, const QString& typeLabel,
                   const QString& source, const QString& dest, const QStringList& command,
                   const WritingObserver& writing = {}) {
    auto* dlg =
        new QuavoroImportProgressDlg(title, typeLabel, QStringLiteral("Saving to \"%1\"").arg(dest),
                                     commandFilePath(), source, dest, g_csFFMpegAud, parent);
    if (writing)
        QObject::connect(dlg, &QuavoroImportProgressDlg::writingTo, dlg, writing);
    dlg->init(command);
    const int result = dlg->exec();
    const bool succeeded = dlg->m_bSucceeded;
    delete dlg;
    if (result != QDialog::Accepted)
        return -1;
    return succeeded ? 1 : 0;
}

} // namespace

bool ImportVideoFileToWAV(QWidget* parent, const QString& source, const QString& dest,
                          const WritingObserver& writing) {
    qDebug() << "ImportVideoFileToWAV " << source << dest;
    switch (runUnderDialog(parent, QStringLiteral("Extracting Audio"), QStringLiteral("Importing:"),
                           source, dest, QStringList(), writing)) {
    case 1:
        return true;
    case -1:
        showCanceled(parent);
        return false;
    default:
        printConverterOutput();
        return false;
    }
}

bool ExportWavFileToAny(QWidget* parent, const QString& source, const QString& dest,
                        const QString& options) {
    qDebug() << "ExportWavFileToAny" << source << dest << options;
    const QStringList command = ExportConversionCommand(ConverterProgram(), source, options, dest);
    switch (runUnderDialog(parent, QStringLiteral("Export"), QStringLiteral("Exporting:"), source,
                           dest, command)) {
    case 1:
        return true;
    case -1:
        showCanceled(parent);
        return false;
    default:
        printConverterOutput();
        MsgBoxF(g_csQVProductName,
                QStringLiteral("The export could not be converted into:\n\n\t%1").arg(dest),
                QMessageBox::Ok);
        return false;
    }
}

bool ExportRenderedAudio(QWidget* parent, const QString& dest, const ExportRenderer& render) {
    const ExportFormatRule rule = ExportRuleForDestination(dest);
    if (rule.bDirectWav)
        return render(dest);

    int kbps = rule.nFixedKbps;
    if (rule.nListType != 0) {
        QuavoroBitrateDlg dlg(rule.nListType, parent);
        if (dlg.exec() != QDialog::Accepted || dlg.m_nSelectedBitrate <= 0)
            return false;
        kbps = dlg.m_nSelectedBitrate;
    }

    const QString temporary = CreateExportTemporaryWav(dest);
    if (temporary.isEmpty()) {
        MsgBoxF(g_csQVProductName,
                QStringLiteral("Could not create a temporary file beside:\n\n\t%1").arg(dest),
                QMessageBox::Ok);
        return false;
    }
    bool ok = false;
    if (render(temporary))
        ok = ExportWavFileToAny(parent, temporary, dest, ExportConverterOptions(kbps));
    QFile::remove(temporary);
    return ok;
}

} // namespace media
