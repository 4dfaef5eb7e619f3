#include "media/quavorobitratedlg.h"

#include "media/exportformats.h"
#include "ui_quavorobitratedlg.h"

QuavoroBitrateDlg::QuavoroBitrateDlg(int nListType, QWidget* parent)
    : QDialog(parent), m_nListType(nListType), ui(new Ui_QuavoroBitrateDlg) {
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Bitrate"));
    if (m_nListType == BitrateListAAC) {
        for (const BitrateTableRow& row : g_fcmdsTmp)
            ui->cbBitrate->addItem(QStringLiteral("%1 kbps").arg(row.nKbps));
    } else if (m_nListType == BitrateListMP3) {
        for (int kbps : g_nMP3Bitrates)
            ui->cbBitrate->addItem(QString::number(kbps), kbps);
    }
    ui->cbBitrate->setCurrentIndex(0);
    ui->cbBitrate->setFocus(Qt::OtherFocusReason);
}

QuavoroBitrateDlg::~QuavoroBitrateDlg() {
    delete ui;
}

void QuavoroBitrateDlg::on_pushButton_clicked() {
    const int row = ui->cbBitrate->currentIndex();
    if (m_nListType == BitrateListMP3) {
        m_nSelectedBitrate = ui->cbBitrate->itemData(row).toInt();
    } else if (m_nListType == BitrateListAAC && row >= 0 &&
               row < static_cast<int>(sizeof g_fcmdsTmp / sizeof g_fcmdsTmp[0])) {
        m_nSelectedBitrate = g_fcmdsTmp[row].nKbps;
        m_pcEncoderArgs = g_fcmdsTmp[row].pcEncoderArgs;
    }
    m_bOk = true;
    accept();
}

void QuavoroBitrateDlg::on_pushButton_2_clicked() {
    reject();
}
