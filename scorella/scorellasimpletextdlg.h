#pragma once
// The "Simple Text" dialog: a one-line text with its family, point size, colour,
// bold/italic/underline and angle (counter-clockwise degrees; the item's rotation
// is its negative). Callers fill it with the setters, run exec() and read back.

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QString>

class Ui_ScorellaSimpleTextDlg;

class ScorellaSimpleTextDlg : public QDialog {
    Q_OBJECT
public:
    explicit ScorellaSimpleTextDlg(QWidget* parent = nullptr);
    ~ScorellaSimpleTextDlg() override;

    void setPlainText(QString text);
    QString text() const;
    void setFont(QFont font);
    QFont textFont() const;
    void setDefaultTextColor(QColor color);
    QColor color() const;
    void setAngle(float angle);
    int angle() const;

    Ui_ScorellaSimpleTextDlg* ui;

public slots:
    void on_pb_ok_clicked();
    void on_pb_cancel_clicked();
    void on_pb_color_clicked();

private:
    void paintColorButton();

    QColor m_color;
};
