// What a drop opens: one local file by its extension; everything else refused with
// its message.
#include "project/droptarget.h"

#include <QtTest>

class TstDropTarget : public QObject {
    Q_OBJECT
private slots:
    void classify_data();
    void classify();
    void notOneFile();
};

void TstDropTarget::classify_data() {
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    const QString none;
    QTest::newRow("wav") << QUrl::fromLocalFile("/music/song.wav") << int(CDropTarget::Song)
                         << "/music/song.wav" << none;
    QTest::newRow("blanks percent-encoded")
        << QUrl("file:///music/My%20Song%20%231.MP3") << int(CDropTarget::Song)
        << "/music/My Song #1.MP3" << none;
    QTest::newRow("mp2") << QUrl::fromLocalFile("/a/b.mp2") << int(CDropTarget::Song) << "/a/b.mp2"
                         << none;
    QTest::newRow("cda") << QUrl::fromLocalFile("/cd/t.cda") << int(CDropTarget::Song)
                         << "/cd/t.cda" << none;
    QTest::newRow("video") << QUrl::fromLocalFile("/v/clip.mov") << int(CDropTarget::Song)
                           << "/v/clip.mov" << none;
    QTest::newRow("project upper case")
        << QUrl::fromLocalFile("/p/Song.QVP") << int(CDropTarget::Project) << "/p/Song.QVP" << none;
    QTest::newRow("song in dotted folder named like a project")
        << QUrl::fromLocalFile("/old.qvp.d/song.wav") << int(CDropTarget::Song)
        << "/old.qvp.d/song.wav" << none;
    QTest::newRow("text file")
        << QUrl::fromLocalFile("/x/notes.txt") << int(CDropTarget::Unsupported) << "/x/notes.txt"
        << "Can't open the file that was dropped - unsupported file extension \"txt\".";
    QTest::newRow("dotted folder, no extension")
        << QUrl::fromLocalFile("/Music/take1.0/song") << int(CDropTarget::Unsupported)
        << "/Music/take1.0/song"
        << "Can't open the file that was dropped - unsupported file extension \"0/song\".";
    QTest::newRow("no dot") << QUrl::fromLocalFile("/Music/song") << int(CDropTarget::NoExtension)
                            << QString() << "A file extension was not found for the file dropped.";
    QTest::newRow("web address")
        << QUrl("http://example.com/song.mp3") << int(CDropTarget::Unsupported) << QString()
        << "Can't open the file that was dropped - unsupported file extension \"mp3\".";
}

void TstDropTarget::classify() {
    QFETCH(QUrl, url);
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QString, message);
    const CDropTarget t = ClassifyDrop({url});
    QCOMPARE(int(t.m_eKind), kind);
    QCOMPARE(t.m_csPath, path);
    QCOMPARE(DropRefusalText(t), message);
}

void TstDropTarget::notOneFile() {
    const QString text = "Please Drag & Drop only one file at a time, thanks.";
    CDropTarget none = ClassifyDrop({});
    QCOMPARE(none.m_eKind, CDropTarget::NotOneFile);
    QCOMPARE(DropRefusalText(none), text);
    CDropTarget two =
        ClassifyDrop({QUrl::fromLocalFile("/a/1.wav"), QUrl::fromLocalFile("/a/2.wav")});
    QCOMPARE(two.m_eKind, CDropTarget::NotOneFile);
    QCOMPARE(DropRefusalText(two), text);
}

QTEST_GUILESS_MAIN(TstDropTarget)
#include "tst_droptarget.moc"
