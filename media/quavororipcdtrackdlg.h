#pragma once
// The rip-CD dialog: lists the audio-CD volumes and their tracks, previews one track,
// and rips the selected tracks one after another into files of the chosen type.
// GUI thread; modal, made for one use. Owns its form and its preview player.

#include <QDialog>
#include <QString>

#include <memory>

class CdPreviewFeed;
class QuavoroBasicPlayer;
class Ui_CQuavoroRipCDTrackDlg;

// The destination folder last used in this run; empty until the first dialog opens.
extern QString g_csRipPath;

class CQuavoroRipCDTrackDlg : public QDialog {
    Q_OBJECT

public:
    explicit CQuavoroRipCDTrackDlg(QWidget* parent);
    ~CQuavoroRipCDTrackDlg() override;

    // Rebuilds the track list from the volume the drive list shows (its item's data is
    // the volume's folder; the text is the disc's name).
    void UpdateTrackList();
    // Converts one track file into destination (its extension names the type) under the
    // converter's progress dialog; a track not yet read from its disc is read first, in
    // the background, under the same dialog. True when the converter succeeded; false
    // after a cancel ("Import canceled.") or a failure (m_csFailure says why), which
    // leave no new file behind. m_csWarning says when only a part of the track was there.
    bool ImportCDFileToWAV(const char* source, const char* destination);

    int m_nFileType = 6;
    bool m_bOverwrite = false;
    Ui_CQuavoroRipCDTrackDlg* ui = nullptr;
    QuavoroBasicPlayer* m_pPreviewPlayer = nullptr;
    QString m_csFailure; // of the last ImportCDFileToWAV; empty after a success or cancel
    QString m_csWarning; // of the last ImportCDFileToWAV that succeeded

protected slots:
    void cdTrackSelectionChanged();
    void cdDriveChanged(int);
    void browse();
    void autoplayToggled(bool state);
    void overwriteToggled(bool);
    void riptrack();
    void cdFiletypeChanged(int index);

private:
    void stopPreview();
    QString volumeFolder() const;

    std::unique_ptr<CdPreviewFeed> m_pPreviewFeed;
};

// The rip command of the main window: "No audio CD found." when there is no volume (with
// why each configured image did not open), else the dialog, run modally and deleted.
void RunRipCDCommand(QWidget* parent);
