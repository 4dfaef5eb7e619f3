// The main window's scene and its components, loaded on their own.
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QtTest>

// Loads the main window's QML scene once, into one QQuickWidget that every test shares. QtTest
// runs the slots in their declared order, so initialValues sees the untouched scene. Later tests
// that change sliders or button states set several of them back when done.
class SceneTest : public QObject {
    Q_OBJECT

private:
    // Made in initTestCase and deleted in cleanupTestCase.
    QQuickWidget* m_view = nullptr;
    // Searches the whole tree under the root item by objectName. It returns null when no item has
    // that name, and most callers use the result unchecked.
    QQuickItem* item(const char* name) const {
        return m_view->rootObject()->findChild<QQuickItem*>(QLatin1String(name));
    }
    // With the root sized to the view, scene coordinates are the widget's own coordinates, which
    // is what QTest's mouse functions take.
    QPoint centreOf(QQuickItem* i) const {
        return i->mapToScene(QPointF(i->width() / 2, i->height() / 2)).toPoint();
    }
    // A press and release at the item's centre, so whatever is topmost at that point receives it.
    void click(QQuickItem* i, Qt::MouseButton b = Qt::LeftButton) {
        QTest::mouseClick(m_view, b, Qt::NoModifier, centreOf(i));
    }

private slots:
    void initTestCase() {
        // Registers the compiled-in resources so the qrc:/qml and :/images paths used below
        // resolve.
        Q_INIT_RESOURCE(quavoro_ui);
        m_view = new QQuickWidget;
        // The root follows the view's size, so the layout expectations depend on the 950 by 550
        // size set below.
        m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        m_view->setSource(QUrl(QStringLiteral("qrc:/qml/Quavoro3Dlg.qml")));
        // The first load error, if any, becomes the failure message.
        QVERIFY2(m_view->errors().isEmpty(), qPrintable(m_view->errors().value(0).toString()));
        m_view->resize(950, 550);
        m_view->show();
        // Mouse events reach the scene only once the window is shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_view));
    }
    void cleanupTestCase() { delete m_view; }

    // One row per objectName, tagged with the name itself, so a failure names the missing item.
    void objectNames_data() {
        QTest::addColumn<QString>("name");
        const char* names[] = {"headerMouseArea",
                               "headerText",
                               "minButton",
                               "maxButton",
                               "closeButton",
                               "openButton",
                               "saveButton",
                               "saveAsButton",
                               "exportButton",
                               "ripButton",
                               "editButton",
                               "undoButton",
                               "redoButton",
                               "floatButton",
                               "markerButton",
                               "eqButton",
                               "scorellaButton",
                               "snifferButton",
                               "vocalReductionButton",
                               "optionsButton",
                               "helpButton",
                               "speakerLeftButton",
                               "speakerRightButton",
                               "pauseButton",
                               "playButton",
                               "stopButton",
                               "repeatButton",
                               "tempoBigPlus",
                               "tempoSmallPlus",
                               "tempoSmallMinus",
                               "tempoBigMinus",
                               "tempo20",
                               "tempo30",
                               "tempo40",
                               "tempo50",
                               "tempo75",
                               "tempoDefault",
                               "tempoSlider",
                               "tempoText",
                               "zoomButton1",
                               "zoomButton2",
                               "zoomButton5",
                               "zoomButton10",
                               "zoomButton20",
                               "zoomButtonAll",
                               "zoomSlider",
                               "zoomText",
                               "pitchBigPlus",
                               "pitchSmallPlus",
                               "pitchSmallMinus",
                               "pitchBigMinus",
                               "pitchPlus",
                               "pitch2nd",
                               "pitch3nd",
                               "pitch4nd",
                               "pitch5nd",
                               "pitchoct",
                               "pitchDefault",
                               "pitchSlider",
                               "pitchText",
                               "volumeSlider",
                               "volumeText",
                               "positionSlider",
                               "currentPositionText",
                               "processingPersentText",
                               "loopStartButton",
                               "loopEndButton",
                               "loopEditButton",
                               "loopDeleteButton",
                               "loopBeginLoopButton",
                               "loopEndLoopButton",
                               "loopPreviousLoopButton",
                               "loopNextLoopButton",
                               "ptButton",
                               "chartArea",
                               "chartContainer"};
        for (const char* n : names)
            QTest::newRow(n) << QString::fromLatin1(n);
    }
    void objectNames() {
        QFETCH(QString, name);
        QQuickItem* i = m_view->rootObject()->findChild<QQuickItem*>(name);
        QVERIFY2(i, qPrintable(name));
        // Each named item must exist and be visible in the first shown state.
        QVERIFY(i->isVisible());
    }

    void initialValues_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        // Tags each row "name.property", e.g. "tempoText.text".
        auto row = [](const char* n, const char* p, const QVariant& v) {
            QTest::newRow((QByteArray(n) + "." + p).constData())
                << QString::fromLatin1(n) << QString::fromLatin1(p) << v;
        };
        row("headerText", "text", QStringLiteral("Quavoro"));
        row("tempoText", "text", QStringLiteral("Tempo: 100%"));
        row("zoomText", "text", QStringLiteral("Zoom: All"));
        row("pitchText", "text", QStringLiteral("Pitch: 0.00"));
        row("volumeText", "text", QStringLiteral("Volume: 50%"));
        row("currentPositionText", "text", QStringLiteral("0:00 * 0:00"));
        row("processingPersentText", "text", QString());
        row("maxButton", "state", QStringLiteral("pos1"));
        row("floatButton", "state", QStringLiteral("pos2"));
        row("speakerLeftButton", "state", QStringLiteral("pos1"));
        row("speakerRightButton", "state", QStringLiteral("pos1"));
        row("repeatButton", "state", QStringLiteral("pos1"));
        row("pitchPlus", "state", QStringLiteral("pos1"));
        row("ptButton", "state", QStringLiteral("pos2"));
        // All five sliders start with the range 1 to 200, value 1, and enabled.
        for (const char* s :
             {"tempoSlider", "zoomSlider", "pitchSlider", "volumeSlider", "positionSlider"}) {
            row(s, "minimum", 1.0);
            row(s, "maximum", 200.0);
            row(s, "value", 1.0);
            row(s, "disabled", false);
        }
        row("openButton", "toolTipText",
            QStringLiteral("Open an Audio or QVP file (right-click for recent files)"));
        row("floatButton", "toolTipText",
            QStringLiteral("Toggle Song Position indicator between Fixed and Float mode "));
        row("pitch4nd", "toolTipText", QStringLiteral("Set Pitch to a Perfect 4th, or 5 S Steps"));
        row("zoomButton1", "toolTipText", QStringLiteral("Display 1 second of Wave Data"));
        row("currentPositionText", "toolTipText",
            QStringLiteral("Current Song Position /  Total Song Length"));
        row("ptButton", "toolTipText",
            QStringLiteral("Toggle between Performance and Transcribe Mode [Transcribe]"));
        row("minButton", "toolTipText", QString());
        // Step buttons repeat while held; preset buttons such as tempo20 do not.
        row("tempoBigPlus", "repeatedEvents", true);
        row("tempo20", "repeatedEvents", false);
        row("playButton", "width", 65.0);
        row("pauseButton", "height", 49.0);
        row("openButton", "width", 46.0);
        row("openButton", "height", 48.0);
    }
    void initialValues() {
        QFETCH(QString, name);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QQuickItem* i = m_view->rootObject()->findChild<QQuickItem*>(name);
        QVERIFY(i);
        // Read through the meta-object by name. An invalid QVariant means the item has no such
        // property at all, which is told apart from one holding a wrong value.
        const QVariant actual = i->property(property.toLatin1().constData());
        QVERIFY2(actual.isValid(), "no such property");
        // Numbers are compared as doubles, so a property that comes back with another numeric
        // type, such as int, still matches the real value in the row.
        if (value.typeId() == QMetaType::Double)
            QCOMPARE(actual.toDouble(), value.toDouble());
        else
            QCOMPARE(actual, value);
    }

    void layout() {
        // The scene fills the view; the frame and its container sit at their margins.
        QQuickItem* area = item("chartArea");
        QQuickItem* container = item("chartContainer");
        // chartArea in scene coordinates; with the 950 by 550 view this is (80, 93, 850, 247).
        const QRectF a = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
        QCOMPARE(a, QRectF(80, 93, 950 - 100, 550 - 303));
        const QRectF c =
            container->mapRectToScene(QRectF(0, 0, container->width(), container->height()));
        // The container comes to (90, 96, 830, 241).
        QCOMPARE(c, QRectF(90, 96, 950 - 120, 550 - 309));
        QQuickItem* play = item("playButton");
        // 550 - 629 + 459 is 380, so the play button's top-left must sit at (337, 380).
        QCOMPARE(play->mapToScene(QPointF(0, 0)), QPointF(337, 550 - 629 + 459));
        QQuickItem* position = item("positionSlider");
        // The position slider's width, 830, equals the container's width.
        QCOMPARE(position->width(), 950.0 - 120.0);
    }

    void pictures() {
        // Every picture the scene shows was drawn and loads.
        const QList<QQuickItem*> items = m_view->rootObject()->findChildren<QQuickItem*>();
        // The lower bound on checked keeps the loop from passing when no picture is found at all.
        int checked = 0;
        for (QQuickItem* i : items) {
            // Any item with a non-empty source is treated as a picture, and its status must show
            // it loaded.
            const QUrl source = i->property("source").toUrl();
            if (source.isEmpty())
                continue;
            QCOMPARE(i->property("status").toInt(), 1); // Image.Ready
            ++checked;
        }
        QVERIFY(checked > 70);
        // Six stems times four suffixes gives 24 images, read straight from the resources. The
        // suffixes are the states buttonPictureFollowsState walks: -U idle, -F under the mouse, -D
        // pressed, -X disabled.
        for (const char* stem :
             {"open", "max_alt", "speakerR", "Loopnext_loop", "pt_P", "pitch3rd"})
            for (const char* suffix : {"-U", "-D", "-F", "-X"})
                QVERIFY(!QImage(QStringLiteral(":/images/res/%1%2.bmp")
                                    .arg(QLatin1String(stem), QLatin1String(suffix)))
                             .isNull());
        // Fixed sizes of a few pictures, and the icon must give a 32 by 32 pixmap.
        QCOMPARE(QImage(QStringLiteral(":/images/res/TopBand.bmp")).size(), QSize(1600, 56));
        QCOMPARE(QImage(QStringLiteral(":/images/res/Slider2Thumb.bmp")).size(), QSize(13, 15));
        QCOMPARE(QImage(QStringLiteral(":/images/res/GraphEdgeTop.bmp")).height(), 9);
        QCOMPARE(QImage(QStringLiteral(":/images/res/GraphEdgeLeft.bmp")).width(), 10);
        QVERIFY(!QIcon(QStringLiteral(":/images/res/Quavoro3.ico")).pixmap(32, 32).isNull());
    }

    void buttonPictureFollowsState() {
        QQuickItem* b = item("ripButton");
        const QString base = QStringLiteral("qrc:/images/res/rip");
        // (5, 300) lies outside the button, so it starts idle. QTRY_COMPARE polls because the
        // picture follows hover and press events rather than changing at once.
        QTest::mouseMove(m_view, QPoint(5, 300));
        QTRY_COMPARE(b->property("source").toString(), base + "-U.bmp");
        QTest::mouseMove(m_view, centreOf(b));
        QTRY_COMPARE(b->property("source").toString(), base + "-F.bmp");
        QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(b));
        QTRY_COMPARE(b->property("source").toString(), base + "-D.bmp");
        QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(b));
        // Disabling shows -X even right after the release; enabling again and moving away brings
        // back -U.
        b->setProperty("disabled", true);
        QTRY_COMPARE(b->property("source").toString(), base + "-X.bmp");
        b->setProperty("disabled", false);
        QTest::mouseMove(m_view, QPoint(5, 300));
        QTRY_COMPARE(b->property("source").toString(), base + "-U.bmp");
    }

    // The left button emits only clicked and the right only rightClicked; while disabled, both are
    // ignored. The button is enabled again at the end.
    void clicksAndRightClicks() {
        QQuickItem* b = item("optionsButton");
        QSignalSpy clicked(b, SIGNAL(clicked()));
        QSignalSpy right(b, SIGNAL(rightClicked()));
        click(b);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(right.count(), 0);
        click(b, Qt::RightButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(right.count(), 1);
        b->setProperty("disabled", true);
        click(b);
        click(b, Qt::RightButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(right.count(), 1);
        b->setProperty("disabled", false);
    }

    void checkButtonFlipsBeforeLaterHandlers() {
        QQuickItem* b = item("maxButton");
        // A receiver connected after the scene was made reads the state already flipped.
        auto readState = QObject::connect(b, SIGNAL(clicked()), this, SLOT(recordState()));
        // The returned connection lets the test disconnect before the disabled checks.
        // m_stateSender must be set before the first click, since recordState reads the state
        // through it.
        m_stateSender = b;
        click(b);
        click(b);
        click(b);
        QObject::disconnect(readState);
        // From the starting pos1, three clicks record pos2, pos1, pos2.
        QCOMPARE(m_states, QStringList({"pos2", "pos1", "pos2"}));
        QCOMPARE(b->property("state").toString(), QStringLiteral("pos2"));
        // In pos2 the picture comes from the max_alt set.
        QCOMPARE(b->property("source").toString().contains("max_alt"), true);
        b->setProperty("state", "pos1");
        // Disabled: no click, no flip, the disabled picture of the current state.
        b->setProperty("disabled", true);
        click(b);
        QCOMPARE(b->property("state").toString(), QStringLiteral("pos1"));
        // max-X in pos1, and max_alt-X once the state is pos2.
        QCOMPARE(b->property("source").toString(), QStringLiteral("qrc:/images/res/max-X.bmp"));
        b->setProperty("state", "pos2");
        QCOMPARE(b->property("source").toString(), QStringLiteral("qrc:/images/res/max_alt-X.bmp"));
        b->setProperty("disabled", false);
        // Back to enabled and pos1, the state it had on load.
        b->setProperty("state", "pos1");
        QCOMPARE(m_states.size(), 3);
    }

    void speakerAndRepeatSecondSets() {
        QQuickItem* s = item("speakerLeftButton");
        // normalImage2 of speakerLeftButton and repeatButton, and normalImage of ptButton, must
        // name exactly these files.
        QCOMPARE(s->property("normalImage2").toString(),
                 QStringLiteral("qrc:/images/res/speakerL-X.bmp"));
        QQuickItem* r = item("repeatButton");
        QCOMPARE(r->property("normalImage2").toString(),
                 QStringLiteral("qrc:/images/res/repeat-D.bmp"));
        QCOMPARE(item("ptButton")->property("normalImage").toString(),
                 QStringLiteral("qrc:/images/res/pt_P-U.bmp"));
    }

    void sliderClampAndHandle() {
        QQuickItem* s = item("tempoSlider");
        QQuickItem* handle = s->findChild<QQuickItem*>(QStringLiteral("handle"));
        QVERIFY(handle);
        // The spy counts valueIsChanged, the slider's report of a new value.
        QSignalSpy spy(s, SIGNAL(valueIsChanged(double)));
        s->setProperty("minimum", 1000);
        s->setProperty("maximum", 40000);
        s->setProperty("value", 10000);
        QCOMPARE(s->property("value").toDouble(), 10000.0);
        const double xMax = s->property("xMax").toInt();
        // xMax is the handle's travel: slider width less handle width less 2 pixels on each side.
        // The handle sits at 2 + (value - minimum) * xMax / (maximum - minimum); for 10000 in
        // 1000..40000, that is 2 + 9000/39000 of xMax.
        QCOMPARE(xMax, s->width() - handle->width() - 4);
        QCOMPARE(handle->x(), 2 + (10000.0 - 1000.0) * xMax / 39000.0);
        spy.clear();
        // Beyond the end: the end value, reported once.
        s->setProperty("value", 40100);
        QCOMPARE(s->property("value").toDouble(), 40000.0);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toDouble(), 40000.0);
        // The handle goes to 2 + xMax, the end of its travel.
        QCOMPARE(handle->x(), 2 + xMax);
        // Beyond the end again: the value did not change, nothing is reported.
        s->setProperty("value", 40100);
        QCOMPARE(s->property("value").toDouble(), 40000.0);
        QCOMPARE(spy.count(), 1);
        spy.clear();
        // Below the start, the value clamps to the minimum, 1000, and the handle goes to 2.
        s->setProperty("value", -5);
        QCOMPARE(s->property("value").toDouble(), 1000.0);
        QCOMPARE(handle->x(), 2.0);
        spy.clear();
        s->setProperty("value", 1000); // unchanged: nothing reported
        QCOMPARE(spy.count(), 0);
        // Raising the minimum above the value clamps and reports.
        s->setProperty("minimum", 2000);
        QCOMPARE(s->property("value").toDouble(), 2000.0);
        // The exact number of reports is left open; only the last must carry 2000.
        QVERIFY(spy.count() >= 1);
        QCOMPARE(spy.last().at(0).toDouble(), 2000.0);
        // An empty range puts the handle at the start.
        s->setProperty("maximum", 2000);
        s->setProperty("value", 2000);
        // Moving the minimum away and back forces a recompute with maximum equal to minimum, where
        // the position formula would divide by zero. The handle must sit at 2.
        s->setProperty("minimum", 1999);
        s->setProperty("minimum", 2000);
        QCOMPARE(handle->x(), 2.0);
        // Restores the starting range 1..200 and value 1: minimum first, then maximum, then value.
        s->setProperty("minimum", 1);
        s->setProperty("maximum", 200);
        s->setProperty("value", 1);
    }

    void unclampedSliders() {
        for (const char* name : {"volumeSlider", "positionSlider"}) {
            QQuickItem* s = item(name);
            QQuickItem* handle = s->findChild<QQuickItem*>(QStringLiteral("handle"));
            QSignalSpy spy(s, SIGNAL(valueIsChanged(double)));
            s->setProperty("minimum", 0);
            s->setProperty("maximum", 100);
            // These sliders take 150 beyond a maximum of 100 and report it unchanged. width -
            // handle - 2 equals 2 + xMax, so the handle stops at the track's end while the value
            // runs past it.
            s->setProperty("value", 150);
            QCOMPARE(s->property("value").toDouble(), 150.0);
            QCOMPARE(spy.last().at(0).toDouble(), 150.0);
            // The handle stays inside the track.
            QCOMPARE(handle->x(), s->width() - handle->width() - 2);
            s->setProperty("value", 50);
            const double xMax = s->property("xMax").toInt();
            // At 50 in 0..100, the handle sits halfway: 2 + xMax / 2.
            QCOMPARE(handle->x(), 2 + 50.0 * xMax / 100.0);
        }
        QQuickItem* v = item("volumeSlider");
        QQuickItem* knob = v->findChild<QQuickItem*>(QStringLiteral("handle"));
        // The volume knob's picture follows the value: knob-left at 0, knob-right at 100, knob-mid
        // at 50. The slider is left at 50 in 0..100.
        v->setProperty("value", 0);
        QVERIFY(knob->property("source").toString().endsWith("knob-left.bmp"));
        v->setProperty("value", 100);
        QVERIFY(knob->property("source").toString().endsWith("knob-right.bmp"));
        v->setProperty("value", 50);
        QVERIFY(knob->property("source").toString().endsWith("knob-mid.bmp"));
    }

    void positionSliderDragReportsThumbMoved() {
        QQuickItem* s = item("positionSlider");
        QQuickItem* handle = s->findChild<QQuickItem*>(QStringLiteral("handle"));
        s->setProperty("minimum", 0);
        s->setProperty("maximum", 1000);
        s->setProperty("value", 0);
        QSignalSpy moved(s, SIGNAL(thumbMoved(double)));
        s->setProperty("value", 500); // the program's write: no thumbMoved
        QCOMPARE(moved.count(), 0);
        s->setProperty("value", 0);
        const QPoint start = centreOf(handle);
        QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, start);
        // Ten moves of 20 pixels drag the handle up to 200 pixels to the right.
        for (int dx = 20; dx <= 200; dx += 20)
            QTest::mouseMove(m_view, start + QPoint(dx, 0));
        QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, start + QPoint(200, 0));
        QVERIFY(moved.count() >= 5);
        const double xMax = s->property("xMax").toInt();
        // The inverse of the handle formula with minimum 0: value = 1000 * (x - 2) / xMax. Both
        // the value and the last thumbMoved must match it, and more than 100 shows the drag really
        // moved the handle.
        const double expected = 1000.0 * (handle->x() - 2) / xMax;
        QCOMPARE(s->property("value").toDouble(), expected);
        QCOMPARE(moved.last().at(0).toDouble(), expected);
        QVERIFY(expected > 100);
        // Disabled: the handle takes no drag.
        s->setProperty("disabled", true);
        moved.clear();
        const QPoint at = centreOf(handle);
        QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(m_view, at + QPoint(60, 0));
        QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, at + QPoint(60, 0));
        QCOMPARE(moved.count(), 0);
        QCOMPARE(s->property("value").toDouble(), expected);
        s->setProperty("disabled", false);
    }

    void presetsAndSteps() {
        QQuickItem* tempo = item("tempoSlider");
        tempo->setProperty("minimum", 1000);
        tempo->setProperty("maximum", 40000);
        tempo->setProperty("value", 10000);
        const struct {
            const char* button;
            double value;
        } presets[] = {{"tempo20", 2000}, {"tempo30", 3000}, {"tempo40", 4000},
                       {"tempo50", 5000}, {"tempo75", 7500}, {"tempoDefault", 10000}};
        // Each tempo preset sets a fixed value in the 1000..40000 range; tempoDefault gives back
        // 10000.
        for (const auto& p : presets) {
            click(item(p.button));
            QCOMPARE(tempo->property("value").toDouble(), p.value);
        }
        const struct {
            const char* button;
            double delta;
        } steps[] = {{"tempoBigPlus", 100},
                     {"tempoSmallPlus", 1},
                     {"tempoSmallMinus", -1},
                     {"tempoBigMinus", -100}};
        // Starting from 10000 after tempoDefault, the steps give 10100, 10101, 10100, 10000.
        for (const auto& s : steps) {
            const double before = tempo->property("value").toDouble();
            // The spy sits on the step button, not the slider.
            QSignalSpy repeated(item(s.button), SIGNAL(repeatedClick()));
            click(item(s.button));
            QCOMPARE(repeated.count(), 1); // a short click is one step
            QCOMPARE(tempo->property("value").toDouble(), before + s.delta);
        }
        QQuickItem* pitch = item("pitchSlider");
        pitch->setProperty("minimum", -2400);
        pitch->setProperty("maximum", 2400);
        pitch->setProperty("value", 0);
        const struct {
            const char* button;
            double value;
        } intervals[] = {{"pitch2nd", 200},
                         {"pitch3nd", 400},
                         {"pitch4nd", 500},
                         {"pitch5nd", 700},
                         {"pitchoct", 1200}};
        // Intervals give 200, 400, 500, 700 and 1200, all positive while pitchPlus is in pos1.
        for (const auto& i : intervals) {
            click(item(i.button));
            QCOMPARE(pitch->property("value").toDouble(), i.value);
        }
        QQuickItem* plus = item("pitchPlus");
        click(item("pitch5nd"));
        click(plus); // flips to "pos2" and negates
        QCOMPARE(plus->property("state").toString(), QStringLiteral("pos2"));
        QCOMPARE(pitch->property("value").toDouble(), -700.0);
        // In pos2 every interval gives its negative, ending at -1200 after pitchoct.
        for (const auto& i : intervals) {
            click(item(i.button));
            QCOMPARE(pitch->property("value").toDouble(), -i.value);
        }
        click(item("pitch5nd"));
        // pitch5nd gives -700, and flipping back to pos1 negates it to 700.
        click(plus);
        QCOMPARE(plus->property("state").toString(), QStringLiteral("pos1"));
        QCOMPARE(pitch->property("value").toDouble(), 700.0);
        click(item("pitchDefault"));
        QCOMPARE(pitch->property("value").toDouble(), 0.0);
        // pitchDefault resets to 0, big plus adds 100, and small minus takes 1, giving 99.
        click(item("pitchBigPlus"));
        QCOMPARE(pitch->property("value").toDouble(), 100.0);
        click(item("pitchSmallMinus"));
        QCOMPARE(pitch->property("value").toDouble(), 99.0);

        QQuickItem* zoom = item("zoomSlider");
        zoom->setProperty("minimum", 1);
        zoom->setProperty("maximum", 60);
        const struct {
            const char* button;
            double value;
        } zooms[] = {{"zoomButton1", 1},
                     {"zoomButton2", 2},
                     {"zoomButton5", 5},
                     {"zoomButton10", 10},
                     {"zoomButton20", 20}};
        for (const auto& z : zooms) {
            click(item(z.button));
            QCOMPARE(zoom->property("value").toDouble(), z.value);
        }
        // zoomButtonAll sets the zoom to the maximum, here 60.
        click(item("zoomButtonAll"));
        QCOMPARE(zoom->property("value").toDouble(), 60.0);
        // Already at the maximum: still reported.
        QSignalSpy spy(zoom, SIGNAL(valueIsChanged(double)));
        // Unlike writing an unchanged value to a slider (see sliderClampAndHandle), this click
        // still emits valueIsChanged.
        click(item("zoomButtonAll"));
        QVERIFY(!spy.isEmpty());
        QCOMPARE(spy.last().at(0).toDouble(), 60.0);
    }

    void holdToRepeat() {
        QQuickItem* tempo = item("tempoSlider");
        tempo->setProperty("minimum", 1000);
        tempo->setProperty("maximum", 40000);
        tempo->setProperty("value", 10000);
        QQuickItem* plus = item("tempoBigPlus");
        QSignalSpy repeated(plus, SIGNAL(repeatedClick()));
        QSignalSpy reported(tempo, SIGNAL(valueIsChanged(double)));
        QElapsedTimer held;
        QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(plus));
        held.start();
        // Five ticks of 200 ms while held, then one more at the release.
        QTRY_COMPARE_WITH_TIMEOUT(repeated.count(), 5, 3000);
        // Up to 3000 ms are allowed for the five ticks; at least 900 ms elapsed shows they came
        // spread over time, not all at once.
        QVERIFY(held.elapsed() >= 900);
        QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(plus));
        QCOMPARE(repeated.count(), 6);
        // Six steps of 100 from 10000 give 10600.
        QCOMPARE(tempo->property("value").toDouble(), 10600.0);
        QCOMPARE(reported.count(), 6); // each step reported on its own

        // Disabled: holding changes nothing.
        plus->setProperty("disabled", true);
        repeated.clear();
        QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(plus));
        // Held 450 ms, long enough for two 200 ms ticks had the button been enabled.
        QTest::qWait(450);
        QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, centreOf(plus));
        QCOMPARE(repeated.count(), 0);
        QCOMPARE(tempo->property("value").toDouble(), 10600.0);
        plus->setProperty("disabled", false);
    }

    void headerSignals() {
        QQuickItem* header = item("headerMouseArea");
        QSignalSpy pressed(header, SIGNAL(userPressed()));
        QSignalSpy released(header, SIGNAL(userReleased()));
        // (300, 12) lies on the header. pressed is emitted on the press, and released only at the
        // release.
        QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 12));
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(released.count(), 0);
        QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(300, 12));
        QCOMPARE(released.count(), 1);
    }

public slots:
    // Called through the connection made in checkButtonFlipsBeforeLaterHandlers; it records the
    // sender's state as it is when clicked reaches this slot.
    void recordState() { m_states << m_stateSender->property("state").toString(); }

private:
    QObject* m_stateSender = nullptr;
    // Collects the states recorded across the three clicks.
    QStringList m_states;
};

// QQuickWidget is a QWidget, so this test runs under a widget application rather than a GUI-less
// one.
QTEST_MAIN(SceneTest)
#include "tst_scene.moc"
