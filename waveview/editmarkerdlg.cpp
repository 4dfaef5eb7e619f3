/*
 * Implements the marker edit dialog. The constructor limits the position box to the song, stores
 * the label and position, and fills the fields through OnInitDialog, which also records what the
 * box shows. OnOK refuses a label that IsStorableLabel rejects, and a position exactly equal to
 * one passed to SetOtherMarkerPositions, explaining each in a message box. Otherwise it stores
 * both values and accepts.
 */
#include "waveview/editmarkerdlg.h"

#include "base/globals.h"
#include "base/msgbox.h"
#include "ui_editmarkerdlg.h"
#include "waveview/editloopdlg.h"

#include <QDebug>

CEditMarkerDlg::CEditMarkerDlg(QString csLabel, double dPosition, double dSongDuration,
                               QWidget* pParent)
    : QDialog(pParent), ui(new Ui_UiEditMarkerDlg) {
    ui->setupUi(this);
    ui->sb_editPosition->setRange(0.0, dSongDuration);
    m_csLabel = csLabel;
    m_dPosition = dPosition;
    connect(ui->pb_ok, &QPushButton::clicked, this, &CEditMarkerDlg::OnOK);
    connect(ui->pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    OnInitDialog();
}

CEditMarkerDlg::~CEditMarkerDlg() {
    delete ui;
}

void CEditMarkerDlg::SetOtherMarkerPositions(const QVector<double>& positions) {
    // Must be called before exec() for OnOK to see the list; an empty list means no position is
    // refused as a duplicate.
    m_vOtherPositions = positions;
}

void CEditMarkerDlg::OnInitDialog() {
    ui->le_editLabel->setText(m_csLabel);
    ui->le_editLabel->setFocus();
    m_dInPosition = m_dPosition;
    ui->sb_editPosition->setValue(m_dPosition);
    m_dShownPosition = ui->sb_editPosition->value();
}

void CEditMarkerDlg::OnOK() {
    qDebug() << "CEditMarkerDlg::OnOK";
    const QString csLabel = ui->le_editLabel->text();
    if (!IsStorableLabel(csLabel)) {
        MsgBoxF(g_csQVProductName, UnstorableLabelMessage(), QMessageBox::Ok);
        ui->le_editLabel->setFocus();
        return;
    }
    const double dBox = ui->sb_editPosition->value();
    // An untouched box gives back the exact position, not its two decimals.
    const double dPosition = dBox == m_dShownPosition ? m_dInPosition : dBox;
    // Exact equality: 10.0 is refused when another marker stands at 10.0, but 10.001 is accepted.
    if (m_vOtherPositions.contains(dPosition)) {
        MsgBoxF(g_csQVProductName,
                QString::asprintf("Another marker already stands at %.2f s.", dPosition),
                QMessageBox::Ok);
        ui->sb_editPosition->setFocus();
        return;
    }
    m_csLabel = csLabel;
    m_dPosition = dPosition;
    accept();
}
