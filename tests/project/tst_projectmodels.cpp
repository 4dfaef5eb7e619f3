// The project file with the real marker and loop models: loading is tolerant and
// whole-or-nothing per loop, and a project read into the models writes back
// byte for byte.
#include "project/projectmodels.h"
#include "waveview/wavedisplayloops.h"
#include "waveview/wavedisplaymarkers.h"

#include <QtTest>

namespace {
const double kSongLength = 187.123456789;

struct Models {
    CWaveDisplayMarkers markers;
    CWaveDisplayLoops loops;
    Models() {
        markers.SetAudioDuration(kSongLength);
        loops.SetAudioDuration(kSongLength);
    }
};

// Loads every marker and loop record into the models.
void load(Models& m, const QVector<CProjectRecord>& records) {
    for (const CProjectRecord& r : records) {
        if (r.m_eKind == CProjectRecord::Marker)
            LoadProjectMarker(m.markers, r.m_marker);
        else if (r.m_eKind == CProjectRecord::Loop)
            LoadProjectLoop(m.loops, r.m_loop, kSongLength);
    }
}

QString loopList(const CWaveDisplayLoops& loops) {
    QStringList out;
    for (int i = 0; i < loops.GetLoopCount(); ++i) {
        const CWaveDisplayLoop* l = loops.GetLoopPointer(i);
        out << QString("%1 %2-%3").arg(l->m_csLabel).arg(l->m_dStart).arg(l->m_dEnd);
    }
    return out.join(", ");
}

QByteArray loopLine(const char* label, double start, double end) {
    return "loop \"" + QByteArray(label) + "\" " + QByteArray::number(start, 'f', 6) + ' ' +
           QByteArray::number(end, 'f', 6) + " 0 10000 0 \"Reset\" -1 0\n";
}
} // namespace

class TstProjectModels : public QObject {
    Q_OBJECT
private slots:
    void roundTripThroughModels();
    void loopLoading_data();
    void loopLoading();
    void loopTableFull();
    void markerLoading();
    void valuesReachModelsClamped();
};

void TstProjectModels::roundTripThroughModels() {
    const QByteArray file = "master_pitch 250\n\n"
                            "master_tempo 9000\n\n"
                            "master_vr 0\n\n"
                            "master_eq \"Reset\"\n\n"
                            "performance_transcribe 0\n\n"
                            "audio_file_path \"/p/song-Copy000001.wav\"\n\n"
                            "marker \"Intro\" 0.000000\n"
                            "marker \"Late\" 186.000000\n"
                            "marker \"Also late\" 10.250000\n"
                            "\n"
                            "loop \"A\" 50.000000 60.000000 100 8000 20 \"Rock\" 3 2\n"
                            "loop \"B\" 10.000000 20.000000 0 10000 0 \"\" -1 0\n"
                            "loop \"End\" 180.000000 187.123457 -300 12000 0 \"Reset\" 0 60\n"
                            "scorella_note 1 2\n"
                            "scorella_textblock_begin 0 0 5 5\n"
                            "hello\n"
                            "scorella_textblock_end\n";
    const QVector<CProjectRecord> records = CProjectFile::Parse(file);
    Models m;
    load(m, records);
    QCOMPARE(m.markers.GetMarkerCount(), 3);
    QCOMPARE(m.loops.GetLoopCount(), 3);
    // The end written at the song's end reads back as exactly the song's length.
    QCOMPARE(m.loops.GetLoopPointer(2)->m_dEnd, kSongLength);

    CProjectState state = CProjectFile::StateFromRecords(records);
    AddModelsToProjectState(state, m.markers, m.loops);
    QCOMPARE(CProjectFile::Compose(state), file);
}

void TstProjectModels::loopLoading_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("expected");
    QTest::newRow("overlap refused, next kept")
        << QByteArray(loopLine("a", 10, 20) + loopLine("b", 15, 25) + loopLine("c", 30, 40))
        << QString("a 10-20, c 30-40");
    QTest::newRow("bad line between loses nothing after it")
        << QByteArray(loopLine("a", 10, 20) + "loop \"b\" 21 22 0 10000 0 \"R\" -1\n" +
                      "loop \"x\" nan 5 0 10000 0 \"R\" -1 0\n" + loopLine("c", 30, 40))
        << QString("a 10-20, c 30-40");
    QTest::newRow("start not before end refused")
        << QByteArray(loopLine("a", 20, 20) + loopLine("b", 25, 24) + loopLine("c", 1, 2))
        << QString("c 1-2");
    QTest::newRow("negative start refused")
        << QByteArray(loopLine("a", -1, 5) + loopLine("b", 0, 5)) << QString("b 0-5");
    QTest::newRow("closer than the guard still loads")
        << QByteArray(loopLine("a", 10, 20) + loopLine("b", 20.05, 30))
        << QString("a 10-20, b 20.05-30");
    QTest::newRow("touching edges overlap nothing")
        << QByteArray(loopLine("a", 10, 20) + loopLine("b", 20, 30)) << QString("a 10-20, b 20-30");
    QTest::newRow("refused start does not join the next loop")
        << QByteArray(loopLine("a", 10, 20) + loopLine("b", 15, 18) + loopLine("c", 50, 60))
        << QString("a 10-20, c 50-60");
}

void TstProjectModels::loopLoading() {
    QFETCH(QByteArray, lines);
    QFETCH(QString, expected);
    Models m;
    load(m, CProjectFile::Parse(lines));
    QCOMPARE(loopList(m.loops), expected);
    // No half loop is left waiting for an edge.
    QVERIFY(m.loops.GetStartPosition(m.loops.GetLoopCount()) < 0);
    QVERIFY(m.loops.GetEndPosition(m.loops.GetLoopCount()) < 0);
}

void TstProjectModels::loopTableFull() {
    QByteArray lines;
    for (int i = 0; i < g_nWDLMaxLoop + 1; ++i)
        lines += loopLine("l", i * 0.5, i * 0.5 + 0.25);
    Models m;
    load(m, CProjectFile::Parse(lines));
    QCOMPARE(m.loops.GetLoopCount(), g_nWDLMaxLoop);
}

void TstProjectModels::markerLoading() {
    QByteArray lines;
    for (int i = 0; i < 11; ++i)
        lines += "marker \"m" + QByteArray::number(i) + "\" " + QByteArray::number(i) + ".0\n";
    Models m;
    load(m, CProjectFile::Parse(lines));
    QCOMPARE(m.markers.GetMarkerCount(), g_nWDMMaxMarker);

    Models n;
    load(n, CProjectFile::Parse("marker \"neg\" -3.0\nmarker \"inf\" inf\nmarker \"same\" 0.0\n"
                                "marker \"far\" 500.0\n"));
    QCOMPARE(n.markers.GetMarkerCount(), 3);
    QCOMPARE(n.markers.GetMarkerPosition(0), 0.0);
    QCOMPARE(n.markers.GetMarkerPointer(1)->m_csLabel, QString("same"));
    // Saved markers come back where they were saved.
    QCOMPARE(n.markers.GetMarkerPosition(2), 500.0);
}

void TstProjectModels::valuesReachModelsClamped() {
    Models m;
    load(m, CProjectFile::Parse("loop \"a\" 1 2 9999 5 -7 \"\" -9 900\n"));
    QCOMPARE(m.loops.GetLoopCount(), 1);
    const CWaveDisplayLoop* l = m.loops.GetLoopPointer(0);
    QCOMPARE(l->m_nPitch, 2400);
    QCOMPARE(l->m_nTempo, 1000);
    QCOMPARE(l->m_nVR, 0);
    QCOMPARE(l->m_nRepeatCount, -1);
    QCOMPARE(l->m_nDelay, 60);
}

QTEST_GUILESS_MAIN(TstProjectModels)
#include "tst_projectmodels.moc"
