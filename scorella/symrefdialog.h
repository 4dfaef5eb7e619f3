#pragma once
// The dialog behind "Create New" of the symbol-reference menu: asks for an
// instrument name and its key text and writes "SymRef_<name>.txt" into the pad's
// program folder (ISO 8859-1, one byte per character, nothing added). It ends
// Accepted only once the file is written whole; refusals and failures show a box
// and leave the dialog open with what was typed.

#include <QDialog>
#include <QString>

class Ui_SymRefDialog;

class SymRefDialog : public QDialog {
    Q_OBJECT
public:
    explicit SymRefDialog(QWidget* parent = nullptr);
    ~SymRefDialog() override;

    Ui_SymRefDialog* ui;
    QString m_csInstrumentName;
    QString m_csKeyText;

public slots:
    void on_pb_ok_clicked();
    void on_pb_cancel_clicked();

private:
    void warn(const QString& text);
};
