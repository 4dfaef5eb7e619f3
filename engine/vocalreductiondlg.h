#pragma once
// The floating vocal-reduction panel: one vertical slider for the level 0..255.
// Several may be open; each reads the level once when built. GUI thread.

#include "platform/audiolib.h"

#include <QDialog>

class QCloseEvent;
class QFrame;
class QQuickWidget;
class QVBoxLayout;

// The DSP attached to the playing push stream, 0 when none.
extern HDSP g_hDSPVocalRedu;

class Ui_CVocalReductionDlg {
public:
    QVBoxLayout* verticalLayout_2 = nullptr;
    QFrame* frame = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QQuickWidget* view = nullptr;
    void setupUi(QDialog* dialog);
};

class CVocalReductionDlg : public QDialog {
    Q_OBJECT

public:
    explicit CVocalReductionDlg(QWidget* parent = nullptr);
    ~CVocalReductionDlg() override;

    // Stores the level (clamped to 0..255) and attaches the reduction to the playing
    // push stream, or removes it at 0. Mono streams get none: there is no centre to
    // take out of one channel.
    static void SetLiveVocalReductionValue(int level);

    Ui_CVocalReductionDlg* ui = nullptr;

protected:
    void leaveEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private slots:
    void onVocalReductionValueChanged(double value);
};
