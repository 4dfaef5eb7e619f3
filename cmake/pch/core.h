// Precompiled for every target that uses Qt: the Qt Core headers most files include,
// whose parsing is most of a file's compile time.
// The whole module: every test includes it through <QtTest>, and parsing it there cost
// each test file a second.
#include <QtCore/QtCore>
