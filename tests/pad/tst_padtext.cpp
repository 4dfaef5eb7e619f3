/*
 * Registers a Qt Test class that declares no test slots, so running it performs no checks.
 */
#include <QtTest>
class TestPadText : public QObject { Q_OBJECT };
QTEST_MAIN(TestPadText)
#include "tst_padtext.moc"
