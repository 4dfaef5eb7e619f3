// The Folder Options dialog and the About box.
#include "app/aboutdlg.h"
#include "app/defaultfilelocationsdlg.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "common/boxcloser.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

// Each test starts from a fresh settings file written in init and drives CDefaultFileLocationsDlg
// through its ui members.
class ShellDialogsTest : public QObject {
    Q_OBJECT
    QString m_ini;

    // Returns the file's raw bytes or a "<missing>" marker, so a before-and-after comparison also
    // catches a removed file.
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The order is the row index used in okValidates_data: 0 project, 1 audio, 2 export, 3
    // sniffer, 4 temp.
    QList<QLineEdit*> edits(CDefaultFileLocationsDlg& d) {
        return {d.ui->leProjectFiles, d.ui->leAudioFiles, d.ui->leExportFiles, d.ui->leSnifferFiles,
                d.ui->leTempFiles};
    }

private slots:
    // Runs before every test. The ini holds only a project path with a trailing slash and an
    // export path without one, g_settings is replaced to read it, and all five subfolders are made
    // so that rows left unchanged point at folders that exist.
    void init() {
        const QString data = GetAppDataDirectory(QStringLiteral("Quavoro 3"));
        m_ini = data + QStringLiteral("/Quavoro3.ini");
        QFile f(m_ini);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // "%20" in the section name is QSettings' ini encoding of a space, so the keys read back
        // as "Quavoro 3/...".
        f.write("[Quavoro%203]\nProjectFilePath=" + QFile::encodeName(data) +
                "/project/\nExportFilePath=" + QFile::encodeName(data) + "/export\n");
        f.close();
        delete g_settings;
        g_settings = new QSettings(m_ini, QSettings::IniFormat);
        for (const char* sub : {"audio", "project", "export", "sniffer", "temp"})
            QDir(data).mkpath(QLatin1String(sub));
    }
    void cleanupTestCase() {
        delete g_settings;
        g_settings = nullptr;
    }

    void opensWithTheFolders() {
        CDefaultFileLocationsDlg d;
        // The dialog is expected to show the project path without the stored trailing slash, and
        // the audio, sniffer and temp rows, absent from the ini, under the same folder. The check
        // holds only when GetAppDataDirectory returns this home-based folder.
        const QString data = QDir::homePath() + QStringLiteral("/Quavoro 3");
        QCOMPARE(d.windowTitle(), QStringLiteral("Default File Locations"));
        QStringList texts;
        for (QLineEdit* e : edits(d))
            texts << e->text();
        QCOMPARE(texts, (QStringList{data + "/project", data + "/audio", data + "/export",
                                     data + "/sniffer", data + "/temp"}));
    }

    // Rows with an empty refusal must be accepted. The refusals cover an empty path, a missing
    // folder and a path naming a file.
    void okValidates_data() {
        QTest::addColumn<int>("row");       // the row changed
        QTest::addColumn<QString>("value"); // {home} stands for the home folder
        QTest::addColumn<QString>("refusal");
        const QString msg = QStringLiteral(
            "The chosen %1 path was not found, and can not be used to store computer files.  "
            "Please pick a directory that is on a physical hard drive.");
        QTest::newRow("empty export") << 2 << "" << msg.arg("Export Files");
        QTest::newRow("missing audio") << 1 << "{home}/nowhere" << msg.arg("Audio Files");
        QTest::newRow("a file as project")
            << 0 << "{home}/Quavoro 3/Quavoro3.ini" << msg.arg("Project Files");
        QTest::newRow("missing temp") << 4 << "{home}/gone/" << msg.arg("Temp Files");
        QTest::newRow("missing sniffer") << 3 << "/no/such" << msg.arg("Sniffer Files");
        QTest::newRow("backslashes accepted") << 1 << "{home}\\Quavoro 3\\audio"
                                              << "";
        QTest::newRow("trailing slash kept") << 2 << "{home}/Quavoro 3/export/"
                                             << "";
    }
    void okValidates() {
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        value.replace(QStringLiteral("{home}"), QDir::homePath());
        // A snapshot of the ini, to show that a refused OK writes nothing.
        const QByteArray before = bytes(m_ini);
        BoxCloser boxes;
        CDefaultFileLocationsDlg d;
        d.show();
        // The dialog must be active for the focus check below to mean anything.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        edits(d).at(row)->setText(value);
        d.ui->pbOk->click();
        if (refusal.isEmpty()) {
            QVERIFY(boxes.texts.isEmpty());
            QCOMPARE(d.result(), int(QDialog::Accepted));
            g_settings->sync();
            const char* keys[] = {"Quavoro 3/ProjectFilePath", "Quavoro 3/AudioFilePath",
                                  "Quavoro 3/ExportFilePath", "Quavoro 3/SnifferFilePath",
                                  "Quavoro 3/TempFilePath"};
            QString stored = value;
            // Backslashes are expected to be stored as forward slashes, while a trailing slash is
            // kept, as in "{home}/Quavoro 3/export/".
            stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
            QCOMPARE(g_settings->value(QLatin1String(keys[row])).toString(), stored);
            // All five are written together.
            for (const char* k : keys)
                QVERIFY2(g_settings->contains(QLatin1String(k)), k);
        } else {
            QCOMPARE(boxes.texts, QStringList{refusal});
            QCOMPARE(boxes.titles, QStringList{QStringLiteral("Quavoro")});
            QVERIFY(d.isVisible());
            // Focus returns to the refused row so it can be corrected.
            QCOMPARE(d.focusWidget(), edits(d).at(row));
            g_settings->sync();
            QCOMPARE(bytes(m_ini), before);
        }
    }

    // Audio is row 1 and sniffer row 3. Only one box is expected, and it names Audio Files, the
    // earlier row.
    void onlyTheFirstRefusalIsShown() {
        BoxCloser boxes;
        CDefaultFileLocationsDlg d;
        d.ui->leAudioFiles->setText(QStringLiteral("/no/audio"));
        d.ui->leSnifferFiles->setText(QStringLiteral("/no/sniffer"));
        d.ui->pbOk->click();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY(boxes.texts.first().contains(QLatin1String("Audio Files")));
    }

    void cancelLeavesTheFileAsItWas() {
        const QByteArray before = bytes(m_ini);
        BoxCloser boxes;
        {
            CDefaultFileLocationsDlg d;
            // Every row is set to the home folder, a path that exists, so only Cancel keeps it out
            // of the ini.
            for (QLineEdit* e : edits(d))
                e->setText(QDir::homePath());
            d.ui->pbCancel->click();
            QCOMPARE(d.result(), int(QDialog::Rejected));
        }
        g_settings->sync();
        QCOMPARE(bytes(m_ini), before);
        // A new dialog reads the ini again and still shows the export path written in init.
        CDefaultFileLocationsDlg again;
        QCOMPARE(again.ui->leExportFiles->text(),
                 QDir::homePath() + QStringLiteral("/Quavoro 3/export"));
        QVERIFY(boxes.texts.isEmpty());
    }

    void aboutBox() {
        // Built twice, so a second construction must give the same texts and size.
        for (int i = 0; i < 2; ++i) {
            CQuavoroAboutDlg about(nullptr);
            QCOMPARE(about.windowTitle(), QStringLiteral("About Quavoro..."));
            QCOMPARE(about.ui->lbVersion->text(), QStringLiteral("Quavoro - Version 3.0 build 17"));
            QCOMPARE(about.size(), QSize(500, 282));
            QVERIFY(about.ui->label_3->text().contains(QLatin1String("href=")));
            QVERIFY(about.ui->label_5->text().contains(QLatin1String("href=")));
            QVERIFY(about.ui->label_3->openExternalLinks());
            QVERIFY(about.ui->lbNotice->text().contains(QLatin1String("<br>")));
            QVERIFY(about.ui->lbNotice->wordWrap());
            // exec() blocks until the dialog closes, so the click is queued to run inside its
            // loop; the button is expected to reject.
            QTimer::singleShot(0, about.ui->pushButton, &QPushButton::click);
            QCOMPARE(about.exec(), int(QDialog::Rejected));
        }
    }
};

QTEST_MAIN(ShellDialogsTest)
#include "tst_shelldialogs.moc"
