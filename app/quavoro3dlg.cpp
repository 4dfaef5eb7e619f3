// Construction, start-up continuation and teardown of the main window.
#include "app/quavoro3dlg.h"

#include "app/hidmonitor.h"
#include "app/quavoro3dlg_form.h"
#include "app/sceneoverlay.h"
#include "base/datafolders.h"
#include "base/globals.h"
#include "base/recentfiles.h"
#include "engine/diracbass.h"
#include "media/cdvolumes.h"
#include "platform/audiolib.h"
#include "waveview/mousegrabber.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenuBar>
#include <QSettings>
#include <QQuickItem>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

// The scene and pictures are a resource of the static window library; naming the
// initialiser keeps it in every program that links the library.
static void initSceneResources() {
    Q_INIT_RESOURCE(quavoro_ui);
}

CQuavoro3Dlg::CQuavoro3Dlg(QWidget* parent) : QMainWindow(parent), ui(new Ui_CQuavoro3Dlg) {
    qDebug() << "CQuavoro3Dlg::CQuavoro3Dlg";
    initSceneResources();
    ui->setupUi(this);

    // The scene's header is the title bar.
    setWindowFlags(Qt::CustomizeWindowHint);
    setAttribute(Qt::WA_MouseTracking);
    setAcceptDrops(true);
    ui->m_formView->setAcceptDrops(false);
    ui->m_formView->setFocusPolicy(Qt::NoFocus);

    ui->m_formView->setResizeMode(QQuickWidget::SizeRootObjectToView);
    ui->m_formView->setSource(QUrl(QStringLiteral("qrc:/qml/Quavoro3Dlg.qml")));
    for (const QQmlError& error : ui->m_formView->errors())
        qWarning() << "scene:" << error.toString();

    loadToolTips();
    bindSceneItems();
    connectScene();
    ForwardSceneKeys();

    // Created stopped: its timer and worker start with the first Play.
    m_pcdbPlayer = new CDIRACBASS(this);
    SetDiracProperties(kDiracQualityBest, kDiracLambdaPerformance);

    createChartView();

    centralWidget()->setMouseTracking(true);
    ui->m_formView->setMouseTracking(true);
    setMouseTracking(true);

    createActionsAndMenus();

    checkConfigAndDirStructures();
    // The scene keeps its own size below the menu bar.
    setMinimumSize(930, 470 + menuBarHeight());

    // The foot pedal: the reader's device comes from the environment or the settings.
    QString pedalDevice = qEnvironmentVariable("QUAVORO_PEDAL_DEVICE");
    if (pedalDevice.isEmpty()) {
        const QString ini =
            GetAppDataDirectory(QStringLiteral("Quavoro 3")) + QStringLiteral("/Quavoro3.ini");
        if (QFileInfo::exists(ini))
            pedalDevice = QSettings(ini, QSettings::IniFormat)
                              .value(QStringLiteral("Quavoro 3/FootPedalDevice"))
                              .toString();
    }
    m_pHidMonitor = new HidMonitor(this, QString(), pedalDevice);
    connect(m_pHidMonitor, &HidMonitor::buttonPressed, this,
            &CQuavoro3Dlg::onFootPedalButtonPressed);

    QMetaObject::invokeMethod(this, "completeStartUp", Qt::QueuedConnection);
}

int CQuavoro3Dlg::menuBarHeight() const {
    if (!m_pMenuBar || m_pMenuBar->isNativeMenuBar())
        return 0;
    return m_pMenuBar->sizeHint().height();
}

CQuavoro3Dlg::~CQuavoro3Dlg() {
    qDebug() << "CQuavoro3Dlg::~CQuavoro3Dlg";
    if (m_pScServer) {
        m_pScServer->close();
        if (m_pScSocket) {
            m_pScSocket->close();
            delete m_pScSocket;
            m_pScSocket = nullptr;
        }
        delete m_pScServer;
        m_pScServer = nullptr;
    }
    if (m_pScProcess) {
        m_pScProcess->disconnect(this);
        m_pScProcess->kill();
        m_pScProcess->waitForFinished(30000);
        delete m_pScProcess;
        m_pScProcess = nullptr;
    }
    // The pedal reader ends with the program.
    delete m_pHidMonitor;
    m_pHidMonitor = nullptr;
    delete m_pMouseGrabber;
    m_pMouseGrabber = nullptr;
    // The engine joins its worker before anything the worker reports to goes.
    delete m_pcdbPlayer;
    m_pcdbPlayer = nullptr;
    // The output device opened by the initial set-up, with its output thread.
    BASS_Free();
    delete m_pRecentFiles;
    m_pRecentFiles = nullptr;
    // The waveform series show the arrays in place: they let go first.
    detachPeaksFromView();
    std::free(m_psPeaksLeft);
    std::free(m_psPeaksRight);
    m_psPeaksLeft = m_psPeaksRight = nullptr;
    delete ui;
    ui = nullptr;
    qDebug() << "CQuavoro3Dlg::~CQuavoro3Dlg 2";
}

void CQuavoro3Dlg::createChartView() {
    mcChartCtrl = new CChartCtrl(nullptr, &m_cPropertiesBitmaps[0]);
    // The window receives the view's forwarded mouse events (not a reparenting).
    mcChartCtrl->setParent(this);

    QObject* area = qmlObject(QStringLiteral("chartArea"));
    if (area)
        mcChartCtrl->m_ptChartTopLeft =
            QPoint(area->property("x").toInt() + 10, area->property("y").toInt());
    else
        qWarning() << "scene has no item chartArea: the waveform view's origin is not set";

    auto* container = qobject_cast<QQuickItem*>(qmlObject(QStringLiteral("chartContainer")));
    if (!container)
        qWarning() << "scene has no item chartContainer: the waveform view is not shown";
    m_pChartOverlay = new SceneOverlay(ui->m_formView, container, mcChartCtrl, this);
    connectChartMouseHandling();
    // The origin follows the view wherever the overlay puts it.
    connect(m_pChartOverlay, &SceneOverlay::geometryChanged, this, [this] {
        if (mcChartCtrl && mcChartCtrl->parentWidget())
            mcChartCtrl->m_ptChartTopLeft = mcChartCtrl->mapTo(this, QPoint(0, 0));
    });
}

QObject* CQuavoro3Dlg::qmlObject(const QString& name) const {
    if (!ui || !ui->m_formView)
        return nullptr;
    QQuickItem* root = ui->m_formView->rootObject();
    if (!root)
        return nullptr;
    return root->findChild<QQuickItem*>(name, Qt::FindChildrenRecursively);
}

void CQuavoro3Dlg::SetDiracProperties(int quality, int lambda) {
    qDebug() << "SetDiracProperties " << quality << lambda;
    m_nDiracQuality = quality;
    m_nDiracLambda = lambda;
    if (m_pcdbPlayer)
        m_pcdbPlayer->SetDiracProperties(quality, lambda);
}

void CQuavoro3Dlg::completeStartUp() {
    if (OnInitDialog() == -1) {
        // The program cannot run without what failed: say why, and fail visibly.
        std::fprintf(stderr, "Quavoro cannot start: %s\n",
                     m_csStartUpError.isEmpty() ? "initialisation failed."
                                                : m_csStartUpError.toUtf8().constData());
        // At once, as the start-up cannot go on: no teardown, no static destructors
        // racing the audio output thread.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    loadConfig(g_argc, g_argv);
    // A killed run's audio-CD folder would stay for good (a whole disc is about 700 MB).
    RemoveAudioCDFoldersOfEndedRuns();
    // The scene is 950 by 550; the menu bar sits above it. Sized before it is shown, the
    // window is laid out and drawn once, at its size; the resizes after the show keep
    // it there where a window manager placed it otherwise.
    resize(950, 550 + menuBarHeight());
    setVisible(true);
    resize(950, 550 + menuBarHeight());
    resize(950, 550 + menuBarHeight());
}
