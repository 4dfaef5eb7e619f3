/*
 * Builds the loop edit dialog and the label rule that marker editing shares. The constructor sets
 * each box's range from the song length and from fixed limits, stores the incoming values,
 * connects OK and Cancel, and fills the boxes through OnInitDialog. OnInitDialog converts pitch
 * and tempo from hundredths and records both the exact incoming values and what the boxes then
 * display. OnOK reads the boxes back and swaps in the exact incoming value for any box whose
 * display is unchanged. It then checks the label, the edge order, the pitch and the tempo, and
 * accepts only when all pass.
 */
#include "waveview/editloopdlg.h"

#include "base/globals.h"
#include "base/msgbox.h"
#include "ui_editloopdlg.h"

#include <QDebug>

#include <cmath>

// Any double quote, line feed or carriage return anywhere in the text refuses it; an empty label
// passes.
bool IsStorableLabel(const QString& csLabel) {
    return !csLabel.contains(QLatin1Char('"')) && !csLabel.contains(QLatin1Char('\n')) &&
           !csLabel.contains(QLatin1Char('\r'));
}

QString UnstorableLabelMessage() {
    return QStringLiteral("A label cannot contain a double quote (\") or a line break.");
}

CEditLoopDlg::CEditLoopDlg(QString csLabel, double dStart, double dEnd, double dPitch,
                           double dTempo, int nRepeatCount, int nDelay, double dSongDuration,
                           QWidget* pParent)
    : QDialog(pParent), ui(new Ui_UiEditLoopDlg) {
    ui->setupUi(this);
    ui->sb_editStartPosition->setRange(0.0, dSongDuration);
    ui->sb_editEndPosition->setRange(0.0, dSongDuration);
    // Pitch is in semitones here, so the range is two octaves either way; the tempo box allows 0,
    // but OnOK refuses anything under 10.
    ui->sb_editPitch->setRange(-24.0, 24.0);
    ui->sb_editTempo->setRange(0.0, 400.0);
    // The lower bound of -1 lets the endless value be entered.
    ui->sb_editLoopCount->setRange(-1, 999);
    ui->sb_editDelay->setRange(0, 60);

    m_csLabel = csLabel;
    m_dStart = dStart;
    m_dEnd = dEnd;
    m_dPitch = dPitch;
    m_dTempo = dTempo;
    m_nRepeatCount = nRepeatCount;
    m_nDelay = nDelay;
    m_dSongDuration = dSongDuration;

    connect(ui->pb_ok, &QPushButton::clicked, this, &CEditLoopDlg::OnOK);
    connect(ui->pb_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called last because it reads the members stored just above to fill the boxes.
    OnInitDialog();
}

CEditLoopDlg::~CEditLoopDlg() {
    delete ui;
}

void CEditLoopDlg::OnInitDialog() {
    ui->le_editLabel->setText(m_csLabel);
    ui->le_editLabel->setCursorPosition(0);
    ui->le_editLabel->deselect();
    ui->le_editLabel->setFocus();

    m_dInStart = m_dStart;
    m_dInEnd = m_dEnd;
    ui->sb_editStartPosition->setValue(m_dStart);
    // A loop that ends at the song's end is shown as ending exactly there.
    if (std::abs(m_dSongDuration - m_dEnd) < 0.0001)
        m_dEnd = m_dSongDuration;
    // Example: an end of 12.5 is set as 12.4999, which a two-decimal box shows as 12.50.
    ui->sb_editEndPosition->setValue(m_dEnd - 0.0001);
    // Example: 350 hundredths become 3.5 semitones, and a tempo of 10000 becomes 100 percent.
    m_dInPitch = m_dPitch / 100.0;
    m_dInTempo = m_dTempo / 100.0;
    ui->sb_editPitch->setValue(m_dInPitch);
    ui->sb_editTempo->setValue(m_dInTempo);
    ui->sb_editLoopCount->setValue(m_nRepeatCount);
    ui->sb_editDelay->setValue(m_nDelay);

    // Read back after setValue, so these hold the rounded and clamped displays that OnOK compares
    // against.
    m_dShownStart = ui->sb_editStartPosition->value();
    m_dShownEnd = ui->sb_editEndPosition->value();
    m_dShownPitch = ui->sb_editPitch->value();
    m_dShownTempo = ui->sb_editTempo->value();
}

void CEditLoopDlg::OnOK() {
    qDebug() << "CEditLoopDlg::OnOK";
    const QString csLabel = ui->le_editLabel->text();
    if (!IsStorableLabel(csLabel)) {
        MsgBoxF(g_csQVProductName, UnstorableLabelMessage(), QMessageBox::Ok);
        ui->le_editLabel->setFocus();
        return;
    }
    m_csLabel = csLabel;

    // An untouched box gives back the exact value it was given, not its two decimals.
    const double dStart = ui->sb_editStartPosition->value();
    const double dEnd = ui->sb_editEndPosition->value();
    // Example: a start of 1.23456 shows as 1.23; if the box still reads 1.23 on OK, 1.23456 is
    // returned, while 1.24 typed in returns 1.24.
    m_dStart = dStart == m_dShownStart ? m_dInStart : dStart;
    m_dEnd = dEnd == m_dShownEnd ? m_dInEnd : dEnd;
    // The negated less-than also refuses equal edges and NaN; only the focus moves, and no message
    // is shown.
    if (!(m_dStart < m_dEnd)) {
        ui->sb_editStartPosition->setFocus();
        return;
    }

    const double dPitch = ui->sb_editPitch->value();
    m_dPitch = dPitch == m_dShownPitch ? m_dInPitch : dPitch;
    if (m_dPitch < -24.0 || m_dPitch > 24.0) {
        ui->sb_editPitch->setFocus();
        return;
    }

    const double dTempo = ui->sb_editTempo->value();
    m_dTempo = dTempo == m_dShownTempo ? m_dInTempo : dTempo;
    // The box allows values down to 0, so a typed tempo under 10 is caught only here.
    if (m_dTempo < 10.0 || m_dTempo > 400.0) {
        ui->sb_editTempo->setFocus();
        return;
    }

    // Whole-number boxes hold their values exactly, so no untouched check is needed.
    m_nRepeatCount = ui->sb_editLoopCount->value();
    m_nDelay = ui->sb_editDelay->value();
    accept();
}
