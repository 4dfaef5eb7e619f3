// The symbol-reference menu: the "SymRef_*.txt" files of the program folder by
// instrument name, opened in the user's text editor, and "Create New".

#include "scorella/scorellamainwin.h"

#include "platform/textopener.h"
#include "scorella/globals.h"
#include "scorella/symrefdialog.h"
#include "scorella/symreffile.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

namespace {
constexpr int kMenuSymRefTitle = 0x1000;
constexpr int kMenuSymRefCreateNew = 0x1001;
} // namespace

QMenu* ScorellaMainWin::constructMenuSymRef() {
    // A rebuild keeps the button's menu object and replaces all of its entries.
    QMenu* menu = m_pSymRefButton ? m_pSymRefButton->menu() : nullptr;
    if (menu) {
        // Deleted later, not at once: "Create New", whose signal is still being
        // delivered when the rebuild runs, is one of them.
        const QList<QAction*> old = menu->actions();
        for (QAction* action : old) {
            menu->removeAction(action);
            if (action->parent() == menu)
                action->deleteLater();
        }
    } else
        menu = new QMenu(this); // a child of the window, so it goes with it

    m_hashMenuActions.insert(kMenuSymRefTitle,
                             menu->addAction(QStringLiteral("Symbols Reference...")));
    m_hashMenuActions.insert(kMenuSymRefCreateNew, menu->addAction(QStringLiteral("Create New")));

    const QDir dir(scorella::g_csINIPath);
    const QString csDir = dir.absolutePath();
    qDebug() << csDir;
    const QStringList names = dir.entryList({QString::fromLatin1(kScorellaSymRefPattern)},
                                            QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase);
    for (const QString& csName : names) {
        QAction* action = menu->addAction(ScorellaSymRefInstrument(csName));
        const QString csPath = csDir + QLatin1Char('/') + csName;
        action->setData(csPath);
        qDebug() << csName << csPath;
        connect(action, &QAction::triggered, this, &ScorellaMainWin::OnMenuActionSymRefSymRef);
    }

    connect(m_hashMenuActions.value(kMenuSymRefCreateNew), &QAction::triggered, this,
            &ScorellaMainWin::OnMenuActionSymRefCreateNew);
    return menu;
}

void ScorellaMainWin::OnMenuActionSymRefSymRef() {
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QString csPath = action->data().toString();
    qDebug() << csPath;
    // The entry's path was fixed when the menu was built; the file may be gone since.
    if (!QFileInfo::exists(csPath)) {
        QMessageBox::warning(this, QStringLiteral("Scorella"),
                             QStringLiteral("The symbols reference file no longer exists:\n\n\t") +
                                 csPath);
        return;
    }
    if (!PlatformOpenTextFile(csPath))
        QMessageBox::warning(
            this, QStringLiteral("Scorella"),
            QStringLiteral("The symbols reference file could not be opened:\n\n\t") + csPath +
                QStringLiteral("\n\nNo program to open text files (xdg-open) could be started."));
}

void ScorellaMainWin::OnMenuActionSymRefCreateNew() {
    SymRefDialog dialog(nullptr);
    if (dialog.exec() == QDialog::Accepted)
        constructMenuSymRef();
}
