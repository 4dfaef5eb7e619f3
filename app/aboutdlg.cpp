/*
 * Builds the About box by hand and fills it. setupUi creates every widget as a child of the dialog
 * and places it on a three-column grid. The dialog's constructor then replaces the placeholder
 * version and notice texts. Object names are set so that connectSlotsByName can bind the OK button
 * to on_pushButton_clicked, which closes the dialog. The ui struct is created in the constructor
 * and deleted in the destructor, while Qt parenting owns the widgets.
 */
#include "app/aboutdlg.h"

#include "app/helplinks.h"
#include "base/globals.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

void Ui_QuavoroAboutDlg::setupUi(QDialog* dialog) {
    // A name the caller already gave the dialog is kept; only an unnamed dialog gets this default.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("QuavoroAboutDlg"));
    dialog->resize(500, 282);
    dialog->setWindowTitle(QStringLiteral("About Quavoro..."));
    gridLayout = new QGridLayout(dialog);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));

    lbVersion = new QLabel(QStringLiteral("Version"), dialog);
    lbVersion->setObjectName(QStringLiteral("lbVersion"));
    // The version spans all three columns; rows 1 and 2 put a caption in column 0 and its link
    // across columns 1 and 2.
    gridLayout->addWidget(lbVersion, 0, 0, 1, 3);

    label_2 = new QLabel(QStringLiteral("WebSite:"), dialog);
    label_2->setObjectName(QStringLiteral("label_2"));
    gridLayout->addWidget(label_2, 1, 0);
    label_3 = new QLabel(dialog);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setTextFormat(Qt::RichText);
    // The web-site link can be selected and followed by mouse or keyboard.
    label_3->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                     Qt::LinksAccessibleByKeyboard);
    // With external links open, a click goes to the system browser instead of only emitting
    // linkActivated.
    label_3->setOpenExternalLinks(true);
    // The page macro is pasted at compile time into both the href and the visible text, by
    // adjacent string literal concatenation.
    label_3->setText(QStringLiteral("<a href=\"" QUAVORO_HOME_PAGE "\">" QUAVORO_HOME_PAGE "</a>"));
    gridLayout->addWidget(label_3, 1, 1, 1, 2);

    label_4 = new QLabel(QStringLiteral("HelpDesk:"), dialog);
    label_4->setObjectName(QStringLiteral("label_4"));
    gridLayout->addWidget(label_4, 2, 0);
    label_5 = new QLabel(dialog);
    label_5->setObjectName(QStringLiteral("label_5"));
    label_5->setOpenExternalLinks(true);
    label_5->setText(
        QStringLiteral("<a href=\"" QUAVORO_HELP_DESK_PAGE "\">" QUAVORO_HELP_DESK_PAGE "</a>"));
    gridLayout->addWidget(label_5, 2, 1, 1, 2);

    lbNotice = new QLabel(QStringLiteral("Notice"), dialog);
    lbNotice->setObjectName(QStringLiteral("lbNotice"));
    lbNotice->setTextFormat(Qt::RichText);
    lbNotice->setWordWrap(true);
    lbNotice->setOpenExternalLinks(true);
    gridLayout->addWidget(lbNotice, 3, 0, 1, 3);

    // Row 4 has expanding spacers on both sides of column 1, which keep the OK button centred as
    // the dialog widens.
    gridLayout->addItem(new QSpacerItem(67, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 4,
                        0);
    pushButton = new QPushButton(QStringLiteral("OK"), dialog);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    gridLayout->addWidget(pushButton, 4, 1);
    gridLayout->addItem(new QSpacerItem(61, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 4,
                        2);

    // Must come after every setObjectName, because slots are matched by on_<objectName>_<signal>.
    QMetaObject::connectSlotsByName(dialog);
}

CQuavoroAboutDlg::CQuavoroAboutDlg(QWidget* parent) : QDialog(parent), ui(new Ui_QuavoroAboutDlg) {
    ui->setupUi(this);
    // Overwrites the "Version" placeholder from setupUi; the version itself is a fixed literal.
    ui->lbVersion->setText(g_csQVProductName + QStringLiteral(" - Version ") +
                           QStringLiteral("3.0 build 17"));
    ui->lbNotice->setText(QStringLiteral(
        "Quavoro is a practice and transcription tool for musicians.<br>"
        "Copyright &copy; the Quavoro developers. All rights reserved.<br>"
        "This program is provided as is, without warranty of any kind.<br>"
        "It uses Qt, libsndfile, FFmpeg, PortAudio and Rubber Band under their own licences."));
}

CQuavoroAboutDlg::~CQuavoroAboutDlg() {
    // Only the struct is freed here; the widgets it points to are children of the dialog and go
    // with QDialog's destructor.
    delete ui;
}

void CQuavoroAboutDlg::on_pushButton_clicked() {
    // For a dialog, close() goes through reject(), so a modal exec() returns Rejected.
    close();
}
