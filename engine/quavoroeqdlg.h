#pragma once
// The equaliser dialog: modeless, titled "EQ", made hidden by the main window's
// initial set-up and shown by its equaliser button. It reports the preset the user
// picks with presetChanged. GUI thread only; owned by its parent window.

#include <QDialog>
#include <QString>

class CQuavoroEQDlg : public QDialog {
    Q_OBJECT
public:
    explicit CQuavoroEQDlg(QWidget* parent);

signals:
    void presetChanged(QString name);
};
