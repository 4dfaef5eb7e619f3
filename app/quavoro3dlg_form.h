#pragma once
// Widget skeleton of the main window: one central widget whose layout holds the
// view that shows the main QML scene, edge to edge.

#include <QCoreApplication>
#include <QIcon>
#include <QMainWindow>
#include <QQuickWidget>
#include <QVBoxLayout>
#include <QWidget>

class Ui_CQuavoro3Dlg {
public:
    QWidget* centralWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QQuickWidget* m_formView = nullptr;

    void setupUi(QMainWindow* window) {
        if (window->objectName().isEmpty())
            window->setObjectName(QStringLiteral("CQuavoro3Dlg"));
        window->resize(816, 407);
        window->setWindowIcon(QIcon(QStringLiteral(":/images/res/Quavoro3.ico")));
        centralWidget = new QWidget(window);
        centralWidget->setObjectName(QStringLiteral("centralWidget"));
        verticalLayout = new QVBoxLayout(centralWidget);
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        m_formView = new QQuickWidget(centralWidget);
        m_formView->setObjectName(QStringLiteral("m_formView"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHorizontalStretch(10);
        policy.setVerticalStretch(10);
        policy.setHeightForWidth(m_formView->sizePolicy().hasHeightForWidth());
        m_formView->setSizePolicy(policy);
        verticalLayout->addWidget(m_formView);
        window->setCentralWidget(centralWidget);
        window->setWindowTitle(QCoreApplication::translate("CQuavoro3Dlg", "CQuavoro3Dlg"));
        // The window connects its scene and actions itself; no slot goes by name.
    }
};

namespace Ui {
class CQuavoro3Dlg : public Ui_CQuavoro3Dlg {};
} // namespace Ui
