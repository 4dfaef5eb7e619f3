// Precompiled for the test programs that use Qt Widgets: the Widgets set and Qt Test,
// whose headers (with Qt Gui's test parts) every test file included for a second or
// more of its compile.
#include "widgets.h"

#include <QtTest>

// Qt Test chooses how QTEST_MAIN records the test's build folder from a macro that
// each test program defines on its command line with its own folder, which a shared
// header cannot hold: the choice is made again where the macro is used.
#undef QTEST_SET_MAIN_SOURCE_PATH
#define QTEST_SET_MAIN_SOURCE_PATH QTest::setMainSourcePath(__FILE__, QT_TESTCASE_BUILDDIR);
