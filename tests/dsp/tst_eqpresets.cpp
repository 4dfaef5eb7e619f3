// Equaliser presets in the settings and the vocal-reduction mix.
#include "base/configfile.h"
#include "engine/eqpresets.h"
#include "engine/vocalreduction.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestEQPresets : public QObject {
    Q_OBJECT

private slots:
    void defaultFileGivesEightPresets() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("q.ini");
        QVERIFY(WriteDefaultConfig(ini, "/home/ann/Quavoro 3"));
        QSettings s(ini, QSettings::IniFormat);
        SEQPreset rows[kMaxEQPresets];
        QCOMPARE(LoadEQPresets(s, rows), 8);
        QCOMPARE(rows[0].m_csName, QString("Reset"));
        QCOMPARE(rows[7].m_csName, QString("Bass"));
        const int bass[9] = {15, 10, 8, 6, 0, -3, -6, -8, -8};
        for (int b = 0; b < 9; ++b)
            QCOMPARE(rows[7].m_nGain[b], bass[b]);
    }

    void valueParsing_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("gain0");
        QTest::addColumn<int>("gain8");
        QTest::newRow("plain") << "\"Rock\" 0 2 3 -1 -1 0 0 4 4" << true << "Rock" << 0 << 4;
        QTest::newRow("clamped") << "\"Loud\" 20 0 0 0 0 0 0 0 -99" << true << "Loud" << 15 << -15;
        QTest::newRow("no digits") << "\"X\" abc 0 0 0 0 0 0 0 7x" << true << "X" << 0 << 7;
        QTest::newRow("blank in name")
            << "\"Volume +5\" 5 5 5 5 5 5 5 5 5" << true << "Volume +5" << 5 << 5;
        QTest::newRow("angle bracket") << "<\"X\" 0 0 0 0 0 0 0 0 0" << false << "" << 0 << 0;
        QTest::newRow("unquoted blank") << "My Preset 1 2 3 4 5 6 7 8 9" << false << "" << 0 << 0;
        QTest::newRow("quote in name") << "\"a\"b\" 1 2 3 4 5 6 7 8 9" << false << "" << 0 << 0;
        QTest::newRow("too few") << "\"X\" 1 2 3" << false << "" << 0 << 0;
        QTest::newRow("over-long")
            << "\"" + QString(200, 'n') + "\" 0 0 0 0 0 0 0 0 0" << false << "" << 0 << 0;
    }
    void valueParsing() {
        QFETCH(QString, value);
        QFETCH(bool, ok);
        QFETCH(QString, name);
        QFETCH(int, gain0);
        QFETCH(int, gain8);
        SEQPreset p;
        QCOMPARE(ParseEQPresetValue(value, &p), ok);
        if (ok) {
            QCOMPARE(p.m_csName, name);
            QCOMPARE(p.m_nGain[0], gain0);
            QCOMPARE(p.m_nGain[8], gain8);
        }
    }

    void gapsAndRewrite() {
        // Keys with a gap load as consecutive rows; saving rewrites the whole group, so
        // the former "Preset2" is not left behind to show up twice.
        QTemporaryDir dir;
        const QString ini = dir.filePath("q.ini");
        writeFile(ini, "[EQPresets]\nPreset0=\\\"A\\\" 1 1 1 1 1 1 1 1 1\n"
                       "Preset2=\\\"C\\\" 3 3 3 3 3 3 3 3 3\n");
        QSettings s(ini, QSettings::IniFormat);
        SEQPreset rows[kMaxEQPresets];
        const int n = LoadEQPresets(s, rows);
        QCOMPARE(n, 2);
        QCOMPARE(rows[1].m_csName, QString("C"));
        QVERIFY(SaveEQPresets(s, rows, n));
        QSettings again(ini, QSettings::IniFormat);
        QCOMPARE(LoadEQPresets(again, rows), 2);
        QVERIFY(!again.contains("EQPresets/Preset2"));
        QCOMPARE(again.value("EQPresets/Preset1").toString(), QString("\"C\" 3 3 3 3 3 3 3 3 3"));
    }

    void roundTripStoredForm() {
        QTemporaryDir dir;
        const QString ini = dir.filePath("q.ini");
        QSettings s(ini, QSettings::IniFormat);
        SEQPreset rows[2];
        rows[0].m_csName = "Reset";
        rows[1].m_csName = QString::fromUtf8("Café, live; =");
        for (int b = 0; b < 9; ++b)
            rows[1].m_nGain[b] = b - 4;
        QVERIFY(SaveEQPresets(s, rows, 2));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("Preset0=\\\"Reset\\\" 0 0 0 0 0 0 0 0 0\n"));
        SEQPreset back[kMaxEQPresets];
        QSettings reread(ini, QSettings::IniFormat);
        QCOMPARE(LoadEQPresets(reread, back), 2);
        QCOMPARE(back[1].m_csName, rows[1].m_csName);
        for (int b = 0; b < 9; ++b)
            QCOMPARE(back[1].m_nGain[b], b - 4);
    }

    void saveReportsAFailedWrite() {
        if (::geteuid() == 0)
            QSKIP("root writes read-only files");
        QTemporaryDir dir;
        const QString ini = dir.filePath("q.ini");
        writeFile(ini, "[EQPresets]\n");
        ::chmod(ini.toUtf8().constData(), 0400);
        ::chmod(dir.path().toUtf8().constData(), 0500);
        QSettings s(ini, QSettings::IniFormat);
        SEQPreset row;
        row.m_csName = "A";
        QVERIFY(!SaveEQPresets(s, &row, 1));
        ::chmod(dir.path().toUtf8().constData(), 0700);
    }

    void storableNames() {
        QVERIFY(IsStorableEQPresetName("My preset"));
        QVERIFY(IsStorableEQPresetName(""));
        QVERIFY(!IsStorableEQPresetName("12\" mix"));
        QVERIFY(!IsStorableEQPresetName("two\nlines"));
    }

    void vocalReductionShort_data() {
        QTest::addColumn<int>("k");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("out");
        QTest::newRow("level 0 is off") << 0 << 1000 << 1000 << 1000;
        QTest::newRow("centre vanishes") << 128 << 1000 << 1000 << 0;
        QTest::newRow("opposite") << 128 << 1000 << -1000 << 500;
        QTest::newRow("floor not truncation") << 128 << 1 << 2 << -1;
        QTest::newRow("level 1 ~ half left") << 1 << 20000 << 0 << 9960;
        QTest::newRow("level 255 ~ minus half right") << 255 << 0 << 20000 << -9961;
        QTest::newRow("extremes stay in range") << 255 << -32768 << 32767 << -16384;
    }
    void vocalReductionShort() {
        QFETCH(int, k);
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, out);
        SetVocalReductionLevel(k);
        int16_t buf[5] = {int16_t(left), int16_t(right), int16_t(left), int16_t(right), 77};
        VocalReduCallbackShort(0, 0, buf, sizeof(buf), nullptr);
        QCOMPARE(int(buf[0]), out);
        QCOMPARE(int(buf[1]), out);
        QCOMPARE(int(buf[3]), out);
        QCOMPARE(int(buf[4]), 77); // a trailing partial frame is untouched
    }

    void vocalReductionFloatMatchesShort() {
        SetVocalReductionLevel(128);
        float buf[4] = {0.5f, -0.5f, 0.25f, 0.25f};
        VocalReduCallbackFloat(0, 0, buf, sizeof(buf), nullptr);
        QCOMPARE(buf[0], 0.25f);
        QCOMPARE(buf[1], 0.25f);
        QCOMPARE(buf[2], 0.0f);
    }

    void levelIsClamped() {
        QCOMPARE(SetVocalReductionLevel(-5), 0);
        QCOMPARE(SetVocalReductionLevel(300), 255);
        QCOMPARE(g_nVocalPosition.load(), 255);
        QCOMPARE(SetVocalReductionLevel(100), 100);
    }
};

QTEST_GUILESS_MAIN(TestEQPresets)
#include "tst_eqpresets.moc"
