#pragma once
// The pad's one window: three tool bars over the view of the pages and the page
// bar. It owns the scene, the printer, the socket of the link to Quavoro and the
// action tables; the scene and the items reach it through scorella::g_pMainWin.

#include "padwire/padwire.h"

#include <QHash>
#include <QLocalSocket>
#include <QMainWindow>
#include <QPixmap>
#include <QPrinter>

class QAction;
class QMenu;
class QToolButton;
class ScorellaBitmap;
class ScorellaScene;
class Ui_ScorellaMainWin;

class ScorellaMainWin : public QMainWindow {
    Q_OBJECT
public:
    explicit ScorellaMainWin(QWidget* parent = nullptr);
    ~ScorellaMainWin() override;

    // The link's address: $QUAVORO_PAD_SOCKET when set, else the private runtime
    // folder's "quavorqt".
    static QString linkAddress();
    // Clears the scene and builds it from a list of item lines joined by "|".
    void qvMsg(const QString& msg);

    QToolButton* constructToolButton(const QIcon& icon, QMenu* menu);
    void swapTb2();
    // Rest mode follows the Control key wherever it goes down or up, in any of the
    // pad's windows: tool bar 2 shows rests while it is held.
    void setRestMode(bool on);
    void constructBitmapSymbols();
    ScorellaBitmap* InsertBitmapSymbol(int id, bool isNew, bool withAlternate);
    ScorellaBitmap* InsertNoteRest(int id);
    QMenu* constructMenuClef();
    QMenu* constructMenuTempo();
    QMenu* constructMenuTimesig();
    QMenu* constructMenuFlatsharp();
    QMenu* constructMenuSymRef();

    // The current page: the page under the top-left corner of the visible area.
    int currentPage() const;

    Ui_ScorellaMainWin* ui;
    QHash<int, QAction*> m_hashToolActions;
    QHash<int, QAction*> m_hashMenuActions;
    QHash<int, QPixmap> m_hashSymbolPixmaps;
    QHash<int, QPixmap> m_hashTb2NotePixmaps;
    QHash<int, QPixmap> m_hashTb2RestPixmaps;
    ScorellaScene* m_pScene = nullptr;
    QPrinter m_cPrinter;
    QToolButton* m_pSymRefButton = nullptr;
    QLocalSocket m_cSocket;
    int m_nTb2ButtonCount = 0;
    int m_nPageCount = 0;
    bool m_bRestMode = false;
    bool m_bQuickTextMode = false;

signals:
    // Emitted by notifyQV: the one point where the pad's reports leave.
    void qvNotified();

public slots:
    // Reports the page to Quavoro; nothing leaves, and qvNotified is not emitted, when
    // it is the page last delivered to or built from Quavoro.
    void notifyQV();
    void onQVData();
    void onQVConnect();
    void onQVDisconnected();
    void onViewScroll(QPointF point);

    void OnToolBar1ButtonQuavoro();
    void OnToolBar1ButtonSheetMusic();
    void OnToolBar1ButtonGuitarTabs();
    void OnToolBar1ButtonPrintPreview();
    void OnToolBar1ButtonPageSetup();
    void OnToolBar1ButtonPrint();
    void OnToolBar1ButtonUndo();
    void OnToolBar1ButtonRedo();

    // Renders every pad page onto one sheet each; a printer that cannot begin or
    // take a new page gives a warning box titled "Print".
    void print(QPrinter* printer);
    // The print dialog, then the pages; false when the dialog was cancelled.
    bool filePrint();
    void OnPageSetupAccepted();

    void OnMenuActionSymRefSymRef();
    void OnMenuActionSymRefCreateNew();

    void OnToolBar2ActionTempo();
    void onQuickTextAction(bool on);

    void OnToolBar2ButtonText();
    void OnToolBar2ButtonGrandstaff();
    void OnToolBar2ButtonRepeatB();
    void OnToolBar2ButtonRepeatE();
    void OnToolBar2ButtonStaffLine();
    void OnToolBar2ButtonNote1();
    void OnToolBar2ButtonNote2();
    void OnToolBar2ButtonNote4();
    void OnToolBar2ButtonNote8();
    void OnToolBar2ButtonNote16();
    void OnToolBar2ButtonNote32();
    void OnToolBar2ButtonNote64();
    void OnToolBar2ButtonNote128();
    void OnToolBar2ButtonNoteDot();
    void OnToolBar2ButtonNoteTrip();
    void OnToolBar2ButtonNoteTie();
    void OnToolBar2ActionTimesig();

    void OnToolBar3ButtonTextBlock();
    void OnToolBar3ButtonLineTab();
    void OnToolBar3ButtonInteractiveLine();

    void OnMenuButtonGClef();
    void OnMenuButtonFClef();
    void OnMenuButtonSharp();
    void OnMenuButtonFlat();
    void OnMenuButtonNatural();
    void OnMenuButtonCReg();
    void OnMenuButtonCCut();

    void OnInsertPageClicked();
    void OnMenuAddPageBeginning();
    void OnMenuAddPageBeforeCurPage();
    void OnMenuAddPageAfterCurPage();
    void OnMenuAddPageEnd();
    void OnMenuDeletePage();
    void OnSetCurPage(int n);

protected:
    // Watches the whole application's key and mouse input for the Control key.
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Writes prefix + body as one framed message; nothing when unlinked.
    void writeToQV(const QString& body);
    // Builds the newest received list once no dialog, menu or held button is in the way.
    void applyPendingList();
    // The link is gone: nothing more can reach Quavoro, and nothing could show a hidden
    // pad again, so the pad ends. Changes Quavoro never received are not dropped
    // unseen: a box says so first and offers to print the page.
    void endWithoutQuavoro();
    // The page as placed, joined: what Quavoro holds when nothing is unreported.
    QString placedPage();
    // Reports a page operation that changed the page and shows the page count.
    void pageOperationDone(const QStringList& before);
    QString m_csDelivered; // the placed page as last sent to or built from Quavoro
    bool m_bEnding = false;
    PadMessageReader m_cReader;
    QString m_csPendingList;
    bool m_bListPending = false;

    void buildToolBar1();
    void buildToolBar3();
    void buildToolBar2();
    void connectActions();
    void insertDuration(int nDuration);
};
