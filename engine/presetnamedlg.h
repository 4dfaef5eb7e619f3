#pragma once
// Asks for a new equaliser preset's name. GUI thread.

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

class Ui_CQuavoroPresetNameDlg {
public:
    QLabel* label = nullptr;
    QLineEdit* lePresetName = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    void setupUi(QDialog* dialog);
};

class CQuavoroPresetNameDlg : public QDialog {
    Q_OBJECT

public:
    explicit CQuavoroPresetNameDlg(QWidget* parent = nullptr);
    ~CQuavoroPresetNameDlg() override;

    QString m_csPresetName; // the name as typed, once accepted
    Ui_CQuavoroPresetNameDlg* ui = nullptr;

private slots:
    void on_buttonBox_accepted();
};
