// The pad link's wire: framing over a byte stream, list escaping and report grouping.
#include "padwire/padwire.h"

#include <QtTest>

// Each slot exercises one padwire function on its own, with no socket involved.
class TestPadWire : public QObject {
    Q_OBJECT

    static QStringList readAll(PadMessageReader& r, QList<bool>* validity = nullptr) {
        // Drains every complete message from the reader until next() returns false. It collects
        // the text and, when asked, each message's validity flag in step with it.
        QStringList out;
        QString text;
        bool valid = false;
        while (r.next(&text, &valid)) {
            out << text;
            if (validity)
                *validity << valid;
        }
        return out;
    }

private slots:
    // The 24 characters plus one NUL make 25 bytes.
    void frameEndsWithOneNul() {
        QCOMPARE(PadFrame(QStringLiteral("scorella2qv command:undo")),
                 QByteArray("scorella2qv command:undo\0", 25));
        // No text can hold a NUL: it would end the message early.
        QCOMPARE(PadFrame(QString::fromUtf8("a\0b", 3)), QByteArray("ab\0", 3));
        // é becomes its two UTF-8 bytes followed by the NUL.
        QCOMPARE(PadFrame(QStringLiteral("é")), QByteArray("\xc3\xa9\0", 3));
    }

    void messagesSplitOverReadsAndJoinedInOne() {
        // 18 characters plus the NUL make 19 bytes, fed in pieces of 5, 6 and 8.
        const QByteArray one = PadFrame(QStringLiteral("scorella2qv l1\nl2\n"));
        PadMessageReader r;
        // Three chunks give nothing until the NUL arrives.
        r.append(one.left(5));
        QVERIFY(readAll(r).isEmpty());
        r.append(one.mid(5, 6));
        QVERIFY(readAll(r).isEmpty());
        r.append(one.mid(11) + PadFrame(QStringLiteral("scorella2qv command:raise")) + "scor");
        QCOMPARE(readAll(r), (QStringList{"scorella2qv l1\nl2\n", "scorella2qv command:raise"}));
        // The tail waits for its end.
        r.append("ella2qv x");
        QVERIFY(readAll(r).isEmpty());
        r.append(QByteArray(1, '\0'));
        QCOMPARE(readAll(r), QStringList{"scorella2qv x"});
    }

    void invalidUtf8IsRefusedWhole() {
        PadMessageReader r;
        // The 14 bytes end in two bytes that are not valid UTF-8.
        r.append(QByteArray("scorella2qv \xff\xfe", 14) + '\0' + PadFrame("scorella2qv ok"));
        QList<bool> valid;
        // The bad message comes out as an empty string flagged false, and the message after it is
        // still read.
        QCOMPARE(readAll(r, &valid), (QStringList{QString(), "scorella2qv ok"}));
        QCOMPARE(valid, (QList<bool>{false, true}));
    }

    // Each chunk is 1 MiB of 'x' with no NUL. append() must refuse within 65 chunks, and the
    // reader must then recover for the next frame.
    void endlessMessageIsDropped() {
        PadMessageReader r;
        const QByteArray chunk(1024 * 1024, 'x');
        bool kept = true;
        for (int i = 0; i <= 64 && kept; ++i)
            kept = r.append(chunk);
        QVERIFY(!kept);
        r.append(PadFrame("scorella2qv after"));
        QCOMPARE(readAll(r), QStringList{"scorella2qv after"});
    }

    // '|' separates elements, so a '|' inside an element is written as "\|" and a backslash as
    // "\\". Newlines pass through unchanged.
    void listEscapingRoundTrips_data() {
        QTest::addColumn<QStringList>("elements");
        QTest::addColumn<QString>("message");
        QTest::newRow("plain") << QStringList{"a", "b"} << "qv2scorella a|b\n";
        QTest::newRow("empty") << QStringList{} << "qv2scorella \n";
        QTest::newRow("tablature") << QStringList{"scorella_text e|--0--|", "x"}
                                   << "qv2scorella scorella_text e\\|--0--\\||x\n";
        QTest::newRow("backslash")
            << QStringList{"a\\b", "c\\|d"} << "qv2scorella a\\\\b|c\\\\\\|d\n";
        QTest::newRow("block with empty line")
            << QStringList{"scorella_textblock_begin 1 2 3 4\n\nx\nscorella_textblock_end"}
            << "qv2scorella scorella_textblock_begin 1 2 3 4\n\nx\nscorella_textblock_end\n";
        QTest::newRow("non-ASCII") << QStringList{"Allegro ♩=120"} << "qv2scorella Allegro ♩=120\n";
    }
    void listEscapingRoundTrips() {
        QFETCH(QStringList, elements);
        QFETCH(QString, message);
        QCOMPARE(PadListMessage(elements), message);
        // Dropping the 12 characters of "qv2scorella " and the final newline leaves the bare list
        // body.
        QString body = message.mid(12);
        body.chop(1);
        const QStringList back = PadSplitList(body);
        // An empty list is written as an empty body, and splitting that gives one empty element.
        QCOMPARE(back, elements.isEmpty() ? QStringList{QString()} : elements);
    }

    // Empty lines are dropped outside blocks, and a block is kept whole from its begin line to its
    // end line. A backslash-led end line stays as text, and a block that never ends is kept as it
    // came.
    void reportGrouping_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("elements");
        QTest::newRow("empty pieces dropped") << "l1\n\nl2\n" << QStringList{"l1", "l2"};
        QTest::newRow("empty report") << "" << QStringList{};
        QTest::newRow("block kept whole")
            << "scorella_pagecount 3\nscorella_textblock_begin 1 2 3 4\nfirst\n\nlast\n"
               "scorella_textblock_end\nscorella_bitmap 19 5 6 0\n"
            << QStringList{
                   "scorella_pagecount 3",
                   "scorella_textblock_begin 1 2 3 4\nfirst\n\nlast\nscorella_textblock_end",
                   "scorella_bitmap 19 5 6 0"};
        QTest::newRow("escaped end line is text")
            << "scorella_textblock_begin 1 2 3 "
               "4\n\\scorella_textblock_end\nscorella_textblock_end\n"
            << QStringList{"scorella_textblock_begin 1 2 3 4\n\\scorella_textblock_end\n"
                           "scorella_textblock_end"};
        QTest::newRow("cut block kept") << "scorella_textblock_begin 1 2 3 4\nx\n"
                                        << QStringList{"scorella_textblock_begin 1 2 3 4\nx\n"};
    }
    void reportGrouping() {
        QFETCH(QString, body);
        QFETCH(QStringList, elements);
        QCOMPARE(PadGroupReport(body), elements);
    }

    // The per-instance name is "quavorqt-" plus the pid, in the same directory as the default
    // "quavorqt".
    void serverPathIsPerInstance() {
        QCOMPARE(PadServerPath(1234).section('/', -1), QStringLiteral("quavorqt-1234"));
        QCOMPARE(PadServerPath(1234).section('/', 0, -2),
                 PadDefaultServerPath().section('/', 0, -2));
        QCOMPARE(PadDefaultServerPath().section('/', -1), QStringLiteral("quavorqt"));
    }
};

QTEST_GUILESS_MAIN(TestPadWire)
#include "tst_padwire.moc"
