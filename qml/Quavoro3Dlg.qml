import QtQuick

// The main window's scene. The window binds its items by objectName, connects their
// signals and drives them through their properties; the step and preset buttons
// change the sliders here, which report to the window through valueIsChanged.
Rectangle {
    id: root
    width: 700
    height: 400
    color: "#16181c"

    BorderImage {
        id: background
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        source: "qrc:/images/res/BackgroundNoHoles.bmp"
        border.left: 940
        border.bottom: 400

        Image {
            x: 0
            y: 0
            width: 1600
            height: 56
            source: "qrc:/images/res/TopBand.bmp"
        }
    }

    Item {
        id: chartArea
        objectName: "chartArea"
        anchors.fill: parent
        anchors.leftMargin: 80
        anchors.topMargin: 93
        anchors.rightMargin: 20
        anchors.bottomMargin: 210

        Image {
            source: "qrc:/images/res/GraphEdgeLeft.bmp"
            x: 0
            y: 10
            width: 10
            height: parent.height - 20
        }
        Image {
            source: "qrc:/images/res/GraphEdgeRight.bmp"
            x: parent.width - 10
            y: 10
            width: 10
            height: parent.height - 20
        }
        Image {
            source: "qrc:/images/res/GraphEdgeTop.bmp"
            x: 10
            y: 0
            width: parent.width - 20
            height: 9
        }
        Image {
            source: "qrc:/images/res/GraphEdgeBottom.bmp"
            x: 10
            y: parent.height - 9
            width: parent.width - 20
            height: 9
        }
        Image {
            source: "qrc:/images/res/GraphCornerTL.bmp"
            x: 0
            y: 0
            height: 10
        }
        Image {
            source: "qrc:/images/res/GraphCornerTR.bmp"
            x: parent.width - width
            y: 0
            height: 10
        }
        Image {
            source: "qrc:/images/res/GraphCornerBL.bmp"
            x: 0
            y: parent.height - 10
            height: 10
        }
        Image {
            source: "qrc:/images/res/GraphCornerBR.bmp"
            x: parent.width - width
            y: parent.height - 10
            height: 10
        }

        // The waveform view lies over this item.
        Item {
            id: chartContainer
            objectName: "chartContainer"
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.topMargin: 3
            anchors.bottomMargin: 3
        }
    }

    Image {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 24
        source: "qrc:/images/res/TitleBar.bmp"
        fillMode: Image.TileVertically

        MouseArea {
            id: headerMouseArea
            objectName: "headerMouseArea"
            anchors.fill: parent

            signal userPressed()
            signal userReleased()

            onPressed: {
                console.log("pressed")
                userPressed()
            }
            onReleased: userReleased()
            // A grab taken away (a box, another window) ends the drag like a release.
            onCanceled: userReleased()
        }

        Text {
            id: headerText
            objectName: "headerText"
            x: 5
            y: 5
            color: "white"
            text: "Quavoro"
            font.pointSize: 10
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: 5
            y: 5
            spacing: 10

            PictureButton {
                id: minButton
                objectName: "minButton"
                stem: "min"
            }
            PictureCheckButton {
                id: maxButton
                objectName: "maxButton"
                stem1: "max"
                stem2: "max_alt"
                state: "pos1"
            }
            PictureButton {
                id: closeButton
                objectName: "closeButton"
                stem: "close"
            }
        }
    }

    Row {
        x: 80
        y: 30
        spacing: 3

        PictureButton {
            id: openButton
            objectName: "openButton"
            width: 46
            height: 48
            stem: "open"
            toolTipText: "Open an Audio or QVP file (right-click for recent files)"
        }
        PictureButton {
            id: saveButton
            objectName: "saveButton"
            width: 46
            height: 48
            stem: "save"
            toolTipText: "Save changes to a QVP file"
        }
        PictureButton {
            id: saveAsButton
            objectName: "saveAsButton"
            width: 46
            height: 48
            stem: "save_as"
            toolTipText: "Save a QVP file with a new name"
        }
        PictureButton {
            id: exportButton
            objectName: "exportButton"
            width: 46
            height: 48
            stem: "export"
            toolTipText: "Export changes to an Audio file"
        }
        PictureButton {
            id: ripButton
            objectName: "ripButton"
            width: 46
            height: 48
            stem: "rip"
            toolTipText: "Rip Track(s) from a CD"
        }
    }

    Row {
        x: 350
        y: 30
        spacing: 3

        PictureButton {
            id: editButton
            objectName: "editButton"
            width: 46
            height: 48
            stem: "edit"
            toolTipText: "Perform edits on an Audio File"
        }
        PictureButton {
            id: undoButton
            objectName: "undoButton"
            width: 46
            height: 48
            stem: "undo"
            toolTipText: "Undo previous changes"
        }
        PictureButton {
            id: redoButton
            objectName: "redoButton"
            width: 46
            height: 48
            stem: "redo"
            toolTipText: "Reapply previously undone changes"
        }
    }

    Row {
        x: 510
        y: 30
        spacing: 3

        PictureCheckButton {
            id: floatButton
            objectName: "floatButton"
            width: 46
            height: 48
            stem1: "float"
            stem2: "fixed"
            state: "pos2"
            toolTipText: "Toggle Song Position indicator between Fixed and Float mode "
        }
        PictureButton {
            id: markerButton
            objectName: "markerButton"
            width: 46
            height: 48
            stem: "marker"
            toolTipText: "Insert an informational Marker"
        }
        PictureButton {
            id: eqButton
            objectName: "eqButton"
            width: 46
            height: 48
            stem: "eq"
            toolTipText: "Open the EQ Window"
        }
        PictureButton {
            id: scorellaButton
            objectName: "scorellaButton"
            width: 46
            height: 48
            stem: "scorella"
            toolTipText: "Open the Scorella"
        }
        PictureButton {
            id: snifferButton
            objectName: "snifferButton"
            width: 46
            height: 48
            stem: "sniffer"
            toolTipText: "Open the Sniffer Window"
        }
        PictureButton {
            id: vocalReductionButton
            objectName: "vocalReductionButton"
            width: 46
            height: 48
            stem: "vocal_reduction"
            toolTipText: "Open the Vocal Reduction controls"
        }
    }

    Row {
        x: 820
        y: 30
        spacing: 3

        PictureButton {
            id: optionsButton
            objectName: "optionsButton"
            width: 46
            height: 48
            stem: "options"
            toolTipText: "Change Various Program Options and Settings"
        }
        PictureButton {
            id: helpButton
            objectName: "helpButton"
            width: 46
            height: 48
            stem: "help"
            toolTipText: "Help and Links to Useful Resources"
        }
    }

    PictureCheckButton {
        id: speakerLeftButton
        objectName: "speakerLeftButton"
        x: 15
        y: 120
        stem1: "speakerL"
        stem2: "speakerL"
        normalSuffix2: "-X"
        state: "pos1"
        toolTipText: "Toggle Left Channel On/Off"
    }

    Item {
        id: bottomPart
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 629

        PictureCheckButton {
            id: speakerRightButton
            objectName: "speakerRightButton"
            x: 15
            y: 345
            stem1: "speakerR"
            stem2: "speakerR"
            normalSuffix2: "-X"
            state: "pos1"
            toolTipText: "Toggle Right Channel On/Off"
        }
        PictureButton {
            id: pauseButton
            objectName: "pauseButton"
            x: 284
            y: 475
            width: 49
            height: 49
            stem: "pause"
            toolTipText: "Pause"
        }
        PictureButton {
            id: playButton
            objectName: "playButton"
            x: 337
            y: 459
            width: 65
            height: 65
            stem: "play"
            toolTipText: "Play"
        }
        PictureButton {
            id: stopButton
            objectName: "stopButton"
            x: 403
            y: 475
            width: 49
            height: 49
            stem: "stop"
            toolTipText: "Stop"
        }
        PictureCheckButton {
            id: repeatButton
            objectName: "repeatButton"
            x: 460
            y: 490
            stem1: "repeat"
            stem2: "repeat"
            normalSuffix2: "-D"
            state: "pos1"
            toolTipText: "Toggle Repeat Play On or Off"
        }

        Item {
            id: tempoPanel
            x: 90
            y: 550

            Column {
                spacing: 1

                PictureButton {
                    id: tempoBigPlus
                    objectName: "tempoBigPlus"
                    stem: "plus-big"
                    repeatedEvents: true
                    toolTipText: "Increase Tempo by 1% (hold to repeat)"
                    onRepeatedClick: tempoSlider.value = tempoSlider.value + 100
                }
                PictureButton {
                    id: tempoSmallPlus
                    objectName: "tempoSmallPlus"
                    stem: "plus-small"
                    repeatedEvents: true
                    toolTipText: "Increase Tempo by 0.01% (hold to repeat)"
                    onRepeatedClick: tempoSlider.value = tempoSlider.value + 1
                }
                PictureButton {
                    id: tempoSmallMinus
                    objectName: "tempoSmallMinus"
                    stem: "minus-small"
                    repeatedEvents: true
                    toolTipText: "Decrease Tempo by 0.01% (hold to repeat)"
                    onRepeatedClick: tempoSlider.value = tempoSlider.value - 1
                }
                PictureButton {
                    id: tempoBigMinus
                    objectName: "tempoBigMinus"
                    stem: "minus-big"
                    repeatedEvents: true
                    toolTipText: "Decrease Tempo by 1% (hold to repeat)"
                    onRepeatedClick: tempoSlider.value = tempoSlider.value - 100
                }
            }

            Text {
                id: tempoText
                objectName: "tempoText"
                x: 25
                y: 0
                color: "white"
                text: "Tempo: 100%"
            }
            Slider {
                id: tempoSlider
                objectName: "tempoSlider"
                x: 25
                y: 17
                width: 133
                height: 30
                minimum: 1
                maximum: 200
                value: 1
                toolTipText: "Adjust the Tempo by variable amounts"
            }

            Row {
                x: 25
                y: 40
                spacing: 2

                PictureButton {
                    id: tempo20
                    objectName: "tempo20"
                    stem: "Tempo20"
                    toolTipText: "Set the Tempo to 20%"
                    onClicked: tempoSlider.value = 2000
                }
                PictureButton {
                    id: tempo30
                    objectName: "tempo30"
                    stem: "Tempo30"
                    toolTipText: "Set the Tempo to 30%"
                    onClicked: tempoSlider.value = 3000
                }
                PictureButton {
                    id: tempo40
                    objectName: "tempo40"
                    stem: "Tempo40"
                    toolTipText: "Set the Tempo to 40%"
                    onClicked: tempoSlider.value = 4000
                }
                PictureButton {
                    id: tempo50
                    objectName: "tempo50"
                    stem: "Tempo50"
                    toolTipText: "Set the Tempo to 50%"
                    onClicked: tempoSlider.value = 5000
                }
                PictureButton {
                    id: tempo75
                    objectName: "tempo75"
                    stem: "Tempo75"
                    toolTipText: "Set the Tempo to 75%"
                    onClicked: tempoSlider.value = 7500
                }
                PictureButton {
                    id: tempoDefault
                    objectName: "tempoDefault"
                    stem: "default"
                    toolTipText: "Reset the Tempo to 100%"
                    onClicked: tempoSlider.value = 10000
                }
            }
        }


        Item {
            id: zoomPanel
            x: 290
            y: 550

            Text {
                id: zoomText
                objectName: "zoomText"
                x: 5
                y: 0
                color: "white"
                text: "Zoom: All"
            }
            Slider {
                id: zoomSlider
                objectName: "zoomSlider"
                x: 5
                y: 17
                width: 153
                height: 30
                minimum: 1
                maximum: 200
                value: 1
                toolTipText: "Adjust the Zoom by variable amounts"
            }

            Row {
                x: 5
                y: 40
                spacing: 2

                PictureButton {
                    id: zoomButton1
                    objectName: "zoomButton1"
                    stem: "Zoom1"
                    toolTipText: "Display 1 second of Wave Data"
                    onClicked: zoomSlider.value = 1
                }
                PictureButton {
                    id: zoomButton2
                    objectName: "zoomButton2"
                    stem: "Zoom2"
                    toolTipText: "Display 2 second of Wave Data"
                    onClicked: zoomSlider.value = 2
                }
                PictureButton {
                    id: zoomButton5
                    objectName: "zoomButton5"
                    stem: "Zoom5"
                    toolTipText: "Display 5 second of Wave Data"
                    onClicked: zoomSlider.value = 5
                }
                PictureButton {
                    id: zoomButton10
                    objectName: "zoomButton10"
                    stem: "Zoom10"
                    toolTipText: "Display 10 second of Wave Data"
                    onClicked: zoomSlider.value = 10
                }
                PictureButton {
                    id: zoomButton20
                    objectName: "zoomButton20"
                    stem: "Zoom20"
                    toolTipText: "Display 20 second of Wave Data"
                    onClicked: zoomSlider.value = 20
                }
                PictureButton {
                    id: zoomButtonAll
                    objectName: "zoomButtonAll"
                    stem: "Zoomall"
                    toolTipText: "Display All the Wave Data"
                    onClicked: {
                        // Through maximum - 1 so that the maximum is reported even when already set.
                        zoomSlider.value = zoomSlider.maximum - 1
                        zoomSlider.value = zoomSlider.maximum
                    }
                }
            }
        }


        Item {
            id: pitchPanel
            x: 470
            y: 550

            Column {
                spacing: 1

                PictureButton {
                    id: pitchBigPlus
                    objectName: "pitchBigPlus"
                    stem: "plus-big"
                    repeatedEvents: true
                    toolTipText: "Increase the Pitch by S Step (hold to repeat)"
                    onRepeatedClick: pitchSlider.value = pitchSlider.value + 100
                }
                PictureButton {
                    id: pitchSmallPlus
                    objectName: "pitchSmallPlus"
                    stem: "plus-small"
                    repeatedEvents: true
                    toolTipText: "Increase the Pitch by 1 Cent (hold to repeat)"
                    onRepeatedClick: pitchSlider.value = pitchSlider.value + 1
                }
                PictureButton {
                    id: pitchSmallMinus
                    objectName: "pitchSmallMinus"
                    stem: "minus-small"
                    repeatedEvents: true
                    toolTipText: "Decrease the Pitch by 1 Cent (hold to repeat)"
                    onRepeatedClick: pitchSlider.value = pitchSlider.value - 1
                }
                PictureButton {
                    id: pitchBigMinus
                    objectName: "pitchBigMinus"
                    stem: "minus-big"
                    repeatedEvents: true
                    toolTipText: "Decrease the Pitch by S Step (hold to repeat)"
                    onRepeatedClick: pitchSlider.value = pitchSlider.value - 100
                }
            }

            Text {
                id: pitchText
                objectName: "pitchText"
                x: 25
                y: 0
                color: "white"
                text: "Pitch: 0.00"
            }
            Slider {
                id: pitchSlider
                objectName: "pitchSlider"
                x: 25
                y: 17
                width: 153
                height: 30
                minimum: 1
                maximum: 200
                value: 1
                toolTipText: "Adjust the Pitch by variable amounts"
            }

            Row {
                x: 25
                y: 40
                spacing: 2

                PictureCheckButton {
                    id: pitchPlus
                    objectName: "pitchPlus"
                    stem1: "pitchplus"
                    stem2: "pitchminus"
                    state: "pos1"
                    toolTipText: "Toggle between Increase or Decrease Pitch Presets"
                    onClicked: pitchSlider.value = -pitchSlider.value
                }
                PictureButton {
                    id: pitch2nd
                    objectName: "pitch2nd"
                    stem: "pitch2nd"
                    toolTipText: "Set Pitch to a Major 2nd, or 2 S Steps"
                    onClicked: pitchSlider.value = pitchPlus.state === "pos2" ? -200 : 200
                }
                PictureButton {
                    id: pitch3nd
                    objectName: "pitch3nd"
                    stem: "pitch3rd"
                    toolTipText: "Set Pitch to a Major 3rd, or 4 S Steps"
                    onClicked: pitchSlider.value = pitchPlus.state === "pos2" ? -400 : 400
                }
                PictureButton {
                    id: pitch4nd
                    objectName: "pitch4nd"
                    stem: "pitch4th"
                    toolTipText: "Set Pitch to a Perfect 4th, or 5 S Steps"
                    onClicked: pitchSlider.value = pitchPlus.state === "pos2" ? -500 : 500
                }
                PictureButton {
                    id: pitch5nd
                    objectName: "pitch5nd"
                    stem: "pitch5th"
                    toolTipText: "Set Pitch to a Perfect 5th, or 7 S Steps"
                    onClicked: pitchSlider.value = pitchPlus.state === "pos2" ? -700 : 700
                }
                PictureButton {
                    id: pitchoct
                    objectName: "pitchoct"
                    stem: "pitchoct"
                    toolTipText: "Set Pitch to 1 Octave, or 12 S Steps"
                    onClicked: pitchSlider.value = pitchPlus.state === "pos2" ? -1200 : 1200
                }
                PictureButton {
                    id: pitchDefault
                    objectName: "pitchDefault"
                    stem: "default"
                    toolTipText: "Reset the Pitch to 0 (off)"
                    onClicked: pitchSlider.value = 0
                }
            }
        }


        Item {
            id: volumePanel
            x: 510
            y: 485

            Text {
                id: volumeText
                objectName: "volumeText"
                x: 5
                y: 0
                color: "white"
                text: "Volume: 50%"
            }
            VolumeSlider {
                id: volumeSlider
                objectName: "volumeSlider"
                x: 5
                y: 17
                width: 143
                height: 30
                minimum: 1
                maximum: 200
                value: 1
                toolTipText: "Adjust the Volume Level"
            }
        }


        SliderBig {
            id: positionSlider
            objectName: "positionSlider"
            x: 100
            y: 435
            width: parent.width - 120
            height: 25
            minimum: 1
            maximum: 200
            value: 1
            toolTipText: ""
        }

        Text {
            id: currentPositionText
            objectName: "currentPositionText"
            x: 700
            y: 493
            color: "white"
            text: "0:00 * 0:00"
            font.family: "Arial"
            font.pointSize: 17
            property string toolTipText: "Current Song Position /  Total Song Length"
        }
        Text {
            id: processingPersentText
            objectName: "processingPersentText"
            x: 700
            y: 460
            color: "white"
            text: ""
            font.family: "Arial"
            font.pointSize: 10
        }
        PictureButton {
            id: loopStartButton
            objectName: "loopStartButton"
            x: 695
            y: 560
            stem: "Loopstart"
            toolTipText: "Set a Beginning Loop Point"
        }
        PictureButton {
            id: loopEndButton
            objectName: "loopEndButton"
            x: 695
            y: 587
            stem: "Loopend"
            toolTipText: "Set an Ending Loop Point"
        }
        PictureButton {
            id: loopBeginLoopButton
            objectName: "loopBeginLoopButton"
            x: 770
            y: 546
            stem: "Loopbegin_loop"
            toolTipText: "Jump Back to Beginning of Loop"
        }
        PictureButton {
            id: loopEndLoopButton
            objectName: "loopEndLoopButton"
            x: 805
            y: 546
            stem: "Loopend_loop"
            toolTipText: "Jump Forward to End of Loop (or, advance through Loops)"
        }
        PictureButton {
            id: loopPreviousLoopButton
            objectName: "loopPreviousLoopButton"
            x: 770
            y: 580
            stem: "Loopprevious_loop"
            toolTipText: "Jump Backward to Previous Loop"
        }
        PictureButton {
            id: loopNextLoopButton
            objectName: "loopNextLoopButton"
            x: 805
            y: 580
            stem: "Loopnext_loop"
            toolTipText: "Jump Forward to Next Loop"
        }
        PictureButton {
            id: loopEditButton
            objectName: "loopEditButton"
            x: 843
            y: 560
            stem: "Loopedit"
            toolTipText: "Open Loop Edit Window on the Current Loop"
        }
        PictureButton {
            id: loopDeleteButton
            objectName: "loopDeleteButton"
            x: 843
            y: 587
            stem: "Loopdelete"
            toolTipText: "Delete the Current Loop"
        }
        PictureCheckButton {
            id: ptButton
            objectName: "ptButton"
            x: 20
            y: 430
            stem1: "pt_T"
            stem2: "pt_P"
            state: "pos2"
            toolTipText: "Toggle between Performance and Transcribe Mode [Transcribe]"
        }
        Text {
            x: 25
            y: 455
            color: "white"
            font.pointSize: 10
            text: "P"
        }
        Text {
            x: 60
            y: 455
            color: "white"
            font.pointSize: 10
            text: "T"
        }
    }
}
