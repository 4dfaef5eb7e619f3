#pragma once
// The modal dialog that edits one marker: its label and its position in seconds.
// The caller constructs it, optionally names the other markers' positions, runs
// exec() and, only on Accepted, reads m_csLabel and m_dPosition. An untouched
// position comes back exactly as it came in (the box shows two decimals).
// GUI thread only.

#include <QDialog>
#include <QString>
#include <QVector>

class Ui_UiEditMarkerDlg;

class CEditMarkerDlg : public QDialog {
    Q_OBJECT

public:
    CEditMarkerDlg(QString csLabel, double dPosition, double dSongDuration, QWidget* pParent);
    ~CEditMarkerDlg() override;

    // Positions (seconds) of the other markers: OK refuses a position equal to one.
    void SetOtherMarkerPositions(const QVector<double>& positions);

    QString m_csLabel;
    double m_dPosition = 0.0; // seconds
    Ui_UiEditMarkerDlg* ui = nullptr;

    virtual void OnInitDialog();

public slots:
    // Accepts unless the label cannot be stored or another marker stands at the
    // position; then says why and keeps the dialog open.
    void OnOK();

private:
    double m_dInPosition = 0.0;
    double m_dShownPosition = 0.0;
    QVector<double> m_vOtherPositions;
};
