import QtQuick

// A two-state button with picture sets stem1 ("pos1") and stem2 ("pos2"); set 2 may take
// another of its pictures as its normal one.
CheckButton {
    property string stem1
    property string stem2
    property string normalSuffix2: "-U"
    source: "qrc:/images/res/" + stem1 + "-U.bmp"
    normalImage1: "qrc:/images/res/" + stem1 + "-U.bmp"
    pressedImage1: "qrc:/images/res/" + stem1 + "-D.bmp"
    hoveredImage1: "qrc:/images/res/" + stem1 + "-F.bmp"
    disabledImage1: "qrc:/images/res/" + stem1 + "-X.bmp"
    normalImage2: "qrc:/images/res/" + stem2 + normalSuffix2 + ".bmp"
    pressedImage2: "qrc:/images/res/" + stem2 + "-D.bmp"
    hoveredImage2: "qrc:/images/res/" + stem2 + "-F.bmp"
    disabledImage2: "qrc:/images/res/" + stem2 + "-X.bmp"
}
