// The change-volume and insert-silence dialogs.
#include "project/editdialogs.h"

#include "ui_changevolumedlg.h"
#include "ui_insertsilencedlg.h"

CChangeVolumeDlg::CChangeVolumeDlg(QWidget* parent) : QDialog(parent), ui(new Ui_CChangeVolumeDlg) {
    ui->setupUi(this);
    setWindowFlags(Qt::Tool);
    setWindowTitle(QStringLiteral("Change Volume"));
    layout()->setAlignment(Qt::AlignHCenter);
    // sliderMoved comes only from dragging; keys, the wheel and page clicks change the
    // value alone, and the percent must follow whatever the slider shows.
    connect(ui->verticalSlider, &QSlider::valueChanged, this,
            &CChangeVolumeDlg::on_verticalSlider_sliderMoved);
    m_dPercent = 100.0;
    on_verticalSlider_sliderMoved(1000);
    resize(sizeHint());
}

CChangeVolumeDlg::~CChangeVolumeDlg() {
    delete ui;
}

void CChangeVolumeDlg::on_verticalSlider_sliderMoved(int position) {
    const double percent = position / 10.0;
    m_dPercent = percent;
    const QString format =
        percent > 300.0 ? QStringLiteral("%1% (may cause clipping)") : QStringLiteral("%1%");
    ui->lbPercents->setText(format.arg(percent, 0, 'f', 1));
}

void CChangeVolumeDlg::on_pushButton_2_clicked() {
    reject();
}

void CChangeVolumeDlg::on_pushButton_clicked() {
    accept();
}

CInsertSilenceDlg::CInsertSilenceDlg(QWidget* parent)
    : QDialog(parent), ui(new Ui_CInsertSilenceDlg) {
    ui->setupUi(this);
    m_dAmount = 10.0;
    m_nPosition = 1;
    ui->lbAmountOfSilence->setText(QStringLiteral("10.0"));
    ui->rbCurPos->setChecked(true);
    setWindowTitle(QStringLiteral("Insert Silence"));
}

CInsertSilenceDlg::~CInsertSilenceDlg() {
    delete ui;
}

void CInsertSilenceDlg::on_rbEnd_clicked() {
    m_nPosition = 2;
}

void CInsertSilenceDlg::on_rbCurPos_clicked() {
    m_nPosition = 1;
}

void CInsertSilenceDlg::on_rbBeginning_clicked() {
    m_nPosition = 0;
}

void CInsertSilenceDlg::on_buttonBox_accepted() {
    m_dAmount = double(ui->lbAmountOfSilence->text().toFloat());
}
