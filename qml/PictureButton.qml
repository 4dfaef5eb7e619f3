import QtQuick

// A button whose four pictures share the stem: "-U" normal, "-D" pressed, "-F" under the
// mouse, "-X" disabled.
Button {
    property string stem
    source: "qrc:/images/res/" + stem + "-U.bmp"
    normalImage: "qrc:/images/res/" + stem + "-U.bmp"
    pressedImage: "qrc:/images/res/" + stem + "-D.bmp"
    hoveredImage: "qrc:/images/res/" + stem + "-F.bmp"
    disabledImage: "qrc:/images/res/" + stem + "-X.bmp"
}
