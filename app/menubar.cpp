// The window-wide actions (logging switch, the nine edit operations, Close) and the
// menu bar with its seven menus. One action object per operation serves the menu,
// the edit popup and the shortcut. Every slot decides for itself what to do when
// there is no song.
#include "app/quavoro3dlg.h"

#include <QAction>
#include <QDebug>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {
struct MenuItem {
    const char* text;
    const char* shortcut; // empty: none
    const char* slot;     // SLOT() form; null for an existing action
    QAction* action;
};
} // namespace

void CQuavoro3Dlg::createActionsAndMenus() {
    // 1. Logging switch: only its key reaches it.
    auto* logAction = new QAction(this);
    logAction->setObjectName(QStringLiteral("actionToggleLog"));
    logAction->setShortcut(QKeySequence(QStringLiteral("Alt+Shift+L")));
    connect(logAction, &QAction::triggered, this, &CQuavoro3Dlg::toggleLog);
    addAction(logAction);

    // 2. The nine edit actions.
    createEditActions();

    // 3. The bar is the window's own, above the scene: Linux desktops have no screen
    // menu bar to hold a parentless one (a platform menu bar is used where there is one).
    m_pMenuBar = new QMenuBar(this);
    m_pMenuBar->setObjectName(QStringLiteral("menuBar"));
    setMenuBar(m_pMenuBar);

    // 4. Close.
    auto* closeAction = new QAction(this);
    closeAction->setObjectName(QStringLiteral("actionClose"));
    closeAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(closeAction, &QAction::triggered, this, &CQuavoro3Dlg::on_closeButton_clicked);
    closeAction->setText(QStringLiteral("Close"));
    addAction(closeAction);

    // 5. The menus.
    auto addMenu = [this](const char* title, std::initializer_list<MenuItem> items) {
        auto* menu = new QMenu(QString::fromUtf8(title), this);
        menu->setObjectName(QString::fromUtf8(title).toLower() + QStringLiteral("Menu"));
        for (const MenuItem& item : items) {
            if (item.action) {
                menu->addAction(item.action);
                continue;
            }
            QAction* a = menu->addAction(QString::fromUtf8(item.text));
            a->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
            const QByteArray slot = QMetaObject::normalizedSignature(item.slot + 1);
            if (metaObject()->indexOfSlot(slot.constData()) >= 0) {
                connect(a, SIGNAL(triggered()), this, item.slot);
            } else {
                // Its window is not part of this build yet.
                a->setEnabled(false);
            }
        }
        m_pMenuBar->addMenu(menu);
        return menu;
    };

    addMenu("File",
            {
                {"Create New Instance", "", SLOT(on_createNewInstance()), nullptr},
                {"Open", "Ctrl+O", SLOT(on_openButton_clicked()), nullptr},
                {"Open Audio from Video", "", SLOT(on_openAudioFromVideoButton_clicked()), nullptr},
                {"Open Audio Track", "", SLOT(on_openAudioTrackButton_clicked()), nullptr},
                {"Open Recent", "", SLOT(ShowRecentFilesMenu()), nullptr},
                {"Close", "", nullptr, closeAction},
                {"Save Project", "Ctrl+S", SLOT(on_saveButton_clicked()), nullptr},
                {"Save Project As", "Ctrl+Shift+S", SLOT(on_saveAsButton_clicked()), nullptr},
                {"Export Current Loop", "", SLOT(OnMenuExportcurrentloop()), nullptr},
                {"Export All Loops", "", SLOT(OnMenuExportallloops()), nullptr},
                {"Export Entire Song", "", SLOT(OnMenuExportsong()), nullptr},
                {"Rip CD", "", SLOT(on_ripButton_clicked()), nullptr},
                {"Eject CD", "", SLOT(on_ejectCDButton_clicked()), nullptr},
            });
    addMenu("Playback", {
                            {"Play", "", SLOT(on_playButton_clicked()), nullptr},
                            {"Stop", "", SLOT(on_stopButton_clicked()), nullptr},
                            {"Pause", "", SLOT(on_pauseButton_clicked()), nullptr},
                        });
    // Undo and Redo from the menu are the user's (false), never the pad's.
    QMenu* edit = addMenu("Edit", {});
    QAction* undo = edit->addAction(QStringLiteral("Undo"));
    undo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    connect(undo, &QAction::triggered, this, [this] { on_undoButton_clicked(false); });
    QAction* redo = edit->addAction(QStringLiteral("Redo"));
    redo->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));
    connect(redo, &QAction::triggered, this, [this] { on_redoButton_clicked(false); });
    for (QAction* a :
         {m_pActionCut, m_pActionCopy, m_pActionPaste, m_pActionDelete, m_pActionChangeVolume,
          m_pActionInsertSilence, m_pActionSilenceHighlighted, m_pActionFadeIn, m_pActionFadeOut})
        edit->addAction(a);
    addMenu(
        "Loop",
        {
            {"Set Starting Loop Point", "B", SLOT(on_loopStartButton_clicked()), nullptr},
            {"Set Ending Loop Point", "N", SLOT(on_loopEndButton_clicked()), nullptr},
            {"Jump To Starting Loop Point", "", SLOT(on_loopBeginLoopButton_clicked()), nullptr},
            {"Jump To Ending Loop Point", "", SLOT(on_loopEndLoopButton_clicked()), nullptr},
            {"Jump Forward To Next Starting Loop Point", "L", SLOT(on_loopNextLoopButton_clicked()),
             nullptr},
            {"Jump Back To Next Starting Loop Point", ";",
             SLOT(on_loopPreviousLoopButton_clicked()), nullptr},
            {"Zoom In", "", SLOT(ZoomHalf()), nullptr},
            {"Zoom Out", "", SLOT(ZoomDouble()), nullptr},
            {"Zoom All the Way Out", "", SLOT(ZoomAll()), nullptr},
            {"Edit Loop Settings", "", SLOT(on_loopEditButton_clicked()), nullptr},
        });
    addMenu("View",
            {
                {"Show Equalizer", "", SLOT(on_eqButton_clicked()), nullptr},
                {"Show Vocal Reduction", "", SLOT(on_vocalReductionButton_clicked()), nullptr},
                {"Show Scorella", "", SLOT(on_scorellaButton_clicked()), nullptr},
                {"Show Sniffer", "", SLOT(on_snifferButton_clicked()), nullptr},
                {"Folder Options", "", SLOT(on_optionsButton_clicked()), nullptr},
            });
    addMenu("Window",
            {
                {"Minimize", "", SLOT(on_minButton_clicked()), nullptr},
                {"Maximize", "", SLOT(showMaximized()), nullptr},
                {"Normal Size", "", SLOT(showNormal()), nullptr},
                {"Bring All to Front", "", SLOT(on_bringToFrontButton_clicked()), nullptr},
            });
    addMenu("Help", {
                        {"Quavoro Help Desk", "", SLOT(OnMenuHelpHd()), nullptr},
                        {"Quavoro Training Videos", "", SLOT(OnMenuHelpTv()), nullptr},
                        {"Quavoro Quick Start Guide", "", SLOT(OnMenuHelpQsg()), nullptr},
                    });
}
