#pragma once
// The main window: the hub that every subsystem extends. Its methods live in the
// folder of the subsystem that owns them (one file per concern); this header
// keeps one section per subsystem. GUI thread only unless a method says otherwise.

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

class QAction;
class QFileDialog;
class QLocalServer;
class QLocalSocket;
class Ui_CQuavoro3Dlg;

class CQuavoro3Dlg : public QMainWindow {
    Q_OBJECT

public:
    explicit CQuavoro3Dlg(QWidget* parent = nullptr);
    ~CQuavoro3Dlg() override;

    // --- application shell (app/) ---
    // Scene item with that objectName (searched below the root every call), or null.
    QObject* qmlObject(const QString& name) const;
    bool loadConfig(int argc, char** argv);
    void createDefaultConfig(const QString& path);
    void checkConfigAndDirStructures();
    // Set when the configuration file did not parse; it was copied aside to this path.
    QString configBackupPath() const { return m_csConfigBackupPath; }

public slots:
    void toggleLog();
    void completeStartUp();

protected:
    // Start-up step that ends the program when it returns -1.
    int OnInitDialog();

public:
    // --- members shared by the subsystems (initial values as after construction) ---
    Ui_CQuavoro3Dlg* ui = nullptr;

    QObject* saveButton = nullptr;
    QObject* saveAsButton = nullptr;
    QObject* exportButton = nullptr;
    QObject* openButton = nullptr;
    QObject* closeButton = nullptr;
    QObject* playButton = nullptr;
    QObject* stopButton = nullptr;
    QObject* pauseButton = nullptr;
    QObject* helpButton = nullptr;
    QObject* pitchSlider = nullptr;
    QObject* tempoSlider = nullptr;
    QObject* volumeSlider = nullptr;
    QObject* zoomSlider = nullptr;
    QObject* positionSlider = nullptr;
    QObject* headerText = nullptr;
    QObject* pitchText = nullptr;
    QObject* tempoText = nullptr;
    QObject* volumeText = nullptr;
    QObject* zoomText = nullptr;
    QObject* currentPositionText = nullptr;
    QObject* processingPersentText = nullptr;

    bool m_bHeaderReleased = false;
    int m_nPeakCount = 0;
    short* m_psPeaksLeft = nullptr;
    short* m_psPeaksRight = nullptr;
    double m_dSongDuration = 0.0;
    bool m_bProjectSaved = true;
    int m_nWaveDisplayMode = 0;
    double m_dZoomSeconds = -1.0;
    bool m_bPositionSliderMoving = false;
    bool m_bRestartPlaybackPending = false;
    bool m_bSettingSliders = false;
    int m_nCurrentLoop = -1;
    int m_nAppliedPitch = -99999;
    int m_nAppliedTempo = -99999;
    int m_nAppliedVR = -99999;
    QString m_csAppliedEQ = QStringLiteral("-99999");
    int m_nPlaybackLoop = -99999;
    int m_nDiracQuality = 303;
    int m_nDiracLambda = 200;
    int m_nSampleRate = 0;
    int m_nBytesPerSample = 0;
    qint64 m_llSampleCount = 0;
    int m_nChannels = 0;
    int m_nBitrate = 0;
    qint64 m_nFileSize = 0;
    qint64 m_llExportSamplesDone = 0;
    qint64 m_llExportSamplesTotal = 0;
    QPoint m_ptDragStart;
    QString m_csLastOpenFolder;
    QHash<QString, QAction*> m_hashActions;
    QFileDialog* m_pOpenFileDialog = nullptr;
    QProcess* m_pScProcess = nullptr;
    QLocalServer* m_pScServer = nullptr;
    QLocalSocket* m_pScSocket = nullptr;
    QStringList m_slScData;

    // --- engine and transport (engine/) ---

    // --- waveform view, markers and loops (waveview/) ---

    // --- projects, editing and undo (project/) ---

    // --- import, export and CD (media/) ---
    // Converter runs under the modal progress dialog (media/converterruns.h).
    bool ImportVideoFileToWAV(const QString& csSource, const QString& csDest);
    bool ExportWavFileToAny(const QString& csSource, const QString& csDest,
                            const QString& csOptions);

    // --- sniffer (sniffer/) ---

private:
    QString m_csConfigBackupPath;
};
