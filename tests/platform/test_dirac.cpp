/*
 * Registers a Qt test class without a GUI whose only slot checks nothing.
 */
#include <QtTest>
class TestDirac : public QObject {
    Q_OBJECT private slots : void placeholder() {}
};
QTEST_GUILESS_MAIN(TestDirac)
#include "test_dirac.moc"
