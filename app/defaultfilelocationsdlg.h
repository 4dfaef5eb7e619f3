/*
 * Declares the dialog and its hand-built ui struct. The constructor creates the struct and setupUi
 * fills its pointers. The destructor deletes only the struct, while Qt deletes the widgets.
 */
#pragma once
// "Default File Locations": the five default folders. OK tests every folder and,
// only when all five are usable, writes them to the settings; Cancel writes nothing.
// GUI thread only.

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// Plain pointers to widgets parented to the dialog; all are null until setupUi runs.
class Ui_CDefaultFileLocationsDlg {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLineEdit* leProjectFiles = nullptr;
    QPushButton* pbProjectFiles = nullptr;
    QLabel* label_3 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLineEdit* leAudioFiles = nullptr;
    QPushButton* pbAudioFiles = nullptr;
    QLabel* label_4 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLineEdit* leExportFiles = nullptr;
    QPushButton* pbExportedFiles = nullptr;
    QLabel* label_5 = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QLineEdit* leSnifferFiles = nullptr;
    QPushButton* pbSnifferFiles = nullptr;
    QLabel* label_6 = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QLineEdit* leTempFiles = nullptr;
    QPushButton* pbTempFiles = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QPushButton* pbOk = nullptr;
    QPushButton* pbCancel = nullptr;
    void setupUi(QDialog* dialog);
};

class CDefaultFileLocationsDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDefaultFileLocationsDlg(QWidget* parent = nullptr);
    ~CDefaultFileLocationsDlg() override;
    // Public and owned by the dialog: made in the constructor, deleted in the destructor.
    Ui_CDefaultFileLocationsDlg* ui;

private slots:
    // Slot names follow on_<objectName>_clicked; renaming a button in setupUi silently drops its
    // connection.
    void on_pbOk_clicked();
    void on_pbTempFiles_clicked();
    void on_pbSnifferFiles_clicked();
    void on_pbExportedFiles_clicked();
    void on_pbAudioFiles_clicked();
    void on_pbProjectFiles_clicked();
    void on_pbCancel_clicked();

private:
    // Shared by the five browse slots, each passing its own edit.
    void browse(QLineEdit* edit);
};
