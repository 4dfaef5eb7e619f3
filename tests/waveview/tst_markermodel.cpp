// Marker model: additions, labels, deletion, shifts after cuts and insertions,
// loading of saved markers.
#include "waveview/wavedisplaymarkers.h"

#include <QtTest>

class TestMarkerModel : public QObject {
    Q_OBJECT

private:
    // Lists positions of the markers in table order, up to GetMarkerCount.
    static QList<double> Positions(const CWaveDisplayMarkers& m) {
        QList<double> list;
        for (int i = 0; i < m.GetMarkerCount(); ++i)
            list << m.GetMarkerPosition(i);
        return list;
    }
    // Lists the stored labels in table order, including automatic ones.
    static QStringList Labels(const CWaveDisplayMarkers& m) {
        QStringList list;
        for (int i = 0; i < m.GetMarkerCount(); ++i)
            list << m.GetMarkerPointer(i)->m_csLabel;
        return list;
    }

private slots:
    void addRefusedWithoutSong() {
        CWaveDisplayMarkers m;
        // Without a song duration every addition is refused.
        QVERIFY(!m.AddMarker("", 1.0));
        QCOMPARE(m.GetMarkerCount(), 0);
    }

    void addClampsAndRefusesEqualPositions_data() {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<bool>("secondAccepted");
        QTest::addColumn<double>("storedFirst");
        // Positions are clamped into [0, duration] before the duplicate check, so 300 and 400 in a
        // 200 s song both become 200 and the second is refused; 1 ms apart is enough to differ.
        QTest::newRow("negative clamps to 0") << -3.0 << 5.0 << true << 0.0;
        QTest::newRow("beyond end clamps to length") << 250.0 << 5.0 << true << 200.0;
        QTest::newRow("same position refused") << 7.0 << 7.0 << false << 7.0;
        QTest::newRow("same after clamp refused") << 300.0 << 400.0 << false << 200.0;
        QTest::newRow("1 ms beside accepted") << 7.0 << 7.001 << true << 7.0;
    }
    void addClampsAndRefusesEqualPositions() {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(bool, secondAccepted);
        QFETCH(double, storedFirst);
        CWaveDisplayMarkers m;
        m.SetAudioDuration(200.0);
        QVERIFY(m.AddMarker("", first));
        QCOMPARE(m.GetMarkerPosition(0), storedFirst);
        QCOMPARE(m.AddMarker("", second), secondAccepted);
        QCOMPARE(m.GetMarkerCount(), secondAccepted ? 2 : 1);
    }

    void eleventhRefusedUntilOneDeleted() {
        CWaveDisplayMarkers m;
        m.SetAudioDuration(100.0);
        for (int i = 0; i < 10; ++i)
            QVERIFY(m.AddMarker("", i * 2.0));
        QVERIFY(!m.AddMarker("", 50.0));
        QVERIFY(!m.LoadMarker("X", 50.0));
        m.DeleteMarker(3);
        QVERIFY(m.AddMarker("", 50.0));
        QCOMPARE(m.GetMarkerCount(), 10);
    }

    void labels() {
        CWaveDisplayMarkers m;
        m.SetAudioDuration(100.0);
        m.AddMarker("", 1.0);
        m.AddMarker("", 2.0);
        m.AddMarker("", 3.0);
        QCOMPARE(Labels(m), QStringList({"M1", "M2", "M3"}));
        // Deleting M2 does not free its number: the next marker is M4.
        m.DeleteMarker(1);
        m.AddMarker("", 4.0);
        QCOMPARE(Labels(m), QStringList({"M1", "M3", "M4"}));
        m.ClearMarkers();
        m.AddMarker("Verse", 1.0); // a labelled marker uses up a number too
        m.AddMarker("", 2.0);
        QCOMPARE(Labels(m), QStringList({"Verse", "M2"}));
    }

    void deleteMovesLaterMarkersDown() {
        CWaveDisplayMarkers m;
        m.SetAudioDuration(100.0);
        m.AddMarker("a", 1.0);
        m.AddMarker("b", 2.0);
        m.AddMarker("c", 3.0);
        // The pointer names a table slot, so after the deletion it sees the marker that moved into
        // slot 0.
        CWaveDisplayMarker* slot0 = m.GetMarkerPointer(0);
        m.DeleteMarker(0);
        QCOMPARE(Positions(m), QList<double>({2.0, 3.0}));
        QCOMPARE(slot0->m_csLabel, QString("b")); // the pointer names the slot
        // Indexes outside the table are ignored.
        m.DeleteMarker(5);
        m.DeleteMarker(-1);
        QCOMPARE(m.GetMarkerCount(), 2);
    }

    void badIndexes() {
        CWaveDisplayMarkers m;
        m.SetAudioDuration(100.0);
        m.AddMarker("", 1.0);
        // Any index past the last marker, negative or beyond the table gives -1.0 and a null
        // pointer.
        QCOMPARE(m.GetMarkerPosition(10), -1.0);
        QCOMPARE(m.GetMarkerPosition(-1), -1.0);
        QCOMPARE(m.GetMarkerPosition(1), -1.0);
        QVERIFY(m.GetMarkerPointer(10) == nullptr);
        QVERIFY(m.GetMarkerPointer(-1) == nullptr);
        QVERIFY(m.GetMarkerPointer(1) == nullptr);
    }

    void setMarkerPosition_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("accepted");
        // SetMarkerPosition does not clamp to the song: 150 s is stored in a 100 s song, 0 is
        // allowed, and a negative value, NaN or an index with no marker is refused.
        QTest::newRow("beyond end accepted") << 0 << 150.0 << true;
        QTest::newRow("zero accepted") << 0 << 0.0 << true;
        QTest::newRow("negative refused") << 0 << -0.1 << false;
        QTest::newRow("nan refused") << 0 << std::nan("") << false;
        QTest::newRow("bad index") << 1 << 5.0 << false;
    }
    void setMarkerPosition() {
        QFETCH(int, index);
        QFETCH(double, seconds);
        QFETCH(bool, accepted);
        CWaveDisplayMarkers m;
        m.SetAudioDuration(100.0);
        m.AddMarker("", 10.0);
        QCOMPARE(m.SetMarkerPosition(index, seconds), accepted);
        QCOMPARE(m.GetMarkerPosition(0), accepted ? seconds : 10.0);
    }

    void shifts_data() {
        QTest::addColumn<QList<double>>("before");
        QTest::addColumn<bool>("isCut");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<QList<double>>("after");
        QTest::addColumn<bool>("changed");
        // Cutting 10 to 20 deletes markers at both ends of the cut and inside it, and shifts 25
        // back to 15.
        QTest::newRow("cut 10..20") << QList<double>{5, 10, 15, 20, 25} << true << 10.0 << 20.0
                                    << QList<double>{5, 15} << true;
        QTest::newRow("cut touching nothing")
            << QList<double>{5, 8} << true << 10.0 << 20.0 << QList<double>{5, 8} << false;
        // Inserting 5 s at 10 leaves a marker exactly at 10 where it is and moves 12 to 17;
        // nothing after the point gives false.
        QTest::newRow("insert 5 s at 10")
            << QList<double>{10, 12} << false << 10.0 << 5.0 << QList<double>{10, 17} << true;
        QTest::newRow("insert after all")
            << QList<double>{1, 2} << false << 10.0 << 5.0 << QList<double>{1, 2} << false;
    }
    void shifts() {
        QFETCH(QList<double>, before);
        QFETCH(bool, isCut);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(QList<double>, after);
        QFETCH(bool, changed);
        CWaveDisplayMarkers m;
        m.SetAudioDuration(100.0);
        for (double p : before)
            QVERIFY(m.AddMarker("", p));
        const bool result = isCut ? m.ResetMarkersDelete(a, b) : m.ResetMarkersInsert(a, b);
        QCOMPARE(result, changed);
        QCOMPARE(Positions(m), after);
    }

    void loadKeepsEverySavedMarker() {
        // A drag can put two markers at the same time, or one past the song's end;
        // both must survive a save and a load.
        CWaveDisplayMarkers m;
        m.SetAudioDuration(100.0);
        QVERIFY(m.LoadMarker("A", 12.5));
        QVERIFY(m.LoadMarker("B", 12.5));
        QVERIFY(m.LoadMarker("C", 130.0));
        // A negative position is clamped to 0 and a NaN is refused; the empty label becomes M4
        // because the three labelled loads used up numbers 1 to 3.
        QVERIFY(m.LoadMarker("", -2.0));
        QVERIFY(!m.LoadMarker("D", std::nan("")));
        QCOMPARE(Positions(m), QList<double>({12.5, 12.5, 130.0, 0.0}));
        QCOMPARE(Labels(m), QStringList({"A", "B", "C", "M4"}));
    }

    void clear() {
        CWaveDisplayMarkers m;
        m.SetAudioDuration(100.0);
        m.AddMarker("", 1.0);
        // ClearMarkers also restarts the automatic numbering, so the next marker is M1.
        m.ClearMarkers();
        QCOMPARE(m.GetMarkerCount(), 0);
        m.AddMarker("", 1.0);
        QCOMPARE(Labels(m), QStringList({"M1"}));
    }
};

QTEST_GUILESS_MAIN(TestMarkerModel)
#include "tst_markermodel.moc"
