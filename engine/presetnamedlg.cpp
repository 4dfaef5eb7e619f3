/*
 * Builds a dialog with a prompt, a line edit and centred OK and Cancel buttons, and keeps the
 * typed name when OK is pressed. setupUi lays out the widgets and wires the button box to accept
 * and reject. The constructor then replaces the placeholder title that setupUi sets.
 */
#include "engine/presetnamedlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

void Ui_CQuavoroPresetNameDlg::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("CQuavoroPresetNameDlg"));
    dialog->resize(268, 107);
    auto* layout = new QVBoxLayout(dialog);
    label = new QLabel(QStringLiteral("Please supply a name for the new Preset:"), dialog);
    label->setObjectName(QStringLiteral("label"));
    lePresetName = new QLineEdit(dialog);
    lePresetName->setObjectName(QStringLiteral("lePresetName"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                     Qt::Horizontal, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setCenterButtons(true);
    layout->addWidget(label);
    layout->addWidget(lePresetName);
    layout->addWidget(buttonBox);
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The auto-connection links on_buttonBox_accepted by name, so the object name "buttonBox" set
    // above must not change, or OK would close the dialog without storing the name.
    QMetaObject::connectSlotsByName(dialog);
}

CQuavoroPresetNameDlg::CQuavoroPresetNameDlg(QWidget* parent)
    : QDialog(parent), ui(new Ui_CQuavoroPresetNameDlg) {
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("New Preset Name"));
}

CQuavoroPresetNameDlg::~CQuavoroPresetNameDlg() {
    delete ui;
}

void CQuavoroPresetNameDlg::on_buttonBox_accepted() {
    m_csPresetName = ui->lePresetName->text();
}
