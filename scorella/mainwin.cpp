// Construction of the pad's window, its tool bars and its close behaviour.

#include "scorella/scorellamainwin.h"

#include "scorella/globals.h"
#include "scorella/scorellascene.h"
#include "scorella/scorellaview.h"
#include "ui_ScorellaMainWin.h"

#include <QAction>
#include <QBitmap>
#include <QCloseEvent>
#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMenu>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>

namespace {
// A strip of tool-bar pictures, its corner colour made transparent.
QPixmap loadStrip(const QString& resource) {
    // A resource that fails to load gives a null pixmap, returned without a mask, and every slot
    // copied from it is null as well.
    QPixmap strip(resource);
    if (!strip.isNull())
        strip.setMask(strip.createHeuristicMask(true));
    return strip;
}

QRect slotRect(const QPixmap& strip, int nSlots, int nSlot) {
    // Integer division: a 162-pixel strip in 8 slots gives w = 20 and slot 3 at x = 60, and the
    // last 2 pixels go unused.
    const int w = strip.width() / nSlots;
    return QRect(nSlot * w, 0, w, strip.height());
}
} // namespace

ScorellaMainWin::ScorellaMainWin(QWidget* parent)
    : QMainWindow(parent), ui(new Ui_ScorellaMainWin), m_cPrinter(QPrinter::ScreenResolution) {
    m_nPageCount = 0;
    ui->setupUi(this);
    ui->textEdit->hide();

    // addApplicationFont returns -1 when the file is missing or unreadable. The result is only
    // logged, and the window is built either way.
    const int nFontId =
        QFontDatabase::addApplicationFont(QCoreApplication::applicationDirPath() + "/Musica.ttf");
    qDebug() << "add font :" << nFontId;
    qDebug() << QFontDatabase::applicationFontFamilies(nFontId);

    m_pSymRefButton = nullptr;
    m_bRestMode = false;
    resize(826, 704);

    // The globals are set before the scene and the tool bars are built, so both already hold the
    // window and the folder while those are constructed.
    scorella::g_pMainWin = this;
    scorella::g_csINIPath = QCoreApplication::applicationDirPath();
    qDebug() << "program folder" << scorella::g_csINIPath;

    // The socket's signals are connected before the connection attempt below, so a connect that
    // completes at once still reaches onQVConnect.
    connect(&m_cSocket, &QLocalSocket::readyRead, this, &ScorellaMainWin::onQVData);
    connect(&m_cSocket, &QLocalSocket::connected, this, &ScorellaMainWin::onQVConnect);
    connect(&m_cSocket, &QLocalSocket::disconnected, this, &ScorellaMainWin::onQVDisconnected);

    // The scene has no parent; the destructor deletes it.
    m_pScene = new ScorellaScene(nullptr);
    ui->graphicsView->setScene(m_pScene);

    constructBitmapSymbols();

    connect(ui->graphicsView, &ScorellaView::scrolled, this, &ScorellaMainWin::onViewScroll);

    // connectActions looks up every action by key in the hashes these builders fill, so it must
    // run after all three. The menu actions come from the menus built inside them.
    buildToolBar1();
    buildToolBar3();
    buildToolBar2();
    connectActions();

    connect(ui->pb_insertPage, &QPushButton::clicked, this, &ScorellaMainWin::OnInsertPageClicked);
    connect(ui->pb_deletePAge, &QPushButton::clicked, this, &ScorellaMainWin::OnMenuDeletePage);
    connect(ui->sb_page, &QSpinBox::valueChanged, this, &ScorellaMainWin::OnSetCurPage);

    ui->graphicsView->centerOn(0, 0);
    m_bQuickTextMode = false;

    setWindowState(Qt::WindowActive);

    // The only connection attempt: a server that starts later is not noticed.
    const QString csAddress = linkAddress();
    m_cSocket.connectToServer(csAddress, QIODevice::ReadWrite);
    qDebug() << "link to" << csAddress;

    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
    setFocusPolicy(Qt::ClickFocus);
    // A Control released over a tool bar, a menu or a box never reaches the scene.
    qApp->installEventFilter(this);
}

ScorellaMainWin::~ScorellaMainWin() {
    // The application-wide filter goes first, so no event reaches a window that is being torn
    // down.
    qApp->removeEventFilter(this);
    // Dropping the socket's connections to this window keeps disconnectFromServer from reaching
    // onQVDisconnected, which would queue endWithoutQuavoro for a window being destroyed.
    m_cSocket.disconnect(this);
    m_cSocket.disconnectFromServer();
    m_cSocket.close();
    // The view lets go of the scene first: its scroll bars would otherwise report a
    // scroll to onViewScroll while the scene is half destroyed.
    disconnect(ui->graphicsView, nullptr, this, nullptr);
    ui->graphicsView->setScene(nullptr);
    // m_pScene is cleared before the delete, so code reached during the scene's destruction finds
    // no scene rather than one half destroyed.
    ScorellaScene* pScene = m_pScene;
    m_pScene = nullptr;
    delete pScene;
    delete ui;
    // Reset only while it still names this window.
    if (scorella::g_pMainWin == this)
        scorella::g_pMainWin = nullptr;
}

QString ScorellaMainWin::linkAddress() {
    // An empty variable counts as unset.
    const QString csEnv = qEnvironmentVariable("QUAVORO_PAD_SOCKET");
    if (!csEnv.isEmpty())
        return csEnv;
    return PadDefaultServerPath();
}

QToolButton* ScorellaMainWin::constructToolButton(const QIcon& icon, QMenu* menu) {
    // Created without a parent; the tool bar takes it over in addWidget.
    auto* button = new QToolButton();
    button->setIcon(icon);
    if (menu)
        button->setMenu(menu);
    // InstantPopup opens the menu on any click, with no separate default action.
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

void ScorellaMainWin::buildToolBar1() {
    const QPixmap strip = loadStrip(":images/ToolBar1-HighColor.bmp");
    // The keys 0 to 7 follow the slot order in the strip.
    for (int i = 0; i < 8; ++i) {
        QAction* a = ui->toolBar1->addAction(QIcon(strip.copy(slotRect(strip, 8, i))), QString());
        m_hashToolActions.insert(i, a);
    }
}

void ScorellaMainWin::buildToolBar3() {
    const QPixmap strip = loadStrip(":images/ToolBar3-HighColor.bmp");
    for (int i = 0; i < 4; ++i) {
        const QIcon icon(strip.copy(slotRect(strip, 4, i)));
        // Slot 2 becomes the menu button and gets no key, so this bar's keys are 512, 513 and 515.
        if (i == 2) {
            QToolButton* button = constructToolButton(icon, constructMenuSymRef());
            m_pSymRefButton = button;
            ui->toolBar3->addWidget(button);
        } else {
            m_hashToolActions.insert(512 + i, ui->toolBar3->addAction(icon, QString()));
        }
    }
}

void ScorellaMainWin::buildToolBar2() {
    const QPixmap notes = loadStrip(":images/ToolBar2-HighColor.bmp");
    const QPixmap rests = loadStrip(":images/ToolBar2-HighColor-B.bmp");
    // Slots 2 to 5 carry the clef, tempo, time signature and flat/sharp menus. Every other slot
    // becomes an action keyed 256 plus its slot, so slot 9 is 265.
    m_nTb2ButtonCount = 20;
    for (int i = 0; i < m_nTb2ButtonCount; ++i) {
        const QRect r = slotRect(notes, m_nTb2ButtonCount, i);
        const QPixmap note = notes.copy(r);
        if (i >= 2 && i <= 5) {
            QMenu* menu = nullptr;
            switch (i) {
            case 2:
                menu = constructMenuClef();
                break;
            case 3:
                menu = constructMenuTempo();
                break;
            case 4:
                menu = constructMenuTimesig();
                break;
            default:
                menu = constructMenuFlatsharp();
                break;
            }
            ui->toolBar2->addWidget(constructToolButton(QIcon(note), menu));
            continue;
        }
        // The rest picture is cut from the same rectangle of the second strip, so swapTb2 can
        // exchange the two pictures per key.
        m_hashTb2NotePixmaps.insert(256 + i, note);
        m_hashTb2RestPixmaps.insert(256 + i, rests.copy(r));
        m_hashToolActions.insert(256 + i, ui->toolBar2->addAction(QIcon(note), QString()));
    }
}

void ScorellaMainWin::connectActions() {
    auto tool = [this](int key, void (ScorellaMainWin::*slot)()) {
        // Every key passed to tool() is one the builders insert: 0 to 7, 256, 257, 262 to 275,
        // 512, 513 and 515.
        connect(m_hashToolActions.value(key), &QAction::triggered, this, slot);
    };
    auto menu = [this](int key, void (ScorellaMainWin::*slot)()) {
        // Absent menu keys are skipped. 4864 and 4865 are 0x1300 and 0x1301, the C and C(cut)
        // entries of the time signature menu.
        if (QAction* a = m_hashMenuActions.value(key))
            connect(a, &QAction::triggered, this, slot);
    };
    tool(0, &ScorellaMainWin::OnToolBar1ButtonQuavoro);
    tool(3, &ScorellaMainWin::OnToolBar1ButtonPrintPreview);
    tool(4, &ScorellaMainWin::OnToolBar1ButtonPageSetup);
    tool(5, &ScorellaMainWin::OnToolBar1ButtonPrint);
    tool(6, &ScorellaMainWin::OnToolBar1ButtonUndo);
    tool(7, &ScorellaMainWin::OnToolBar1ButtonRedo);
    tool(1, &ScorellaMainWin::OnToolBar1ButtonSheetMusic);
    tool(2, &ScorellaMainWin::OnToolBar1ButtonGuitarTabs);
    tool(256, &ScorellaMainWin::OnToolBar2ButtonText);
    tool(265, &ScorellaMainWin::OnToolBar2ButtonNote1);
    tool(266, &ScorellaMainWin::OnToolBar2ButtonNote2);
    tool(267, &ScorellaMainWin::OnToolBar2ButtonNote4);
    tool(268, &ScorellaMainWin::OnToolBar2ButtonNote8);
    tool(269, &ScorellaMainWin::OnToolBar2ButtonNote16);
    tool(270, &ScorellaMainWin::OnToolBar2ButtonNote32);
    tool(271, &ScorellaMainWin::OnToolBar2ButtonNote64);
    tool(272, &ScorellaMainWin::OnToolBar2ButtonNote128);
    menu(4352, &ScorellaMainWin::OnMenuButtonGClef);
    menu(4353, &ScorellaMainWin::OnMenuButtonFClef);
    menu(5121, &ScorellaMainWin::OnMenuButtonSharp);
    menu(5120, &ScorellaMainWin::OnMenuButtonFlat);
    menu(5122, &ScorellaMainWin::OnMenuButtonNatural);
    tool(262, &ScorellaMainWin::OnToolBar2ButtonRepeatB);
    tool(263, &ScorellaMainWin::OnToolBar2ButtonRepeatE);
    tool(264, &ScorellaMainWin::OnToolBar2ButtonStaffLine);
    tool(273, &ScorellaMainWin::OnToolBar2ButtonNoteDot);
    tool(257, &ScorellaMainWin::OnToolBar2ButtonGrandstaff);
    tool(274, &ScorellaMainWin::OnToolBar2ButtonNoteTrip);
    tool(275, &ScorellaMainWin::OnToolBar2ButtonNoteTie);
    tool(512, &ScorellaMainWin::OnToolBar3ButtonTextBlock);
    tool(513, &ScorellaMainWin::OnToolBar3ButtonLineTab);
    tool(515, &ScorellaMainWin::OnToolBar3ButtonInteractiveLine);
    menu(4864, &ScorellaMainWin::OnMenuButtonCReg);
    menu(4865, &ScorellaMainWin::OnMenuButtonCCut);
}

void ScorellaMainWin::swapTb2() {
    for (int i = 0; i < m_nTb2ButtonCount; ++i) {
        // The four menu buttons have no action and keep their picture.
        if (i >= 2 && i <= 5)
            continue;
        const int key = 256 + i;
        if (QAction* a = m_hashToolActions.value(key))
            a->setIcon(QIcon(m_bRestMode ? m_hashTb2RestPixmaps.value(key)
                                         : m_hashTb2NotePixmaps.value(key)));
    }
}

void ScorellaMainWin::setRestMode(bool on) {
    // When the mode is unchanged there is nothing to do, which spares the icons a reset on every
    // mouse move.
    if (m_bRestMode == on)
        return;
    m_bRestMode = on;
    swapTb2();
}

bool ScorellaMainWin::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(e);
        // The Control key's own events carry the modifiers from before the change.
        if (key->key() == Qt::Key_Control)
            setRestMode(e->type() == QEvent::KeyPress);
        else
            setRestMode(key->modifiers() & Qt::ControlModifier);
        break;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        // Control let go where the pad could not see it (another program's window):
        // the pointer coming back, or a click on a duration button before it acts,
        // tells the key's real state.
        setRestMode(static_cast<QMouseEvent*>(e)->modifiers() & Qt::ControlModifier);
        break;
    default:
        break;
    }
    // Nothing is consumed: the filter only watches, then defers to the base class, so each event
    // still reaches its target.
    return QMainWindow::eventFilter(watched, e);
}

void ScorellaMainWin::OnToolBar1ButtonSheetMusic() {
    // Toggles the bar: a hidden bar is shown and a shown one is hidden.
    ui->toolBar2->setVisible(ui->toolBar2->isHidden());
}

void ScorellaMainWin::OnToolBar1ButtonGuitarTabs() {
    ui->toolBar3->setVisible(ui->toolBar3->isHidden());
}

bool ScorellaMainWin::event(QEvent* e) {
    return QMainWindow::event(e);
}

void ScorellaMainWin::keyPressEvent(QKeyEvent* e) {
    QMainWindow::keyPressEvent(e);
}

void ScorellaMainWin::keyReleaseEvent(QKeyEvent* e) {
    QMainWindow::keyReleaseEvent(e);
}

void ScorellaMainWin::closeEvent(QCloseEvent* e) {
    qDebug() << "Scorella close event";
    // Linked, Quavoro's activate message shows the window again. Unlinked, nothing
    // could: a hidden pad would be an invisible process, so it ends.
    if (m_cSocket.state() == QLocalSocket::ConnectedState) {
        hide();
        e->ignore();
        return;
    }
    e->accept();
}
