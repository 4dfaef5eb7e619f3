#include "base/msgbox.h"

#include "base/fileutil.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>

int MsgBoxF(const QString& title, const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box;
    box.setText(text);
    box.setStandardButtons(buttons);
    box.setWindowTitle(title);
    return box.exec();
}

QString BrowserForUserDirectory(const QString& startFolder) {
    return QFileDialog::getExistingDirectory(
        nullptr, QStringLiteral("Please select the location for the new files:"), startFolder,
        QFileDialog::ShowDirsOnly);
}

QString GetWAVPathFilenameExtensionFromClipboard(unsigned int) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return QString();
    QString text = clipboard->text(QClipboard::Clipboard);
    static const QString prefix = QStringLiteral("QV3Copy: ");
    if (text.startsWith(prefix))
        text = text.mid(prefix.size());
    return FileExists(text) ? text : QString();
}
