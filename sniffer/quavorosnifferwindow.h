#pragma once
// The sniffer window: the list of media spotted in the computer's own web traffic,
// newest first, with Download & Play, Download Only and Remove. Made once per run;
// closing only hides it. Building it starts the capture (one thread per interface) and
// the 500 ms timer that moves sniffed records into the list. GUI thread only.
//
// Rows and indexes: row r shows the entry at index count - 1 - r. Indexes shift when an
// older entry leaves, also while a modal dialog runs (the timer fires inside it), so
// whatever must outlive a dialog holds an entry by its running number.

#include <QByteArray>
#include <QDialog>
#include <QRect>
#include <QString>

#include "sniffer/sniffedmedia.h"

class QTimer;
class Ui_QuavoroSnifferWindow;

class QuavoroSnifferWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxEntries = 25;

    explicit QuavoroSnifferWindow(QWidget* parent = nullptr);
    ~QuavoroSnifferWindow() override;

    int GetCurSel() const;
    void SetCurSel(int row);
    void ResetContent();
    int FindByURL(const QByteArray& url) const;
    int FindBySizeBytes(qint64 size) const;
    // Index of the entry with this running number, or -1 when it has left the list.
    int FindByNumber(int number) const;
    void AddListItem(const QString& text, const QString& type, const QString& size, int state);
    void RefreshList();
    void RemoveAt(int index);
    void SetDownloadState(int index, int state);
    QString GetWAVFullPath() const;

    // Centres the window over main's place and size (keeping its own size), moved as
    // little as needed to lie on main's screen with its frame (top-left first when it is
    // larger than the screen), and shows it.
    void ShowCentredOver(const QWidget* main);

    int itemCount() const { return m_nItemCount; }
    const SniffedItem& item(int index) const { return m_items[index]; }

    // Asks where the sound goes (save dialog in the default folder `kind`), downloads the
    // entry's media into the Sniffer folder and converts it there. The converted file's
    // path, or empty after a cancel or a failure (each reported to the user).
    QString DownloadYouTubeVideoFromSniffedURL(int index, const char* kind);

    // The acceptance step for one drained record (size, duplicates, number, type); true
    // when it became an entry. fileSizeKnown: the size is the whole file's, which a
    // download of the entry must then match.
    bool Append(const QByteArray& url, const QByteArray& header, const QByteArray& contentLength,
                const QByteArray& contentType, bool fileSizeKnown = true);

signals:
    void downloadFinished(QString path);

protected slots:
    void checkUrlQueue();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void on_pbDownloadOnly_clicked();
    void on_pbDownloadPlay_clicked();
    void on_pbRemove_clicked();
    void on_pbPreview_clicked();
    void on_snifferItem_clicked();

private:
    Ui_QuavoroSnifferWindow* ui = nullptr;
    int m_nItemCount = 0;
    SniffedItem m_items[30];
    QString m_csWAVFullPath;
    QTimer* m_pQueueTimer = nullptr;
};

// r moved as little as needed to lie within screen; when r is wider or taller, its left or
// top edge is kept on the screen.
QRect KeepRectOnScreen(const QRect& r, const QRect& screen);

// Running number of accepted entries, never reset during a run.
extern int g_nrsvdURLNumber;
