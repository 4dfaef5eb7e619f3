/*
 * A text-properties dialog. The setters load a text, font, colour and angle into its widgets, and
 * the getters rebuild them after exec(). The colour is held in m_color and shown as the colour
 * button's background.
 */
#include "scorella/scorellasimpletextdlg.h"

#include "ui_ScorellaSimpleTextDlg.h"

#include <QColorDialog>
#include <QPalette>

ScorellaSimpleTextDlg::ScorellaSimpleTextDlg(QWidget* parent)
    : QDialog(parent), ui(new Ui_ScorellaSimpleTextDlg) {
    ui->setupUi(this);
    m_color = QColor(Qt::black);
    paintColorButton();
}

ScorellaSimpleTextDlg::~ScorellaSimpleTextDlg() {
    delete ui;
}

void ScorellaSimpleTextDlg::setPlainText(QString text) {
    ui->le_text->setText(text);
}

QString ScorellaSimpleTextDlg::text() const {
    return ui->le_text->text();
}

void ScorellaSimpleTextDlg::setFont(QFont font) {
    const QString family = font.family();
    // An exact, case-sensitive match is tried first. A family with no match even when case is
    // ignored is appended and chosen. One that differs only in case, such as "arial" against
    // "Arial", leaves the current choice unchanged.
    int i = ui->cb_font->findText(family, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0 && !family.isEmpty() && ui->cb_font->findText(family, Qt::MatchFixedString) < 0) {
        // A family from an item line that the list lacks stays the item's family.
        ui->cb_font->addItem(family);
        i = ui->cb_font->count() - 1;
    }
    if (i >= 0)
        ui->cb_font->setCurrentIndex(i);
    // Any weight above Normal, for example DemiBold, shows as bold, and textFont gives it back as
    // Bold.
    ui->cb_bold->setChecked(font.weight() > QFont::Normal);
    ui->cb_italic->setChecked(font.style() != QFont::StyleNormal);
    ui->cb_underline->setChecked(font.underline());
    ui->sb_pointSize->setValue(font.pointSizeF());
}

QFont ScorellaSimpleTextDlg::textFont() const {
    QFont f;
    f.setWeight(ui->cb_bold->isChecked() ? QFont::Bold : QFont::Normal);
    f.setStyle(ui->cb_italic->isChecked() ? QFont::StyleItalic : QFont::StyleNormal);
    f.setUnderline(ui->cb_underline->isChecked());
    f.setFamily(ui->cb_font->currentText());
    // The spin box value is truncated, so 10.5 comes back as 10.
    f.setPointSize(int(ui->sb_pointSize->value()));
    return f;
}

void ScorellaSimpleTextDlg::setDefaultTextColor(QColor color) {
    m_color = color;
    paintColorButton();
}

QColor ScorellaSimpleTextDlg::color() const {
    return m_color;
}

void ScorellaSimpleTextDlg::setAngle(float angle) {
    ui->sb_angle->setValue(double(angle));
}

int ScorellaSimpleTextDlg::angle() const {
    return int(ui->sb_angle->value());
}

void ScorellaSimpleTextDlg::on_pb_ok_clicked() {
    accept();
}

void ScorellaSimpleTextDlg::on_pb_cancel_clicked() {
    reject();
}

void ScorellaSimpleTextDlg::on_pb_color_clicked() {
    // The chooser always opens on black, not on the current colour.
    const QColor chosen = QColorDialog::getColor(Qt::black, this, QStringLiteral("Select Color"));
    // Cancelled, the chooser gives an invalid colour: the text keeps its own.
    if (chosen.isValid())
        m_color = chosen;
    paintColorButton();
}

void ScorellaSimpleTextDlg::paintColorButton() {
    QPalette palette;
    palette.setBrush(QPalette::All, ui->pb_color->backgroundRole(),
                     QBrush(m_color, Qt::SolidPattern));
    ui->pb_color->setPalette(palette);
}
