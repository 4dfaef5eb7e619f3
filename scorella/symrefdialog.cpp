#include "scorella/symrefdialog.h"

#include "scorella/globals.h"
#include "scorella/symreffile.h"
#include "ui_SymRefDialog.h"

#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>

SymRefDialog::SymRefDialog(QWidget* parent) : QDialog(parent), ui(new Ui_SymRefDialog) {
    ui->setupUi(this);
}

SymRefDialog::~SymRefDialog() {
    delete ui;
}

void SymRefDialog::warn(const QString& text) {
    QMessageBox::warning(this, QStringLiteral("Scorella"), text, QMessageBox::Ok);
}

void SymRefDialog::on_pb_cancel_clicked() {
    reject();
}

void SymRefDialog::on_pb_ok_clicked() {
    const QString csName = ui->lineEdit->text();
    if (csName.isEmpty()) {
        warn(QStringLiteral("Please supply an Instrument Name, thanks."));
        return;
    }
    // The name becomes part of a path: it must not lead out of the program folder.
    if (!ScorellaSymRefNameAllowed(csName)) {
        warn(QStringLiteral("Please supply an Instrument Name without \"/\", \"\\\", control "
                            "characters or a leading \".\", thanks."));
        return;
    }
    m_csInstrumentName = csName;

    const QString csText = ui->textEdit->toPlainText();
    if (csText.isEmpty()) {
        warn(QStringLiteral("Please supply some Symbols Key Text, thanks."));
        return;
    }
    m_csKeyText = csText;

    // One byte per character: a character that does not fit would be lost silently.
    const QString csBad = ScorellaFirstNonLatin1(m_csKeyText);
    if (!csBad.isEmpty()) {
        warn(QStringLiteral("The Symbols Key Text holds the character \"") + csBad +
             QStringLiteral(
                 "\", which cannot be written to the file; please leave it out, thanks."));
        return;
    }

    const QString csPath = ScorellaSymRefPath(scorella::g_csINIPath, m_csInstrumentName);
    qDebug() << csPath;

    if (QFileInfo::exists(csPath)) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Overwrite?"),
                        QStringLiteral("The destination file already exists:\n\n\t") + csPath +
                            QStringLiteral("\n\nDo you want to overwrite it?"),
                        QMessageBox::Yes | QMessageBox::No, this);
        // No on Return as well as on Escape and on closing the box.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return;
    }

    // Written aside and renamed into place: the old file stays whole until the new
    // one is complete.
    QSaveFile file(csPath);
    const QByteArray bytes = m_csKeyText.toLatin1();
    const bool bWritten =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!bWritten) {
        warn(QStringLiteral("The Symbols Key Text could not be written to:\n\n\t") + csPath +
             QStringLiteral("\n\n") + file.errorString());
        return;
    }
    accept();
}
