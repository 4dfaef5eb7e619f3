#include "engine/vocalreductiondlg.h"

#include "engine/diracbass.h"
#include "engine/vocalreduction.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFrame>
#include <QQuickItem>
#include <QQuickWidget>
#include <QVBoxLayout>

HDSP g_hDSPVocalRedu = 0;

namespace {
// The stream the DSP is on: a DSP on a freed push stream went with it.
HSTREAM g_hDSPStream = 0;
} // namespace

void Ui_CVocalReductionDlg::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("CVocalReductionDlg"));
    dialog->resize(80, 216);
    dialog->setMaximumSize(500, 500);
    dialog->setContextMenuPolicy(Qt::NoContextMenu);
    dialog->setWindowTitle(QString());
    verticalLayout_2 = new QVBoxLayout(dialog);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    frame = new QFrame(dialog);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::WinPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setLineWidth(3);
    frame->setMidLineWidth(0);
    verticalLayout = new QVBoxLayout(frame);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    view = new QQuickWidget(frame);
    view->setObjectName(QStringLiteral("view"));
    verticalLayout->addWidget(view);
    verticalLayout_2->addWidget(frame);
    QMetaObject::connectSlotsByName(dialog);
}

void CVocalReductionDlg::SetLiveVocalReductionValue(int level) {
    level = SetVocalReductionLevel(level);
    if (level < 1) {
        if (g_hDSPVocalRedu)
            BASS_ChannelRemoveDSP(g_hDSPStream, g_hDSPVocalRedu);
        g_hDSPVocalRedu = 0;
        g_hDSPStream = 0;
        return;
    }
    if (g_hDSPVocalRedu && g_hDSPStream == g_hsBassStream) {
        BASS_CHANNELINFO info{};
        if (BASS_ChannelGetInfo(g_hDSPStream, &info))
            return; // attached and alive: the callback reads the new level itself
    }
    g_hDSPVocalRedu = 0;
    g_hDSPStream = 0;
    BASS_CHANNELINFO info{};
    if (!g_hsBassStream || !BASS_ChannelGetInfo(g_hsBassStream, &info) || info.chans != 2)
        return;
    g_hDSPVocalRedu = BASS_ChannelSetDSP(g_hsBassStream, VocalReduCallbackShort, nullptr, 2);
    if (g_hDSPVocalRedu)
        g_hDSPStream = g_hsBassStream;
}

CVocalReductionDlg::CVocalReductionDlg(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint),
      ui(new Ui_CVocalReductionDlg) {
    ui->setupUi(this);
    setModal(false);
    ui->view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    ui->view->setSource(QUrl(QStringLiteral("qrc:/qml/vocalreduction.qml")));
    QQuickItem* root = ui->view->rootObject();
    QObject* slider =
        root ? root->findChild<QObject*>(QStringLiteral("vocalReductionSlider")) : nullptr;
    if (!slider) {
        qWarning() << "CVocalReductionDlg: no vocalReductionSlider";
        return;
    }
    slider->setProperty("value", g_nVocalPosition.load());
    connect(slider, SIGNAL(valueIsChanged(double)), this,
            SLOT(onVocalReductionValueChanged(double)));
}

CVocalReductionDlg::~CVocalReductionDlg() {
    qDebug() << "CVocalReductionDlg destructor";
    delete ui;
}

void CVocalReductionDlg::leaveEvent(QEvent*) {}

void CVocalReductionDlg::closeEvent(QCloseEvent* e) {
    e->accept();
    deleteLater();
}

void CVocalReductionDlg::onVocalReductionValueChanged(double value) {
    SetLiveVocalReductionValue(static_cast<int>(value));
}
