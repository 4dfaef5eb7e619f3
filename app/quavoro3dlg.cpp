// Construction, start-up continuation and teardown of the main window.
#include "app/quavoro3dlg.h"

#include "app/globals.h"
#include "app/quavoro3dlg_form.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QLocalServer>
#include <QLocalSocket>
#include <QQuickItem>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

CQuavoro3Dlg::CQuavoro3Dlg(QWidget* parent) : QMainWindow(parent), ui(new Ui_CQuavoro3Dlg) {
    qDebug() << "CQuavoro3Dlg::CQuavoro3Dlg";
    g_mainWindow = this;
    ui->setupUi(this);

    // Window actions that exist before the menu bar is built.
    auto* logAction = new QAction(this);
    logAction->setShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_L));
    logAction->setShortcutContext(Qt::ApplicationShortcut);
    connect(logAction, &QAction::triggered, this, &CQuavoro3Dlg::toggleLog);
    addAction(logAction);

    checkConfigAndDirStructures();
    setMinimumSize(930, 470);

    QMetaObject::invokeMethod(this, "completeStartUp", Qt::QueuedConnection);
}

CQuavoro3Dlg::~CQuavoro3Dlg() {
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
        m_pScProcess->kill();
        m_pScProcess->waitForFinished(30000);
        if (m_pScProcess) {
            delete m_pScProcess;
            m_pScProcess = nullptr;
        }
    }
    delete ui;
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

QObject* CQuavoro3Dlg::qmlObject(const QString& name) const {
    if (!ui || !ui->m_formView)
        return nullptr;
    QQuickItem* root = ui->m_formView->rootObject();
    if (!root)
        return nullptr;
    return root->findChild<QQuickItem*>(name, Qt::FindChildrenRecursively);
}

int CQuavoro3Dlg::OnInitDialog() {
    return 0;
}

void CQuavoro3Dlg::completeStartUp() {
    if (OnInitDialog() == -1) {
        std::fprintf(stderr, "Quavoro cannot start: initialisation failed.\n");
        std::exit(1);
    }
    loadConfig(g_argc, g_argv);
    setVisible(true);
    resize(950, 550);
    resize(950, 550);
}
