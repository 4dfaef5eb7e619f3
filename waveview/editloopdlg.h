#pragma once
// The modal dialog that edits one loop: label, start and end (seconds), pitch, tempo,
// loop count and delay. The caller constructs it from a loop record, runs exec() and,
// only on Accepted, reads the public members back. The dialog touches no model.
//
// Units: start, end and the song length in seconds. Pitch and tempo come in as
// hundredths (of a semitone, of a percent) and go out in semitones and percent.
// A field the user left untouched comes back exactly as it came in (the boxes show
// two decimals; the caller must not round a value the user did not change).
// GUI thread only.

#include <QDialog>
#include <QString>

class Ui_UiEditLoopDlg;

class CEditLoopDlg : public QDialog {
    Q_OBJECT

public:
    CEditLoopDlg(QString csLabel, double dStart, double dEnd, double dPitch, double dTempo,
                 int nRepeatCount, int nDelay, double dSongDuration, QWidget* pParent);
    ~CEditLoopDlg() override;

    QString m_csLabel;
    double m_dStart = 0.0;   // seconds
    double m_dEnd = 0.0;     // seconds
    double m_dPitch = 0.0;   // in: hundredths of a semitone; out: semitones
    double m_dTempo = 0.0;   // in: hundredths of a percent; out: percent
    int m_nRepeatCount = -1; // -1 = endless
    int m_nDelay = 0;        // seconds
    double m_dSongDuration = 0.0;
    Ui_UiEditLoopDlg* ui = nullptr;

public slots:
    // Accepts when start lies before end, the tempo within 10..400 % and the label
    // fits on a project line; otherwise moves the focus to the field and stays open.
    virtual void OnOK();

private:
    void OnInitDialog();

    // What the boxes showed after OnInitDialog, to tell untouched fields.
    double m_dShownStart = 0.0, m_dShownEnd = 0.0, m_dShownPitch = 0.0, m_dShownTempo = 0.0;
    // The values as they came in (pitch and tempo already in semitones and percent).
    double m_dInStart = 0.0, m_dInEnd = 0.0, m_dInPitch = 0.0, m_dInTempo = 0.0;
};

// True when a marker or loop label can be stored on one project line: no double
// quote (the line's delimiter) and no line break.
bool IsStorableLabel(const QString& csLabel);
// The message that says why a label was refused.
QString UnstorableLabelMessage();
