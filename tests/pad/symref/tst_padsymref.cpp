// The symbol-reference menu: listing the "SymRef_*.txt" files, opening one through
// the desktop's opener (a stub here), and "Create New" with its dialog.

#include "common/boxcloser.h"
#include "common/filetestutil.h"
#include "common/modaldriver.h"

#include "scorella/globals.h"
#include "scorella/scorellamainwin.h"
#include "scorella/symrefdialog.h"
#include "ui_SymRefDialog.h"

#include <QAction>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
// Creates or truncates the file and writes all the bytes. A failed QVERIFY or QCOMPARE here
// returns only from this helper, but QtTest still records the failure, so the calling test is
// reported as failed.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// While alive, the calling thread obeys file permissions even as root: its
// capabilities to override them leave the effective set (they stay permitted).
class FilePermissionsObeyed {
public:
    // Acts only for an effective user id of 0. Any other user already obeys file permissions, so
    // m_bChanged stays false and the destructor restores nothing.
    FilePermissionsObeyed() {
        if (::geteuid() != 0)
            return;
        // Version 3 of the capability interface fills two data structs, the low and the high 32
        // capability bits. m_bChanged first records whether the read worked and is then replaced
        // by whether the write worked, so the destructor restores only after a successful capset.
        m_bChanged = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_bChanged)
            return;
        // Only the effective bits of the low word are cleared; the permitted and inheritable sets
        // stay as read. This is what lets the destructor raise the effective bits again. The three
        // capabilities have numbers below 32, so they all sit in the low word.
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        // The header's pid of 0 makes capset apply to the calling thread only.
        m_bChanged = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    // Puts back the exact sets read by the constructor, so code after the scope regains its
    // overrides.
    ~FilePermissionsObeyed() {
        if (m_bChanged)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

private:
    // Version 3 of the capability interface, pid 0: the calling thread.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Zeroed until capget fills them; also the saved copy that the destructor writes back.
    __user_cap_data_struct m_saved[2]{};
    bool m_bChanged = false;
};

// Separators have empty text, so they show up as "" in the list.
QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    return texts;
}

// Every SymRef file below root, as paths relative to it.
QStringList SymRefFilesBelow(const QString& root) {
    // Hidden files and subfolders are included, so a file the pad writes under another case, with
    // a leading dot or in a subfolder is still seen.
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The match is case-insensitive and anywhere in the name, which is wider than what the
        // menu lists.
        if (QFileInfo(path).fileName().contains("SymRef_", Qt::CaseInsensitive))
            found << QDir(root).relativeFilePath(path);
    }
    // Sorted so comparisons do not depend on the directory's iteration order.
    found.sort();
    return found;
}
} // namespace

// Each test gets a fresh temporary root holding "pad folder". PATH is saved once and restored in
// init and cleanup, so a stub opener never leaks into the next test.
class TestPadSymRef : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_root;
    // Its blank checks that paths with spaces reach the menu data and the opener as one piece.
    QString m_csFolder; // the pad's program folder in these tests: a folder with blanks
    // The PATH from process start, the base for every later PATH value.
    QByteArray m_savedPath;

    // The menu belongs to the symbol-reference tool button; the pad rebuilds its contents in
    // place.
    QMenu* menuOf(ScorellaMainWin& win) { return win.m_pSymRefButton->menu(); }

    // Points the pad at the test folder and rebuilds the menu.
    void usePadFolder(ScorellaMainWin& win) {
        // The global must be set before the rebuild, because constructMenuSymRef reads the folder
        // named by it.
        scorella::g_csINIPath = m_csFolder;
        win.constructMenuSymRef();
    }

    // Returns the first action whose text matches exactly, or null. Callers dereference the result
    // directly, so a missing entry crashes the test rather than failing it.
    QAction* entry(ScorellaMainWin& win, const QString& text) {
        for (QAction* a : menuOf(win)->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    // A stub opener first on PATH: records its argument count and arguments, sleeps
    // 2 s, then marks its end.
    QString installStub() {
        // The stub appends its argument count ($#) and then each argument on its own line to the
        // log. It sleeps 2 s before writing log + ".end", so the ".end" file exists only once the
        // opener has finished.
        const QString bin = m_root->filePath("bin");
        QDir().mkpath(bin);
        const QString log = m_root->filePath("opener.log");
        const QString script = bin + "/xdg-open";
        WriteBytes(script,
                   "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >> '" +
                       log.toUtf8() + "'\nsleep 2\necho end > '" + log.toUtf8() + ".end'\n");
        // Owner-only read, write and execute, enough for the shell to run it.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The stub's folder comes first on PATH, so an "xdg-open" lookup finds the stub before any
        // real opener.
        qputenv("PATH", bin.toUtf8() + ":" + m_savedPath);
        return log;
    }

    // Runs "Create New" from the menu; act drives the dialog.
    void createNew(ScorellaMainWin& win, std::function<void(SymRefDialog*)> act) {
        // The driver is set up before the trigger so it is in place when the modal dialog opens.
        ModalDriver<SymRefDialog> driver(std::move(act));
        // 0x1001 is the "Create New" action, as listing() checks against the menu's second entry.
        win.m_hashMenuActions.value(0x1001)->trigger();
        QVERIFY(driver.done());
    }

private slots:
    // Read once, before any test changes PATH.
    void initTestCase() { m_savedPath = qgetenv("PATH"); }
    void init() {
        // Points the pad's socket variable at a path that does not exist, for every test.
        qputenv("QUAVORO_PAD_SOCKET", QDir::temp().filePath("no-such-pad-server").toUtf8());
        qputenv("PATH", m_savedPath);
        m_root = std::make_unique<QTemporaryDir>();
        QVERIFY(m_root->isValid());
        m_csFolder = m_root->filePath("pad folder");
        QVERIFY(QDir().mkpath(m_csFolder));
    }
    void cleanup() { qputenv("PATH", m_savedPath); }

    // The dialog as built, before anything is typed.
    void form() {
        SymRefDialog d(nullptr);
        QCOMPARE(d.objectName(), QString("SymRefDialog"));
        QCOMPARE(d.size(), QSize(400, 300));
        QCOMPARE(d.windowTitle(), QString("Dialog"));
        QCOMPARE(d.ui->label->text(),
                 QString("Instrument Name (please use letters and numbers only, thanks):"));
        QCOMPARE(d.ui->label_2->text(), QString("Tablature Symbols Key Text:"));
        QCOMPARE(d.ui->pb_ok->text(), QString("OK"));
        QCOMPARE(d.ui->pb_cancel->text(), QString("Cancel"));
        QVERIFY(d.ui->lineEdit->text().isEmpty());
        QVERIFY(d.ui->textEdit->toPlainText().isEmpty());
    }

    // The files set the naming rule the menu must keep. The prefix "SymRef_" matches in any case
    // and the label ends at the first dot ("SymRef_Bass.old.txt" gives "Bass"). Only a ".txt"
    // extension in any case counts, and an empty label is dropped. Labels sort without regard to
    // case: alto, banjo, Bass, Cello, drums.
    void listing() {
        BoxCloser boxes;
        ScorellaMainWin win;
        for (const char* name :
             {"SymRef_banjo.txt", "SymRef_Cello.txt", "SymRef_alto.txt", "symref_drums.TXT",
              "SymRef_Bass.old.txt", "SymRef_.txt", "Other.txt", "SymRef_x.text"})
            WriteBytes(m_csFolder + "/" + name, "k");
        // Taken before the rebuild so that a later comparison can prove the same menu object is
        // reused.
        QMenu* const menu = menuOf(win);
        usePadFolder(win);
        const QStringList expected{
            "Symbols Reference...", "Create New", "", "alto", "banjo", "Bass", "Cello", "drums"};
        QCOMPARE(MenuTexts(menu), expected);
        QCOMPARE(menu->actions().at(0), win.m_hashMenuActions.value(0x1000));
        QCOMPARE(menu->actions().at(1), win.m_hashMenuActions.value(0x1001));
        // Each entry's data holds the file's full path, which keeps the original name and case.
        QCOMPARE(entry(win, "Bass")->data().toString(), m_csFolder + "/SymRef_Bass.old.txt");
        QCOMPARE(entry(win, "drums")->data().toString(), m_csFolder + "/symref_drums.TXT");

        // Rebuilt: the same menu object, nothing doubled.
        win.constructMenuSymRef();
        QCOMPARE(menuOf(win), menu);
        QCOMPARE(MenuTexts(menu), expected);

        // The title entry does nothing.
        const QString log = installStub();
        // The stub is installed first, so the check that no log exists shows that no opener was
        // started.
        win.m_hashMenuActions.value(0x1000)->trigger();
        // Lets any queued reaction to the trigger run before the menu is checked.
        QCoreApplication::processEvents();
        QCOMPARE(MenuTexts(menu), expected);
        QVERIFY(!QFile::exists(log));
        QVERIFY(boxes.titles.isEmpty());

        // An empty folder leaves the two fixed entries.
        scorella::g_csINIPath = m_root->filePath("empty");
        QDir().mkpath(scorella::g_csINIPath);
        win.constructMenuSymRef();
        QCOMPARE(MenuTexts(menu), (QStringList{"Symbols Reference...", "Create New"}));
    }

    void opener() {
        BoxCloser boxes;
        ScorellaMainWin win;
        WriteBytes(m_csFolder + "/SymRef_Lute.txt", "k");
        usePadFolder(win);
        const QString log = installStub();

        // The call must return while the stub is still sleeping: ".end" is absent straight after
        // it.
        entry(win, "Lute")->trigger();
        // Not waited for: the stub is still sleeping when a timer fires.
        QVERIFY(!QFile::exists(log + ".end"));
        // A 10 ms timer that fires during the stub's 2 s sleep proves the event loop keeps running
        // while the opener works.
        QSignalSpy fired(this, &QObject::objectNameChanged);
        QTimer::singleShot(10, this, [this] { setObjectName("fired"); });
        QVERIFY(fired.wait(1000));
        QVERIFY(!QFile::exists(log + ".end"));
        // One argument, the whole path with its blank, shows the path reaches the opener unsplit.
        QTRY_COMPARE(ReadAllBytes(log),
                     QByteArray("1\n" + m_csFolder.toUtf8() + "/SymRef_Lute.txt\n"));
        QVERIFY(boxes.titles.isEmpty());
        // Waits for the stub to end so it does not outlive the temporary folder. The log is then
        // checked again, which shows the opener ran exactly once.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(log + ".end"), 20000);
        QCOMPARE(ReadAllBytes(log), QByteArray("1\n" + m_csFolder.toUtf8() + "/SymRef_Lute.txt\n"));

        // Gone since the menu was built.
        QVERIFY(QFile::remove(m_csFolder + "/SymRef_Lute.txt"));
        // The entry is still in the menu, built before the removal, but its file is gone: one box
        // and no opener.
        entry(win, "Lute")->trigger();
        QCOMPARE(boxes.titles, QStringList{"Scorella"});
        QVERIFY(boxes.texts.last().contains(m_csFolder + "/SymRef_Lute.txt"));
        QVERIFY(boxes.texts.last().contains("no longer exists"));

        // No opener on PATH.
        WriteBytes(m_csFolder + "/SymRef_Lute.txt", "k");
        const QString emptyBin = m_root->filePath("nothing");
        QDir().mkpath(emptyBin);
        // PATH now holds only an empty folder, so no opener can be found.
        qputenv("PATH", emptyBin.toUtf8());
        entry(win, "Lute")->trigger();
        QCOMPARE(boxes.titles, (QStringList{"Scorella", "Scorella"}));
        QVERIFY(boxes.texts.last().contains(m_csFolder + "/SymRef_Lute.txt"));
        QVERIFY(boxes.texts.last().contains("could not be opened"));
        // The unchanged log shows the stub was not run again, and the window stays enabled
        // afterwards.
        QCOMPARE(ReadAllBytes(log), QByteArray("1\n" + m_csFolder.toUtf8() + "/SymRef_Lute.txt\n"));
        QVERIFY(win.isEnabled());
    }

    // The dialog on its own, as a table: what is typed, what is answered, what ends
    // up in the folder and whether the dialog is still open.
    void createNewDialog_data() {
        QTest::addColumn<QString>("name");
        // Each "\r" becomes a Return key press in the text edit, not a character passed to
        // insertPlainText.
        QTest::addColumn<QString>("text");          // "\r" is typed as Return
        QTest::addColumn<QByteArray>("oldContent"); // of the destination; null: none
        QTest::addColumn<int>("answer");            // to the overwrite question
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("written"); // the destination's bytes afterwards; null: none
        QTest::addColumn<QStringList>("boxes");  // titles and texts of the boxes, in order

        const QStringList none;
        // A Return in the text edit ends up in the file as a single "\n".
        QTest::newRow("two lines")
            << "Banjo"
            << "a\rb" << QByteArray() << 0 << true << QByteArray("a\nb") << none;
        QTest::newRow("one Return")
            << "Banjo"
            << "\r" << QByteArray() << 0 << true << QByteArray("\n") << none;
        // "é" is saved as the single byte 0xE9. The next row's euro sign, which has no such single
        // byte, is refused with a box quoting it.
        QTest::newRow("e acute") << "Banjo"
                                 << "\u00e9" << QByteArray() << 0 << true << QByteArray("\xe9")
                                 << none;
        QTest::newRow("euro") << "Banjo"
                              << "a\u20acb" << QByteArray() << 0 << false << QByteArray()
                              << QStringList{"Scorella", "\u20ac"};
        // Blank, dotted and other names are accepted as they stand, giving names such as "SymRef_
        // .txt" or "SymRef_Bass.5.txt".
        QTest::newRow("blanks") << "  "
                                << "k" << QByteArray() << 0 << true << QByteArray("k") << none;
        QTest::newRow("dot") << "Bass.5"
                             << "k" << QByteArray() << 0 << true << QByteArray("k") << none;
        // Path parts, backslashes, control characters and a leading dot are all refused with the
        // same message.
        QTest::newRow("parent") << "../x"
                                << "k" << QByteArray() << 0 << false << QByteArray()
                                << QStringList{"Scorella", "without \"/\""};
        QTest::newRow("slash") << "a/b"
                               << "k" << QByteArray() << 0 << false << QByteArray()
                               << QStringList{"Scorella", "without \"/\""};
        QTest::newRow("backslash") << "a\\b"
                                   << "k" << QByteArray() << 0 << false << QByteArray()
                                   << QStringList{"Scorella", "without \"/\""};
        QTest::newRow("control") << "a\tb"
                                 << "k" << QByteArray() << 0 << false << QByteArray()
                                 << QStringList{"Scorella", "without \"/\""};
        QTest::newRow("hidden") << ".hidden"
                                << "k" << QByteArray() << 0 << false << QByteArray()
                                << QStringList{"Scorella", "without \"/\""};
        // answer is what the BoxCloser clicks on the overwrite question. NoButton takes the box's
        // default, which must leave the old file as it is.
        QTest::newRow("existing, No")
            << "Banjo"
            << "new" << QByteArray("old content") << int(QMessageBox::No) << false
            << QByteArray("old content") << QStringList{"Overwrite?", "already exists"};
        QTest::newRow("existing, default button")
            << "Banjo"
            << "new" << QByteArray("old content") << int(QMessageBox::NoButton) << false
            << QByteArray("old content") << QStringList{"Overwrite?", "already exists"};
        // The old content is longer than "new", so the exact result "new" shows the file is
        // truncated rather than overwritten in part.
        QTest::newRow("existing, Yes")
            << "Banjo"
            << "new" << QByteArray("old content, longer") << int(QMessageBox::Yes) << true
            << QByteArray("new") << QStringList{"Overwrite?", "already exists"};
        QTest::newRow("empty name")
            << ""
            << "" << QByteArray() << 0 << false << QByteArray()
            << QStringList{"Scorella", "Please supply an Instrument Name, thanks."};
        QTest::newRow("empty text")
            << "Banjo"
            << "" << QByteArray() << 0 << false << QByteArray()
            << QStringList{"Scorella", "Please supply some Symbols Key Text, thanks."};
    }
    void createNewDialog() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QByteArray, oldContent);
        QFETCH(int, answer);
        QFETCH(bool, accepted);
        QFETCH(QByteArray, written);
        QFETCH(QStringList, boxes);

        // The destination is built the same way as the file the dialog writes, for the same
        // folder.
        scorella::g_csINIPath = m_csFolder;
        const QString dest = m_csFolder + "/SymRef_" + name + ".txt";
        if (!oldContent.isNull())
            WriteBytes(dest, oldContent);
        // Every box that appears while the closer lives is answered with this button, and its
        // title and text are recorded.
        BoxCloser closer{QMessageBox::StandardButton(answer)};
        SymRefDialog d(nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.ui->lineEdit->setText(name);
        // "\r" alone splits into two empty parts, so one Return is typed and the file gets "\n".
        const QStringList parts = text.split('\r');
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0)
                QTest::keyClick(d.ui->textEdit, Qt::Key_Return);
            d.ui->textEdit->insertPlainText(parts[i]);
        }
        d.ui->pb_ok->click();

        // Accepting hides the dialog; any refusal leaves it open and Rejected.
        QCOMPARE(d.result() == QDialog::Accepted, accepted);
        QCOMPARE(d.isVisible(), !accepted);
        QCOMPARE(d.ui->lineEdit->text(), name); // kept while open
        QStringList seen;
        // Titles and texts are interleaved as title, text, title, text to match the data column.
        for (int i = 0; i < closer.titles.size(); ++i)
            seen << closer.titles[i] << closer.texts[i];
        QCOMPARE(seen.size(), boxes.size());
        // Titles must match exactly; texts need only contain the expected words.
        for (int i = 0; i < boxes.size(); i += 2) {
            QCOMPARE(seen[i], boxes[i]);
            QVERIFY2(seen[i + 1].contains(boxes[i + 1]), qPrintable(seen[i + 1]));
        }
        // The overwrite question must name the full destination path.
        if (!boxes.isEmpty() && boxes[0] == "Overwrite?")
            QVERIFY(seen[1].contains(dest));

        // The whole root is searched, not just the pad folder. A file written anywhere else or
        // under another name fails the test.
        const QStringList files = SymRefFilesBelow(m_root->path());
        if (written.isNull()) {
            QCOMPARE(files, QStringList());
        } else {
            QCOMPARE(files, QStringList{"pad folder/SymRef_" + name + ".txt"});
            QCOMPARE(ReadAllBytes(dest), written);
        }
    }

    // Escape on the overwrite question counts as No.
    void overwriteEscape() {
        // No BoxCloser here; the ModalDriver answers the one box itself.
        scorella::g_csINIPath = m_csFolder;
        const QString dest = m_csFolder + "/SymRef_Banjo.txt";
        WriteBytes(dest, "old content");
        SymRefDialog d(nullptr);
        d.show();
        d.ui->lineEdit->setText("Banjo");
        d.ui->textEdit->setPlainText("new");
        QString title;
        ModalDriver<QMessageBox> escape([&](QMessageBox* box) {
            title = box->windowTitle();
            // Escape, not a button, closes the overwrite question.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        d.ui->pb_ok->click();
        QVERIFY(escape.done());
        QCOMPARE(title, QString("Overwrite?"));
        // The dialog stays open and the old file is kept, as after No.
        QVERIFY(d.isVisible());
        QCOMPARE(ReadAllBytes(dest), QByteArray("old content"));
    }

    // A folder that cannot be written: a warning naming the file, the old file whole,
    // the dialog open.
    void createNewReadOnlyFolder() {
        scorella::g_csINIPath = m_csFolder;
        const QString dest = m_csFolder + "/SymRef_Banjo.txt";
        WriteBytes(dest, "old content");
        // The folder keeps only read and execute for its owner.
        QFile::setPermissions(m_csFolder, QFile::ReadOwner | QFile::ExeOwner);
        BoxCloser closer{QMessageBox::Yes};
        SymRefDialog d(nullptr);
        d.show();
        d.ui->lineEdit->setText("Banjo");
        d.ui->textEdit->setPlainText("new");
        {
            // Inside this scope even root is refused writes the permission bits forbid.
            FilePermissionsObeyed obeyed;
            QFile probe(m_csFolder + "/probe");
            // If the probe can still be created, the failure cannot be shown. Write permission is
            // restored before QSKIP so the temporary folder can still be removed.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QFile::setPermissions(m_csFolder,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
                QSKIP("this process writes into read-only folders");
            }
            // Clicked inside the scope so the pad's write runs without the override capabilities.
            d.ui->pb_ok->click();
        }
        // Restored before the checks, so a failing check still leaves the folder removable.
        QFile::setPermissions(m_csFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The overwrite question is answered Yes, and the failed write then gives the warning.
        QCOMPARE(closer.titles, (QStringList{"Overwrite?", "Scorella"}));
        QVERIFY(closer.texts[1].contains(dest));
        QVERIFY(closer.texts[1].contains("could not be written"));
        QVERIFY(d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.ui->textEdit->toPlainText(), QString("new"));
        QCOMPARE(ReadAllBytes(dest), QByteArray("old content"));
        // Hidden files are included, so no leftover temporary or partial file may remain in the
        // folder.
        QCOMPARE(QDir(m_csFolder).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"SymRef_Banjo.txt"});
    }

    // Through the menu: an accepted dialog rebuilds the menu (the name once, even when
    // overwritten); a dialog cancelled after a warning writes nothing and leaves the
    // menu as it was.
    void createNewFromMenu() {
        // Yes answers the overwrite question met by the second "Create New".
        BoxCloser closer{QMessageBox::Yes};
        ScorellaMainWin win;
        usePadFolder(win);
        QMenu* const menu = menuOf(win);
        // Builds a driver for a later dialog; the name and text are captured by value because it
        // runs after this scope has moved on.
        auto fill = [](const QString& name, const QString& text) {
            return [=](SymRefDialog* d) {
                d->ui->lineEdit->setText(name);
                d->ui->textEdit->setPlainText(text);
                d->ui->pb_ok->click();
            };
        };
        createNew(win, fill("Banjo", "a\nb"));
        QCOMPARE(MenuTexts(menu), (QStringList{"Symbols Reference...", "Create New", "Banjo"}));
        QCOMPARE(ReadAllBytes(m_csFolder + "/SymRef_Banjo.txt"), QByteArray("a\nb"));

        // The second dialog overwrites the file; the menu is rebuilt but "Banjo" still appears
        // once.
        createNew(win, fill("Banjo", "c"));
        QCOMPARE(closer.titles, QStringList{"Overwrite?"});
        QCOMPARE(MenuTexts(menu), (QStringList{"Symbols Reference...", "Create New", "Banjo"}));
        QCOMPARE(ReadAllBytes(m_csFolder + "/SymRef_Banjo.txt"), QByteArray("c"));

        // The rebuilt menu still works: its "Create New" runs the dialog again.
        const QList<QAction*> before = menu->actions();
        int result = -1;
        createNew(win, [&](SymRefDialog* d) {
            // The empty name brings a warning and keeps the dialog open, so Cancel can still be
            // clicked on it.
            d->ui->pb_ok->click(); // empty name: a warning, the dialog stays
            d->ui->pb_cancel->click();
            result = d->result();
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(closer.titles, (QStringList{"Overwrite?", "Scorella"}));
        QCOMPARE(menu->actions(), before); // not rebuilt
        QCOMPARE(SymRefFilesBelow(m_root->path()), QStringList{"pad folder/SymRef_Banjo.txt"});
    }
};

// Creates the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestPadSymRef)
#include "tst_padsymref.moc"
