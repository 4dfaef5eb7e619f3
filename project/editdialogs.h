#pragma once
// The two small modal dialogs that collect an edit's amount before the edit runs.
// They only collect values: the caller constructs one on the stack with the main
// window as parent, runs exec() and reads the public members after Accepted.
// GUI thread only.

#include <QDialog>

class Ui_CChangeVolumeDlg;
class Ui_CInsertSilenceDlg;

class CChangeVolumeDlg : public QDialog {
    Q_OBJECT

public:
    explicit CChangeVolumeDlg(QWidget* parent);
    ~CChangeVolumeDlg() override;

    // The new level in percent of the present one (0.0 .. 500.0 in steps of 0.1);
    // always the value the slider shows, however it was moved.
    double m_dPercent = 100.0;

private slots:
    void on_verticalSlider_sliderMoved(int position);
    void on_pushButton_2_clicked();
    void on_pushButton_clicked();

private:
    Ui_CChangeVolumeDlg* ui = nullptr;
};

class CInsertSilenceDlg : public QDialog {
    Q_OBJECT

public:
    explicit CInsertSilenceDlg(QWidget* parent);
    ~CInsertSilenceDlg() override;

    // Seconds of silence as typed (0 for text that is not a number; the command
    // checks the value).
    double m_dAmount = 10.0;
    // Where to insert: 0 beginning, 1 play position, 2 end.
    int m_nPosition = 1;

private slots:
    void on_rbEnd_clicked();
    void on_rbCurPos_clicked();
    void on_rbBeginning_clicked();
    void on_buttonBox_accepted();

private:
    Ui_CInsertSilenceDlg* ui = nullptr;
};
