/*
 * Constructs the equaliser dialog as a modeless window; it adds no widgets.
 */
#include "engine/quavoroeqdlg.h"

CQuavoroEQDlg::CQuavoroEQDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("EQ"));
    setModal(false);
}
