/*
 * Lists recently sniffed media in an always-on-top dialog and keeps that list fed while the
 * program runs. The first window built while no sniffer exists starts one sniffer per interface
 * and a 500 ms timer; each tick drains sniffed records into Append, which filters them and adds at
 * most one entry. m_items holds entries oldest first, while the table shows them newest first, so
 * item i sits at row m_nItemCount - 1 - i. Every change to the items goes through RefreshList,
 * which rebuilds the table and passes the listed URLs and sizes to SetListedFiles.
 */
#include "sniffer/quavorosnifferwindow.h"

#include "base/fileutil.h"
#include "sniffer/videosniffer.h"
#include "ui_quavorosnifferwindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTime>
#include <QTimer>

// Grows by one per appended entry and never goes back, so an entry's number stays unique even
// after entries are removed or the window is rebuilt.
int g_nrsvdURLNumber = 0;

namespace {

// A solid 16x16 square: 2 gives green, 1 yellow, and any other value red, including the 0 that new
// entries start with.
QIcon stateIcon(int state) {
    QPixmap pm(16, 16);
    pm.fill(state == 2 ? Qt::green : state == 1 ? Qt::yellow : Qt::red);
    return QIcon(pm);
}

} // namespace

QuavoroSnifferWindow::QuavoroSnifferWindow(QWidget* parent)
    : QDialog(parent, Qt::WindowStaysOnTopHint), ui(new Ui_QuavoroSnifferWindow) {
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("Gleanwire - Recently Sniffed Media"));

    QTableWidget* t = ui->snifferQueueTable;
    t->setColumnWidth(0, 110);
    t->setColumnWidth(1, 40);
    t->horizontalHeader()->setMaximumHeight(18);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // The sniffers and the queue timer are only set up while no sniffer exists yet, so a later
    // window reuses the running sniffers.
    if (g_videoSniffers.empty()) {
        for (const std::string& name : CVideoSniffer::listInterfaces()) {
            auto* s = new CVideoSniffer(name);
            s->registerCallbackFunc(VideoSnifferCallback);
            g_videoSniffers.push_back(s);
            qDebug() << "Sniffer windows" << name.c_str();
        }
        // Threads are joined and handles closed before static state goes away.
        static bool stopConnected = false;
        // The static flag keeps stopAll connected to aboutToQuit only once, however many windows
        // are built.
        if (!stopConnected && qApp) {
            connect(qApp, &QCoreApplication::aboutToQuit, qApp, &CVideoSniffer::stopAll);
            stopConnected = true;
        }
        m_pQueueTimer = new QTimer;
        connect(m_pQueueTimer, &QTimer::timeout, this, &QuavoroSnifferWindow::checkUrlQueue);
        m_pQueueTimer->start(500);
    }
    RefreshList();
    connect(t, &QTableWidget::cellClicked, this, &QuavoroSnifferWindow::on_snifferItem_clicked);
}

QuavoroSnifferWindow::~QuavoroSnifferWindow() {
    // Clears the listed files, since the entries go away with the window.
    SetListedFiles({});
    delete m_pQueueTimer;
    delete ui;
}

int QuavoroSnifferWindow::GetCurSel() const {
    return ui->snifferQueueTable->currentRow();
}

void QuavoroSnifferWindow::SetCurSel(int row) {
    ui->snifferQueueTable->setCurrentCell(row, 0);
    on_snifferItem_clicked();
}

void QuavoroSnifferWindow::ResetContent() {
    ui->snifferQueueTable->setRowCount(0);
}

// Linear scan over the filled slots; returns an index into m_items, not a table row.
int QuavoroSnifferWindow::FindByURL(const QByteArray& url) const {
    for (int i = 0; i < m_nItemCount; ++i)
        if (m_items[i].m_csURL == url)
            return i;
    return -1;
}

int QuavoroSnifferWindow::FindBySizeBytes(qint64 size) const {
    for (int i = 0; i < m_nItemCount; ++i)
        if (m_items[i].m_lSizeBytes == size)
            return i;
    return -1;
}

int QuavoroSnifferWindow::FindByNumber(int number) const {
    for (int i = 0; i < m_nItemCount; ++i)
        if (m_items[i].m_nNumber == number)
            return i;
    return -1;
}

void QuavoroSnifferWindow::AddListItem(const QString& text, const QString& type,
                                       const QString& size, int) {
    QTableWidget* t = ui->snifferQueueTable;
    const int row = t->rowCount();
    t->insertRow(row);
    t->setItem(row, 0, new QTableWidgetItem(text));
    t->setItem(row, 1, new QTableWidgetItem(type));
    t->setItem(row, 2, new QTableWidgetItem(size));
    t->setRowHeight(row, 20);
    qDebug() << text;
}

void QuavoroSnifferWindow::RefreshList() {
    std::vector<ListedFile> listed;
    for (int i = 0; i < m_nItemCount; ++i)
        listed.push_back({m_items[i].m_csURL.toStdString(), m_items[i].m_lSizeBytes});
    SetListedFiles(std::move(listed));
    ResetContent();
    // Walks the items from newest to oldest, so item i lands at row m_nItemCount - 1 - i; with 3
    // items, item 2 becomes row 0.
    for (int i = m_nItemCount - 1; i >= 0; --i) {
        const SniffedItem& it = m_items[i];
        AddListItem(QStringLiteral("%1. %2").arg(it.m_nNumber).arg(it.m_csTime), it.m_csType,
                    QString::asprintf("%.2f MB", double(it.m_lSizeBytes) / 1048576.0),
                    it.m_nDownloadState);
        SetDownloadState(i, it.m_nDownloadState);
    }
    const bool any = m_nItemCount > 0;
    ui->pbDownloadOnly->setEnabled(any);
    ui->pbDownloadPlay->setEnabled(any);
    ui->pbRemove->setEnabled(any);
    // Preview stays disabled in every case, and selecting a row keeps it that way.
    ui->pbPreview->setEnabled(false);
    // Selects row 0, which is the newest entry.
    if (any)
        SetCurSel(0);
}

void QuavoroSnifferWindow::RemoveAt(int index) {
    if (m_nItemCount <= 0 || index < 0 || index >= m_nItemCount)
        return;
    // Shifts the later items down one slot and resets the freed last slot to a default item.
    for (int i = index; i < m_nItemCount - 1; ++i)
        m_items[i] = m_items[i + 1];
    m_items[m_nItemCount - 1] = SniffedItem();
    --m_nItemCount;
    RefreshList();
}

void QuavoroSnifferWindow::SetDownloadState(int index, int state) {
    if (index < 0 || index >= m_nItemCount)
        return;
    m_items[index].m_nDownloadState = state;
    // Uses the same row mapping as RefreshList; the cell can be missing while the table holds
    // fewer rows than there are items.
    QTableWidgetItem* cell = ui->snifferQueueTable->item(m_nItemCount - 1 - index, 0);
    if (cell)
        cell->setIcon(stateIcon(state));
}

QString QuavoroSnifferWindow::GetWAVFullPath() const {
    return FileExists(m_csWAVFullPath) ? m_csWAVFullPath : QString();
}

void QuavoroSnifferWindow::checkUrlQueue() {
    // A player's ranged fetches of a listed file are repeats that become no entry: they
    // are dropped at once, so a new file behind any number of them is listed at this
    // tick, and the list still grows by one entry per tick at most.
    UrlData d;
    while (TakeSniffedRecord(&d)) {
        // Append returns true only when it added an entry, which ends this tick; any records left
        // wait for the next tick.
        if (Append(QByteArray::fromStdString(d.url), QByteArray::fromStdString(d.header),
                   QByteArray::fromStdString(d.contentLength),
                   QByteArray::fromStdString(d.contentType), d.fileSizeKnown))
            return;
    }
}

bool QuavoroSnifferWindow::Append(const QByteArray& url, const QByteArray& header,
                                  const QByteArray& contentLength, const QByteArray& contentType,
                                  bool fileSizeKnown) {
    const qint64 size = ParseSniffedSize(contentLength);
    // Records below the minimum size, or whose URL or exact byte size matches an entry already
    // listed, are dropped and never retried.
    if (size < kMinListedBytes)
        return false;
    if (FindByURL(url) >= 0 || FindBySizeBytes(size) >= 0)
        return false;
    // The new entry is written into the slot just past the current count before the limit is
    // checked.
    SniffedItem& it = m_items[m_nItemCount];
    it.m_nNumber = ++g_nrsvdURLNumber;
    it.m_csTime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    it.m_csURL = url;
    it.m_sHeader = header;
    it.m_lSizeBytes = size;
    it.m_bFileSizeKnown = fileSizeKnown;
    it.m_csType = QString::fromLatin1(CleanSniffedType(contentType));
    it.m_nDownloadState = 0;
    ++m_nItemCount;
    // Once the count passes kMaxEntries, RemoveAt(0) drops the oldest entry and refreshes the
    // table, so the list ends at most kMaxEntries long.
    if (m_nItemCount <= kMaxEntries)
        RefreshList();
    else
        RemoveAt(0);
    return true;
}

void QuavoroSnifferWindow::on_snifferItem_clicked() {
    if (GetCurSel() >= 0)
        ui->pbPreview->setEnabled(false);
}

void QuavoroSnifferWindow::on_pbRemove_clicked() {
    const int row = GetCurSel();
    // Turns the table row back into an item index, because the table is shown newest first.
    if (row >= 0)
        RemoveAt(m_nItemCount - 1 - row);
}

// Moves the rectangle without resizing it. Right and bottom are fixed before left and top, so a
// rectangle larger than the screen ends up at the screen's top-left: on a screen 1920 wide, width
// 2000 at x=100 is moved to right 1919 (left -80) and then to left 0.
QRect KeepRectOnScreen(const QRect& r, const QRect& screen) {
    QRect out = r;
    if (out.right() > screen.right())
        out.moveRight(screen.right());
    if (out.bottom() > screen.bottom())
        out.moveBottom(screen.bottom());
    if (out.left() < screen.left())
        out.moveLeft(screen.left());
    if (out.top() < screen.top())
        out.moveTop(screen.top());
    return out;
}

void QuavoroSnifferWindow::ShowCentredOver(const QWidget* main) {
    const auto place = [this, main] {
        const QRect g = geometry();
        QRect wanted(main->x() + main->width() / 2 - g.width() / 2,
                     main->y() + main->height() / 2 - g.height() / 2, g.width(), g.height());
        if (const QScreen* screen = main->screen()) {
            // The frame is known once the window has been shown; before, it counts as none.
            const QRect f = frameGeometry();
            // The frame margins are the gaps between the client area and the outer frame. Adding
            // them before the clamp keeps the title bar on the screen as well.
            const QMargins frame(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                                 f.bottom() - g.bottom());
            wanted = KeepRectOnScreen(wanted.marginsAdded(frame), screen->availableGeometry())
                         .marginsRemoved(frame);
        }
        setGeometry(wanted);
    };
    // Until the first show, frameGeometry equals geometry, so the first placement treats the frame
    // as zero.
    const bool frameKnown = frameGeometry() != geometry();
    place();
    setVisible(true);
    // Shown for the first time: now that the frame is known, it is kept on the screen too.
    if (!frameKnown && frameGeometry() != geometry())
        place();
}

void QuavoroSnifferWindow::closeEvent(QCloseEvent* event) {
    // Hides the window instead of destroying it, so the entries and the timer remain for the next
    // show.
    hide();
    event->accept();
}

void QuavoroSnifferWindow::mousePressEvent(QMouseEvent* event) {
    const QRect frame = frameGeometry();
    qDebug() << "QuavoroSnifferWindow::mousePressEvent " << frame;
    const QPoint g = mapToGlobal(frame.topLeft());
    // When the frame's mapped top comes out above y 20, the window is moved before the press goes
    // on to QDialog.
    if (g.y() < 20)
        move(mapFromGlobal(QPoint(g.x(), 30)));
    QDialog::mousePressEvent(event);
}
