// Reading item lines as stored projects, other pads or damaged files give them.
#include "scorella/itemlinereader.h"
#include "scorella/itemlines.h"

#include <QtTest>

#include <limits>

class TestPadLines : public QObject {
    Q_OBJECT
private slots:
    void splitting_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("fields");
        QTest::newRow("bitmap") << "scorella_bitmap 19 12 -3 0\n" << true << "scorella_bitmap" << 4;
        QTest::newRow("no space") << "scorella_pagecount" << false << "" << 0;
        QTest::newRow("leading space") << " scorella_bitmap 1 2 3 4" << false << "" << 0;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("double blank is an empty field") << "k a  b" << true << "k" << 3;
    }
    void splitting() {
        QFETCH(QString, line);
        QFETCH(bool, ok);
        QString keyword;
        QStringList fields;
        QCOMPARE(ScorellaSplitItemLine(line, &keyword, &fields), ok);
        if (ok) {
            QTEST(keyword, "keyword");
            QTEST(int(fields.size()), "fields");
        }
    }

    void numbers_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "12" << 12;
        QTest::newRow("negative") << "-12" << -12;
        QTest::newRow("line feed") << "0\n" << 0;
        QTest::newRow("not a number") << "x1" << 0;
        QTest::newRow("huge") << "99999999999999999999999" << std::numeric_limits<int>::max();
        QTest::newRow("huge negative") << "-99999999999" << std::numeric_limits<int>::min();
    }
    void numbers() {
        QFETCH(QString, field);
        QTEST(ScorellaFieldInt(field), "value");
    }

    // A size out of 1..999 is damage: the item keeps its default size (0 here) rather
    // than being pulled to 1 pt or 999 pt.
    void pointSizes_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("size");
        QTest::newRow("plain") << "12" << 12;
        QTest::newRow("smallest") << "1" << 1;
        QTest::newRow("largest") << "999" << 999;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-7" << 0;
        QTest::newRow("too large") << "1000" << 0;
        QTest::newRow("huge") << "99999999999999999999" << 0;
        QTest::newRow("not a number") << "big" << 0;
    }
    void pointSizes() {
        QFETCH(QString, field);
        QFETCH(int, size);
        QCOMPARE(ScorellaPointSizeField(field), size);
        ScorellaTextLine t;
        QVERIFY(ScorellaParseTextLine(
            QString("1 2 3 4 Coda Arial " + field + " ff000000 0").split(' '), {"Arial"}, &t));
        QCOMPARE(t.size, size);
        QCOMPARE(t.text, QStringLiteral("Coda"));
        ScorellaBlockLine b;
        QVERIFY(
            ScorellaParseTextBlock("1 2 3 4 pt=" + field + "\nx\nscorella_textblock_end\n", &b));
        QCOMPARE(b.pointSize, size);
    }

    void pageCountAndRotation() {
        QCOMPARE(ScorellaPageCountField("3"), 3);
        QCOMPARE(ScorellaPageCountField("1000000000"), 999);
        QCOMPARE(ScorellaPageCountField("0"), 1);
        QCOMPARE(ScorellaFieldReal("nan"), 0.0);
        QCOMPARE(ScorellaFieldReal("inf"), 0.0);
        QCOMPARE(ScorellaFieldReal("-45\n"), -45.0);
        QCOMPARE(ScorellaFieldColour("ff00ff00"), quint32(0xff00ff00));
        QCOMPARE(ScorellaFieldColour("zz"), quint32(0xff000000));
    }

    void textLines_data() {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("style");
        QTest::newRow("plain") << "100 50 40 20 Allegro Arial 12 ffff0000 -45\n"
                               << true << "Allegro"
                               << "Arial"
                               << "";
        QTest::newRow("blanks in both")
            << "1 2 3 4 Andante Moderato Times New Roman 12 ff000000 0\n"
            << true << "Andante Moderato"
            << "Times New Roman"
            << "";
        QTest::newRow("unknown family splits at the last blank")
            << "1 2 3 4 a b Fancy 12 ff000000 0" << true << "a b"
            << "Fancy"
            << "";
        QTest::newRow("empty text") << "1 2 3 4  Arial 12 ff000000 0" << true << ""
                                    << "Arial"
                                    << "";
        QTest::newRow("tablature")
            << "1 2 3 4 e|--0--| Courier New 10 ff000000 0" << true << "e|--0--|"
            << "Courier New"
            << "";
        QTest::newRow("style") << "1 2 3 4 x Arial 12 ff000000 0 style=bi\n"
                               << true << "x"
                               << "Arial"
                               << "bi";
        QTest::newRow("short") << "1 2 3 4 x Arial 12 ff000000" << false << ""
                               << ""
                               << "";
    }
    void textLines() {
        QFETCH(QString, fields);
        QFETCH(bool, ok);
        ScorellaTextLine t;
        const QStringList known{"Arial", "Times New Roman", "Courier New", "Verdana"};
        QCOMPARE(ScorellaParseTextLine(fields.split(' '), known, &t), ok);
        if (!ok)
            return;
        QTEST(t.text, "text");
        QTEST(t.family, "family");
        QTEST(t.style, "style");
    }

    void textBlocks() {
        ScorellaBlockLine b;
        QVERIFY(
            ScorellaParseTextBlock("100 40 200 60\nVerse\n\nChorus\nscorella_textblock_end\n", &b));
        QCOMPARE(b.x, 100);
        QCOMPARE(b.w, 200);
        QCOMPARE(b.text, QStringLiteral("Verse\n\nChorus"));
        QCOMPARE(b.pointSize, 0);
        // The end line inside the text travels escaped.
        const QString text = "a\nscorella_textblock_end\n\\scorella_x";
        const QString escaped = ScorellaEscapeBlockText(text);
        QVERIFY(ScorellaParseTextBlock("1 2 3 4 pt=2000\n" + escaped + "\nscorella_textblock_end\n",
                                       &b));
        QCOMPARE(b.text, text);
        QCOMPARE(b.pointSize, 0); // a size it cannot use: the block keeps its default
        QVERIFY(!ScorellaParseTextBlock("1 2 3 4", &b));
        QVERIFY(!ScorellaParseTextBlock("1 2 3 4\nno end\n", &b));
        QVERIFY(!ScorellaParseTextBlock("1 2\nx\nscorella_textblock_end", &b));
    }
};

QTEST_GUILESS_MAIN(TestPadLines)
#include "tst_padlines.moc"
