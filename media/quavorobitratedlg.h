#pragma once
// The modal question for the bitrate of a compressed export. GUI thread.
// Construct with a list kind (2 the AAC list, 3 the MP3 list), exec, and only when it
// returns Accepted read m_nSelectedBitrate (kbps) and, for the AAC list, m_pcEncoderArgs.
// The first row is always the initial choice.

#include <QDialog>

class Ui_QuavoroBitrateDlg;

class QuavoroBitrateDlg : public QDialog {
    Q_OBJECT

public:
    QuavoroBitrateDlg(int nListType, QWidget* parent = nullptr);
    ~QuavoroBitrateDlg() override;

    int m_nListType;
    const char* m_pcEncoderArgs = nullptr; // points into g_fcmdsTmp; not owned
    int m_nSelectedBitrate = 0;            // kbps
    bool m_bOk = false;

    Ui_QuavoroBitrateDlg* ui = nullptr; // owned

private slots:
    void on_pushButton_clicked();
    void on_pushButton_2_clicked();
};
