#pragma once
// The About box: product and version, links to the web site and the help desk, and
// the legal notice. Made for one modal run. GUI thread only.

#include <QDialog>

class QGridLayout;
class QLabel;
class QPushButton;

class Ui_QuavoroAboutDlg {
public:
    QGridLayout* gridLayout = nullptr;
    QLabel* lbVersion = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* lbNotice = nullptr;
    QPushButton* pushButton = nullptr;
    void setupUi(QDialog* dialog);
};

class CQuavoroAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CQuavoroAboutDlg(QWidget* parent = nullptr);
    ~CQuavoroAboutDlg() override;
    Ui_QuavoroAboutDlg* ui;

private slots:
    void on_pushButton_clicked();
};
