// The line tokenizer: tokens, lengths and offsets for each kind of line.
#include "core/parseregions.h"

#include <QtTest>

#include <string>
#include <vector>

namespace {
struct Tok {
    std::string text;
    int start;
    int end;
};
} // namespace
Q_DECLARE_METATYPE(std::vector<Tok>)

class TstParseRegions : public QObject {
    Q_OBJECT
private slots:
    void tokens_data();
    void tokens();
    void growsBeyondTenTokens();
    void projectLoopLineHasTenTokens();
    void presetValueWithQuoteInNameBreaks();
    void tooLongTokenStopsTokenizing();
    void nullLineHoldsNothing();
};

void TstParseRegions::tokens_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<std::vector<Tok>>("expected");

    QTest::newRow("keyword and value")
        << QByteArray("master_pitch 0") << std::vector<Tok>{{"master_pitch", 0, 12}, {"0", 13, 14}};
    QTest::newRow("empty") << QByteArray("") << std::vector<Tok>{};
    QTest::newRow("blanks only") << QByteArray("    ") << std::vector<Tok>{};
    QTest::newRow("doubled blanks")
        << QByteArray("  a  b  ") << std::vector<Tok>{{"a", 2, 3}, {"b", 5, 6}};
    QTest::newRow("empty quotes") << QByteArray("\"\"") << std::vector<Tok>{{"", 1, 1}};
    QTest::newRow("token and empty quotes")
        << QByteArray("a \"\"") << std::vector<Tok>{{"a", 0, 1}, {"", 3, 3}};
    QTest::newRow("two empty quotes")
        << QByteArray("\"\" \"\"") << std::vector<Tok>{{"", 1, 1}, {"", 4, 4}};
    QTest::newRow("unclosed quote") << QByteArray("\"abc") << std::vector<Tok>{{"abc", 1, 4}};
    QTest::newRow("quote at line end")
        << QByteArray("ab \"") << std::vector<Tok>{{"ab", 0, 2}, {"", 4, 4}};
    QTest::newRow("quoted then glued")
        << QByteArray("\"ab\"cd") << std::vector<Tok>{{"ab", 1, 3}, {"cd", 4, 6}};
    QTest::newRow("quoted with blank")
        << QByteArray("\"a b\" c") << std::vector<Tok>{{"a b", 1, 4}, {"c", 6, 7}};
    QTest::newRow("quote inside unquoted")
        << QByteArray("ab\"cd ef") << std::vector<Tok>{{"ab\"cd", 0, 5}, {"ef", 6, 8}};
    QTest::newRow("tab is ordinary") << QByteArray("a\tb") << std::vector<Tok>{{"a\tb", 0, 3}};
    QTest::newRow("CR stays") << QByteArray("a b\r")
                              << std::vector<Tok>{{"a", 0, 1}, {"b\r", 2, 4}};
    QTest::newRow("CR after quoted")
        << QByteArray("a \"b\"\r") << std::vector<Tok>{{"a", 0, 1}, {"b", 3, 4}, {"\r", 5, 6}};
    QTest::newRow("LF stays") << QByteArray("a b\n")
                              << std::vector<Tok>{{"a", 0, 1}, {"b\n", 2, 4}};
    QTest::newRow("UTF-8 passes") << QByteArray("marker \"Br\xc3\xbc"
                                                "cke\" 1.5")
                                  << std::vector<Tok>{{"marker", 0, 6},
                                                      {"Br\xc3\xbc"
                                                       "cke",
                                                       8, 15},
                                                      {"1.5", 17, 20}};
}

void TstParseRegions::tokens() {
    QFETCH(QByteArray, line);
    QFETCH(std::vector<Tok>, expected);
    ParseRegions t(line.constData());
    QCOMPARE(int(t.m_nCount), int(expected.size()));
    for (int i = 0; i < t.m_nCount; ++i) {
        QCOMPARE(std::string(t.m_ppcRegions[i]), expected[size_t(i)].text);
        QCOMPARE(int(t.m_psRegionLen[i]), int(expected[size_t(i)].text.size()));
        QCOMPARE(t.m_pnRegionStart[i], expected[size_t(i)].start);
        QCOMPARE(t.m_pnRegionEnd[i], expected[size_t(i)].end);
        QCOMPARE(t.m_pnRegionEnd[i] - t.m_pnRegionStart[i], int(t.m_psRegionLen[i]));
    }
}

void TstParseRegions::growsBeyondTenTokens() {
    QByteArray line;
    for (int i = 0; i < 25; ++i)
        line += char('a' + i) + QByteArray(" ");
    ParseRegions t(line.constData());
    QCOMPARE(int(t.m_nCount), 25);
    for (int i = 0; i < 25; ++i) {
        QCOMPARE(t.m_ppcRegions[i][0], char('a' + i));
        QCOMPARE(t.m_pnRegionStart[i], 2 * i);
    }
}

void TstParseRegions::projectLoopLineHasTenTokens() {
    const QByteArray line = "loop \"Verse one\" 1.000000 2.000000 0 10000 0 \"Rock and Roll\" -1 0";
    ParseRegions t(line.constData());
    QCOMPARE(int(t.m_nCount), 10);
    QCOMPARE(QByteArray(t.m_ppcRegions[1]), QByteArray("Verse one"));
    QCOMPARE(QByteArray(t.m_ppcRegions[7]), QByteArray("Rock and Roll"));
    QCOMPARE(QByteArray(t.m_ppcRegions[9]), QByteArray("0"));
}

void TstParseRegions::presetValueWithQuoteInNameBreaks() {
    ParseRegions good("\"Bass Boost\" 0 0 0 0 0 0 3 6 9");
    QCOMPARE(int(good.m_nCount), 10);
    ParseRegions bad("\"Bass \"Boost\" 0 0 0 0 0 0 3 6 9");
    QVERIFY(bad.m_nCount != 10);
}

void TstParseRegions::tooLongTokenStopsTokenizing() {
    // Lengths are 16-bit: a token that cannot be measured is not stored, and the
    // tokens before it stay whole.
    QByteArray line = "scorella_text \"";
    line += QByteArray(40000, 'x');
    line += "\" tail";
    ParseRegions t(line.constData());
    QCOMPARE(int(t.m_nCount), 1);
    QCOMPARE(QByteArray(t.m_ppcRegions[0]), QByteArray("scorella_text"));

    QByteArray fits = "a " + QByteArray(32767, 'y');
    ParseRegions f(fits.constData());
    QCOMPARE(int(f.m_nCount), 2);
    QCOMPARE(int(f.m_psRegionLen[1]), 32767);
}

void TstParseRegions::nullLineHoldsNothing() {
    ParseRegions t(nullptr);
    QCOMPARE(int(t.m_nCount), 0);
}

QTEST_GUILESS_MAIN(TstParseRegions)
#include "tst_parseregions.moc"
