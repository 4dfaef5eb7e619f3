/*
 * Builds and runs the Default File Locations dialog. setupUi lays out a help label, five rows each
 * with a caption, an edit and a browse button, and an OK/Cancel row. The constructor fills each
 * edit from GetDefaultFilePath, and every browse button opens a folder picker on its own edit. OK
 * normalises the five paths, checks them in row order and writes them to g_settings only when all
 * pass. connectSlotsByName binds the on_<name>_clicked slots, so the object names set in setupUi
 * must not change.
 */
#include "app/defaultfilelocationsdlg.h"

#include "base/datafolders.h"
#include "base/fileutil.h"
#include "base/globals.h"
#include "base/msgbox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {
// Looks texts up in the "CDefaultFileLocationsDlg" translation context, as the class's own tr
// would, for code outside the class.
QString tr(const char* text) {
    return QCoreApplication::translate("CDefaultFileLocationsDlg", text);
}

// Makes one row: a caption label in the column, then an expanding edit and a narrow browse button
// side by side. The new pointers are written back through the references into the ui struct's
// fields.
void addRow(QDialog* dialog, QVBoxLayout* column, QLabel*& label, const char* labelName,
            const char* text, QHBoxLayout*& row, const char* rowName, QLineEdit*& edit,
            const char* editName, QPushButton*& button, const char* buttonName) {
    label = new QLabel(tr(text), dialog);
    label->setObjectName(QLatin1String(labelName));
    column->addWidget(label);
    row = new QHBoxLayout();
    row->setObjectName(QLatin1String(rowName));
    edit = new QLineEdit(dialog);
    edit->setObjectName(QLatin1String(editName));
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(edit);
    button = new QPushButton(tr("..."), dialog);
    button->setObjectName(QLatin1String(buttonName));
    button->setMaximumWidth(30);
    row->addWidget(button);
    // The row layout has no parent until this call, which makes the column own it.
    column->addLayout(row);
}

// Ties one edit to its settings key and to the name the error box uses; the table's order is also
// the order of the parallel paths list.
struct Row {
    QLineEdit* edit;
    const char* key;
    const char* name; // as the refusal names the row
};
} // namespace

void Ui_CDefaultFileLocationsDlg::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("CDefaultFileLocationsDlg"));
    dialog->resize(455, 396);
    // A placeholder that the constructor replaces.
    dialog->setWindowTitle(tr("Dialog"));
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    label = new QLabel(tr("Here you can change the default locations for Project Files, Exported "
                          "Audio Files, Downloaded Sniffer Files, and Temporary Files.  Use the "
                          "Edit boxes to paste in a new path, or click the buttons to the right of "
                          "them to use a Directory picker dialog box."),
                       dialog);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    verticalLayout->addWidget(label);
    // Rows are added in this order, top to bottom: project, audio, export, sniffer, temp.
    addRow(dialog, verticalLayout, label_2, "label_2", "Project Files:", horizontalLayout,
           "horizontalLayout", leProjectFiles, "leProjectFiles", pbProjectFiles, "pbProjectFiles");
    addRow(dialog, verticalLayout, label_3, "label_3", "Audio Files:", horizontalLayout_2,
           "horizontalLayout_2", leAudioFiles, "leAudioFiles", pbAudioFiles, "pbAudioFiles");
    addRow(dialog, verticalLayout, label_4, "label_4", "Exported Files:", horizontalLayout_3,
           "horizontalLayout_3", leExportFiles, "leExportFiles", pbExportedFiles,
           "pbExportedFiles");
    addRow(dialog, verticalLayout, label_5, "label_5", "Sniffer Files:", horizontalLayout_4,
           "horizontalLayout_4", leSnifferFiles, "leSnifferFiles", pbSnifferFiles,
           "pbSnifferFiles");
    addRow(dialog, verticalLayout, label_6, "label_6",
           "Temporary Files (takes effect after restart):", horizontalLayout_5,
           "horizontalLayout_5", leTempFiles, "leTempFiles", pbTempFiles, "pbTempFiles");
    horizontalLayout_6 = new QHBoxLayout();
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    horizontalLayout_6->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pbOk = new QPushButton(tr("OK"), dialog);
    pbOk->setObjectName(QStringLiteral("pbOk"));
    horizontalLayout_6->addWidget(pbOk);
    pbCancel = new QPushButton(tr("Cancel"), dialog);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    horizontalLayout_6->addWidget(pbCancel);
    horizontalLayout_6->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout_6);
    // Binds the OK and Cancel buttons and all five browse buttons to their on_<name>_clicked
    // slots.
    QMetaObject::connectSlotsByName(dialog);
}

CDefaultFileLocationsDlg::CDefaultFileLocationsDlg(QWidget* parent)
    : QDialog(parent), ui(new Ui_CDefaultFileLocationsDlg) {
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Default File Locations"));
    ui->leProjectFiles->setText(GetDefaultFilePath(QStringLiteral("Project")));
    ui->leAudioFiles->setText(GetDefaultFilePath(QStringLiteral("Audio")));
    ui->leExportFiles->setText(GetDefaultFilePath(QStringLiteral("Export")));
    ui->leSnifferFiles->setText(GetDefaultFilePath(QStringLiteral("Sniffer")));
    ui->leTempFiles->setText(GetDefaultFilePath(QStringLiteral("Temp")));
    // Keeps the width from setupUi but sets the height to the layout's preferred height.
    resize(width(), sizeHint().height());
}

CDefaultFileLocationsDlg::~CDefaultFileLocationsDlg() {
    delete ui;
}

void CDefaultFileLocationsDlg::on_pbOk_clicked() {
    const Row rows[] = {
        {ui->leProjectFiles, "Quavoro 3/ProjectFilePath", "Project Files"},
        {ui->leAudioFiles, "Quavoro 3/AudioFilePath", "Audio Files"},
        {ui->leExportFiles, "Quavoro 3/ExportFilePath", "Export Files"},
        {ui->leSnifferFiles, "Quavoro 3/SnifferFilePath", "Sniffer Files"},
        {ui->leTempFiles, "Quavoro 3/TempFilePath", "Temp Files"},
    };
    QStringList paths;
    for (const Row& row : rows) {
        QString path = row.edit->text();
        // Backslashes become forward slashes first, so "D:\" turns into "D:/", and
        // AdjustRootDrivePath turns a bare "C:" into "C:/".
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        AdjustRootDrivePath(path);
        paths << path;
    }
    // Rows are checked in order, and the first empty or missing folder ends the call with a box
    // and focus on its edit. Nothing is written, not even rows that passed.
    for (int i = 0; i < 5; ++i) {
        if (paths.at(i).isEmpty() || !DirectoryExists(paths.at(i))) {
            MsgBoxF(g_csQVProductName,
                    QStringLiteral("The chosen %1 path was not found, and can not be used to "
                                   "store computer files.  Please pick a directory that is on a "
                                   "physical hard drive.")
                        .arg(QLatin1String(rows[i].name)),
                    QMessageBox::Ok);
            rows[i].edit->setFocus();
            return;
        }
    }
    // Without a settings object the dialog still accepts, having written nothing.
    if (g_settings) {
        for (int i = 0; i < 5; ++i)
            g_settings->setValue(QLatin1String(rows[i].key), paths.at(i));
    }
    accept();
}

void CDefaultFileLocationsDlg::browse(QLineEdit* edit) {
    // An empty result, as from a cancelled picker, leaves the edit unchanged.
    const QString chosen = BrowserForUserDirectory(edit->text());
    if (!chosen.isEmpty())
        edit->setText(chosen);
}

void CDefaultFileLocationsDlg::on_pbTempFiles_clicked() {
    browse(ui->leTempFiles);
}
void CDefaultFileLocationsDlg::on_pbSnifferFiles_clicked() {
    browse(ui->leSnifferFiles);
}
void CDefaultFileLocationsDlg::on_pbExportedFiles_clicked() {
    browse(ui->leExportFiles);
}
void CDefaultFileLocationsDlg::on_pbAudioFiles_clicked() {
    browse(ui->leAudioFiles);
}
void CDefaultFileLocationsDlg::on_pbProjectFiles_clicked() {
    browse(ui->leProjectFiles);
}

void CDefaultFileLocationsDlg::on_pbCancel_clicked() {
    // Writes nothing; through QDialog's close handling a modal exec() returns Rejected.
    close();
}
