#pragma once
// Form of the equaliser window: the band sliders' scene beside the preset list.

#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QQuickWidget>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

class Ui_CQuavoroEQDlg {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBox = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QQuickWidget* view = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QListWidget* listPresets = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QToolButton* tbCreate = nullptr;
    QToolButton* tbDelete = nullptr;
    QToolButton* tbSave = nullptr;

    void setupUi(QDialog* dialog) {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("CQuavoroEQDlg"));
        dialog->resize(587, 244);
        dialog->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        dialog->setStyleSheet(QStringLiteral("*{background: #A7A7AC;}"));
        verticalLayout = new QVBoxLayout(dialog);
        groupBox = new QGroupBox(dialog);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        groupBox->setTitle(QStringLiteral("Equalizer"));
        horizontalLayout = new QHBoxLayout(groupBox);
        view = new QQuickWidget(groupBox);
        view->setObjectName(QStringLiteral("view"));
        QSizePolicy viewPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        viewPolicy.setHorizontalStretch(100);
        view->setSizePolicy(viewPolicy);
        horizontalLayout->addWidget(view);
        groupBox_2 = new QGroupBox(groupBox);
        groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
        groupBox_2->setTitle(QStringLiteral("Presets"));
        groupBox_2->setMaximumWidth(200);
        horizontalLayout_2 = new QHBoxLayout(groupBox_2);
        listPresets = new QListWidget(groupBox_2);
        listPresets->setObjectName(QStringLiteral("listPresets"));
        horizontalLayout_2->addWidget(listPresets);
        verticalLayout_2 = new QVBoxLayout();
        tbCreate = makeTool(groupBox_2, "tbCreate", ":/images/res/EQcreate-F.bmp");
        tbDelete = makeTool(groupBox_2, "tbDelete", ":/images/res/EQdelete-F.bmp");
        tbSave = makeTool(groupBox_2, "tbSave", ":/images/res/EQsave-F.bmp");
        verticalLayout_2->addWidget(tbCreate);
        verticalLayout_2->addWidget(tbDelete);
        verticalLayout_2->addWidget(tbSave);
        verticalLayout_2->addItem(
            new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        horizontalLayout_2->addLayout(verticalLayout_2);
        horizontalLayout->addWidget(groupBox_2);
        verticalLayout->addWidget(groupBox);
        dialog->setWindowTitle(QCoreApplication::translate("CQuavoroEQDlg", "Dialog"));
        QMetaObject::connectSlotsByName(dialog);
    }

private:
    static QToolButton* makeTool(QWidget* parent, const char* name, const char* icon) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QLatin1String(name));
        b->setText(QStringLiteral("..."));
        b->setIcon(QIcon(QLatin1String(icon)));
        b->setIconSize(QSize(30, 30));
        return b;
    }
};
