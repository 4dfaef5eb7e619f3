// The window's side of its scene: item bindings, signal connections, tooltips, the
// control states and the status line.
#include "app/quavoro3dlg.h"

#include "app/quavoro3dlg_form.h"
#include "app/statusline.h"
#include "engine/diracbass.h"

#include <QDebug>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QCursor>
#include <QEvent>
#include <QHelpEvent>
#include <QQuickItem>
#include <QToolTip>

namespace {

// One row of the connection table. The names are objectNames looked up by qmlObject, and signal
// and slot are strings built by SIGNAL() and SLOT(), so connectScene uses the string-based
// connect. A misspelt signal or slot is not caught at compile time; connect fails at run time with
// only a Qt warning.
struct SceneConnection {
    const char* sender;
    const char* signal; // SIGNAL() form
    const char* slot;   // SLOT() form
};

// In the order the window makes them.
const SceneConnection kSceneConnections[] = {
    {"closeButton", SIGNAL(clicked()), SLOT(on_closeButton_clicked())},
    {"maxButton", SIGNAL(clicked()), SLOT(on_maxButton_clicked())},
    {"minButton", SIGNAL(clicked()), SLOT(on_minButton_clicked())},
    {"openButton", SIGNAL(clicked()), SLOT(on_openButton_clicked())},
    {"openButton", SIGNAL(rightClicked()), SLOT(ShowRecentFilesMenu())},
    {"playButton", SIGNAL(clicked()), SLOT(on_playButton_clicked())},
    {"pauseButton", SIGNAL(clicked()), SLOT(on_pauseButton_clicked())},
    {"stopButton", SIGNAL(clicked()), SLOT(on_stopButton_clicked())},
    {"helpButton", SIGNAL(clicked()), SLOT(on_helpButton_clicked())},
    {"optionsButton", SIGNAL(clicked()), SLOT(on_optionsButton_clicked())},
    {"eqButton", SIGNAL(clicked()), SLOT(on_eqButton_clicked())},
    {"vocalReductionButton", SIGNAL(clicked()), SLOT(on_vocalReductionButton_clicked())},
    {"snifferButton", SIGNAL(clicked()), SLOT(on_snifferButton_clicked())},
    {"ripButton", SIGNAL(clicked()), SLOT(on_ripButton_clicked())},
    {"saveButton", SIGNAL(clicked()), SLOT(on_saveButton_clicked())},
    {"saveAsButton", SIGNAL(clicked()), SLOT(on_saveAsButton_clicked())},
    {"speakerLeftButton", SIGNAL(clicked()), SLOT(on_speakerLeftButton_clicked())},
    {"speakerRightButton", SIGNAL(clicked()), SLOT(on_speakerRightButton_clicked())},
    {"ptButton", SIGNAL(clicked()), SLOT(on_ptButton_clicked())},
    {"floatButton", SIGNAL(clicked()), SLOT(on_floatButton_clicked())},
    {"editButton", SIGNAL(clicked()), SLOT(on_editButton_clicked())},
    {"undoButton", SIGNAL(clicked()), SLOT(on_undoButton_clicked())},
    {"redoButton", SIGNAL(clicked()), SLOT(on_redoButton_clicked())},
    {"exportButton", SIGNAL(clicked()), SLOT(on_exportButton_clicked())},
    {"markerButton", SIGNAL(clicked()), SLOT(on_addMarkerButton_clicked())},
    {"scorellaButton", SIGNAL(clicked()), SLOT(on_scorellaButton_clicked())},
    {"loopStartButton", SIGNAL(clicked()), SLOT(on_loopStartButton_clicked())},
    {"loopEndButton", SIGNAL(clicked()), SLOT(on_loopEndButton_clicked())},
    {"loopEditButton", SIGNAL(clicked()), SLOT(on_loopEditButton_clicked())},
    {"loopDeleteButton", SIGNAL(clicked()), SLOT(on_loopDeleteButton_clicked())},
    {"loopPreviousLoopButton", SIGNAL(clicked()), SLOT(on_loopPreviousLoopButton_clicked())},
    {"loopNextLoopButton", SIGNAL(clicked()), SLOT(on_loopNextLoopButton_clicked())},
    {"loopBeginLoopButton", SIGNAL(clicked()), SLOT(on_loopBeginLoopButton_clicked())},
    {"loopEndLoopButton", SIGNAL(clicked()), SLOT(on_loopEndLoopButton_clicked())},
    {"headerMouseArea", SIGNAL(userPressed()), SLOT(on_header_pressed())},
    {"headerMouseArea", SIGNAL(userReleased()), SLOT(on_header_released())},
    {"pitchSlider", SIGNAL(valueIsChanged(double)), SLOT(on_sliderPitch_valueChanged(double))},
    {"tempoSlider", SIGNAL(valueIsChanged(double)), SLOT(on_sliderTempo_valueChanged(double))},
    {"zoomSlider", SIGNAL(valueIsChanged(double)), SLOT(on_sliderZoom_valueChanged(double))},
    {"volumeSlider", SIGNAL(valueIsChanged(double)), SLOT(on_sliderVolume_valueChanged(double))},
    {"positionSlider", SIGNAL(thumbMoved(double)), SLOT(on_sliderPosition_valueChanged(double))},
};

// The copied tooltip of the topmost item under scenePos, searched below `item`. Every
// subtree is searched: layout items (rows, panels) have no size of their own.
QString toolTipAt(QQuickItem* item, const QPointF& scenePos,
                  const QHash<const QObject*, QString>& tips) {
    // With equal z, later children are stacked above earlier ones, so walking the list backwards
    // meets the topmost child first. The z property itself is not consulted.
    const QList<QQuickItem*> children = item->childItems();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QQuickItem* child = *it;
        // A hidden item is skipped together with its whole subtree, so the buttons of a hidden
        // panel never give a tooltip.
        if (!child->isVisible())
            continue;
        // Descendants are searched before the child itself, so a nested item's tip wins over its
        // container's. For example, a button inside a panel that also has a tip gives the button's
        // text.
        const QString below = toolTipAt(child, scenePos, tips);
        if (!below.isEmpty())
            return below;
        // Only items that have a copied tip are hit-tested. mapFromScene turns the point into the
        // child's own coordinates for contains().
        const auto tip = tips.constFind(child);
        if (tip != tips.constEnd() && child->contains(child->mapFromScene(scenePos))) {
            // Buttons show their tooltip in the scene themselves.
            if (child->property("shownToolTip").isValid())
                return QString();
            return tip.value();
        }
    }
    // Nothing found gives an empty string, and the filter then hides any tooltip.
    return QString();
}

// Shows the tooltip copied for the scene item under the mouse.
class SceneToolTips : public QObject {
public:
    // Parented to the view, so it is deleted with the view. The hash is held by pointer, not
    // copied, so later changes by loadToolTips and setItemToolTip apply at the next hover. The
    // hash must outlive the view.
    SceneToolTips(QQuickWidget* view, const QHash<const QObject*, QString>* tips)
        : QObject(view), m_view(view), m_tips(tips) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only tooltip events on the view are handled, and only once a scene is loaded. Every
        // other event passes through untouched.
        if (watched != m_view || event->type() != QEvent::ToolTip || !m_view->rootObject())
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        // The event's position is in view coordinates and is used directly as the scene point for
        // the search from the root item.
        const QString tip = toolTipAt(m_view->rootObject(), QPointF(help->pos()), *m_tips);
        if (tip.isEmpty()) {
            // Hides a tooltip still showing from an earlier item, so no stale text stays under the
            // cursor.
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, m_view);
        }
        // True in both cases, so the view never handles the tooltip event itself.
        return true;
    }

private:
    QQuickWidget* m_view;
    const QHash<const QObject*, QString>* m_tips;
};

} // namespace

// Built once on the first call. These are the objectNames SetGUIStates enables or disables
// together. A name with no matching scene item is skipped there without a warning.
const QStringList& CQuavoro3Dlg::songControlNames() {
    static const QStringList names = {"saveButton",
                                      "saveAsButton",
                                      "exportButton",
                                      "editButton",
                                      "undoButton",
                                      "redoButton",
                                      "floatButton",
                                      "markerButton",
                                      "eqButton",
                                      "scorellaButton",
                                      "vocalReductionButton",
                                      "speakerLeftButton",
                                      "speakerRightButton",
                                      "playButton",
                                      "pauseButton",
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
                                      "zoomButton1",
                                      "zoomButton2",
                                      "zoomButton5",
                                      "zoomButton10",
                                      "zoomButton20",
                                      "zoomButtonAll",
                                      "zoomSlider",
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
                                      "volumeSlider",
                                      "positionSlider",
                                      "loopStartButton",
                                      "loopEndButton",
                                      "loopEditButton",
                                      "loopDeleteButton",
                                      "loopBeginLoopButton",
                                      "loopEndLoopButton",
                                      "loopPreviousLoopButton",
                                      "loopNextLoopButton",
                                      "ptButton"};
    return names;
}

void CQuavoro3Dlg::loadToolTips() {
    qDebug() << "loadToolTips()";
    // Without a loaded scene this returns early and keeps the previous hash.
    QQuickItem* root = ui->m_formView->rootObject();
    if (!root)
        return;
    // Cleared first, so after a scene reload no entry points at an item of the old scene.
    m_hashToolTips.clear();
    // findChildren walks the whole QObject tree below the root, not only the visual children.
    const QList<QQuickItem*> items = root->findChildren<QQuickItem*>();
    for (QQuickItem* item : items) {
        const QString tip = item->property("toolTipText").toString();
        if (!tip.isEmpty()) {
            m_hashToolTips.insert(item, tip);
            // Items that draw their own tooltip receive the same text, so both paths show
            // identical words.
            if (item->property("shownToolTip").isValid())
                item->setProperty("shownToolTip", tip);
        }
        // No scene item takes keyboard focus or input-method text.
        item->setActiveFocusOnTab(false);
        // Applied to every item, whether it has a tip or not.
        item->setFlag(QQuickItem::ItemAcceptsInputMethod, false);
    }
    // The filter is installed once. Later calls only refill the hash, which the filter reads
    // through its pointer.
    if (!m_pToolTipFilter) {
        m_pToolTipFilter = new SceneToolTips(ui->m_formView, &m_hashToolTips);
        ui->m_formView->installEventFilter(m_pToolTipFilter);
    }
}

// For an item whose toolTipText changed after loadToolTips. This works on any object, including
// one loadToolTips never saw.
void CQuavoro3Dlg::setItemToolTip(QObject* item) {
    if (!item)
        return;
    const QString tip = item->property("toolTipText").toString();
    // An empty text drops the entry, so toolTipAt no longer stops at this item.
    if (tip.isEmpty())
        m_hashToolTips.remove(item);
    else
        m_hashToolTips.insert(item, tip);
    if (item->property("shownToolTip").isValid())
        item->setProperty("shownToolTip", tip);
}

QString CQuavoro3Dlg::itemToolTip(const QObject* item) const {
    // An item without a tip gives an empty string.
    return m_hashToolTips.value(item);
}

// Each pointer is null when no scene is loaded or no object has that name. With duplicate names,
// findChild returns one of them. This must run again after a scene reload, or the pointers keep
// naming objects of the old scene.
void CQuavoro3Dlg::bindSceneItems() {
    QQuickItem* root = ui->m_formView->rootObject();
    auto find = [root](const char* name) -> QObject* {
        return root ? root->findChild<QObject*>(QLatin1String(name)) : nullptr;
    };
    closeButton = find("closeButton");
    openButton = find("openButton");
    playButton = find("playButton");
    stopButton = find("stopButton");
    pauseButton = find("pauseButton");
    helpButton = find("helpButton");
    saveButton = find("saveButton");
    saveAsButton = find("saveAsButton");
    exportButton = find("exportButton");
    pitchSlider = find("pitchSlider");
    tempoSlider = find("tempoSlider");
    volumeSlider = find("volumeSlider");
    zoomSlider = find("zoomSlider");
    positionSlider = find("positionSlider");
    headerText = find("headerText");
    pitchText = find("pitchText");
    tempoText = find("tempoText");
    volumeText = find("volumeText");
    zoomText = find("zoomText");
    currentPositionText = find("currentPositionText");
    processingPersentText = find("processingPersentText");
}

void CQuavoro3Dlg::connectScene() {
    // Connections are made in table order. Each call adds them again, so calling twice makes every
    // slot run twice per signal.
    for (const SceneConnection& c : kSceneConnections) {
        QObject* sender = qmlObject(QLatin1String(c.sender));
        if (!sender) {
            // A missing item costs only its own connections; the remaining rows are still
            // connected.
            qWarning() << "scene has no item" << c.sender;
            continue;
        }
        connect(sender, c.signal, this, c.slot);
    }
}

void CQuavoro3Dlg::SetGUIStates() {
    // Every song control is disabled while no audio copy is set, and all are enabled together once
    // one is.
    const bool disabled = !m_cAppFilePaths.IsSetAudioCopy();
    for (const QString& name : songControlNames()) {
        QObject* item = nullptr;
        // Play, pause and stop use the pointers bound by bindSceneItems. Every other name is
        // looked up in the scene on each call. Controls not in the list, such as open or close,
        // are left as they are.
        if (name == QLatin1String("playButton"))
            item = playButton;
        else if (name == QLatin1String("pauseButton"))
            item = pauseButton;
        else if (name == QLatin1String("stopButton"))
            item = stopButton;
        else
            item = qmlObject(name);
        if (item)
            item->setProperty("disabled", disabled);
    }
}

void CQuavoro3Dlg::ShowFileStats() {
    qDebug() << "ShowFileStats";
    StatusLineFacts facts;
    facts.name = m_cAppFilePaths.GetProjectFilenameExtension();
    // A new, never-saved project shows the name of the song open in the engine instead of the
    // placeholder project name.
    if (facts.name == QLatin1String("Untitled.qvp") && isSongOpenInEngine())
        facts.name = m_cAppFilePaths.GetAudioOriginalFilenameExtension();
    facts.saved = IsProjectSaved();
    facts.bitrateKbps = m_nBitrate;
    facts.sampleRateHz = m_nSampleRate;
    facts.bytesPerSample = m_nBytesPerSample;
    facts.channels = m_nChannels;
    facts.fileSizeBytes = m_nFileSize;
    // Without a bound header item the facts are gathered but shown nowhere.
    if (headerText)
        headerText->setProperty("text", StatusLineText(facts));
}

bool CQuavoro3Dlg::isSongOpenInEngine() const {
    // With no player this is false, not a crash.
    return m_pcdbPlayer && m_pcdbPlayer->IsAudioFileOpen();
}

void CQuavoro3Dlg::RefreshSceneHover() {
    QQuickWidget* view = ui ? ui->m_formView : nullptr;
    if (!view)
        return;
    // A synthetic leave clears every hover state first. The move below then lets the scene
    // recompute hover for a cursor that has not moved.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    const QPoint global = QCursor::pos();
    const QPoint local = view->mapFromGlobal(global);
    // With the cursor outside the view, only the leave is sent and everything stays un-hovered.
    if (!view->rect().contains(local))
        return;
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
}
