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

#include <atomic>
#include <functional>

#include "padwire/padwire.h"
#include "platform/dirac.h"
#include "project/appfilepaths.h"
#include "waveview/chartctrl.h"

class CDIRACBASS;
class CMouseGrabber;
class CQuavoroEQDlg;
class CRecentFiles;
class HidMonitor;
class QMenuBar;
class QMouseEvent;
struct CProjectState;
class QAction;
class QTimer;
class QDragEnterEvent;
class QDropEvent;
class QFileDialog;
class QKeyEvent;
class QLocalServer;
class QLocalSocket;
class QResizeEvent;
class QuavoroSnifferWindow;
class SceneOverlay;
class Ui_CQuavoro3Dlg;

// Whether SetProjectSaved first records the project state as a new undo step.
enum ENSaveForUndoType { SaveForUndoNone, SaveForUndoProject };

// Which files the open dialog offers.
enum EFileType { FileTypeAllOpenable = 0, FileTypeAudio = 1, FileTypeVideo = 2 };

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
    // Why OnInitDialog ended the start-up (empty while it has not).
    QString startUpError() const { return m_csStartUpError; }
    // True once the program is ending on a signal: nothing asks the user any more.
    bool IsEnding() const { return m_bEnding; }

    // Sets "disabled" of the 58 song controls from one fact: a working copy exists.
    void SetGUIStates();
    // Rewrites the status line ("headerText") from the window's state.
    void ShowFileStats();
    // Posts a whole percentage (event 1203) to the window. Any thread.
    void sendPercentageEvent(int nPercent);
    // Shows a status text (event 1300) at once, then handles pending events except
    // user input, so the label repaints without letting a click start another command.
    // GUI thread only; null counts as "".
    void sendExportProgressEvent(const char* pszText);
    void sendExportProgressEvent(const QString& text);

    // The scene item names of the 58 controls that need a song, in their order.
    static const QStringList& songControlNames();
    // Copies the item's "toolTipText" into the tooltip the window shows for it.
    void setItemToolTip(QObject* item);
    // The tooltip shown for a scene item (empty when none).
    QString itemToolTip(const QObject* item) const;

    // Runs the header drag until the left button is up (see on_header_pressed).
    bool isHeaderDragging() const { return m_bHeaderDragging; }
    // The menu bar installed as the window's own, above the scene.
    QMenuBar* appMenuBar() const { return m_pMenuBar; }
    // Height the menu bar takes in the window (0 for a platform menu bar).
    int menuBarHeight() const;
    HidMonitor* hidMonitor() const { return m_pHidMonitor; }
    // How many times fixGeometry ran.
    int geometryFixCount() const { return m_nGeometryFixes; }

public slots:
    void toggleLog();
    void completeStartUp();
    // Window chrome. The header drag hands the move to the window manager where the
    // platform can; otherwise it follows the cursor (top edge kept at screen y >= 20)
    // until the left button is up, the drag is cancelled, a box opens or the window
    // loses activation.
    void on_header_pressed();
    void on_header_released();
    void on_maxButton_clicked();
    void on_minButton_clicked();
    void fixGeometry();
    void on_userMousePosChanged();
    // Raises and activates every top-level window of the program, this one last.
    void on_bringToFrontButton_clicked();
    // Shell buttons and their menu items.
    void on_optionsButton_clicked();
    void on_ripButton_clicked();
    void on_saveButton_clicked();
    void on_saveAsButton_clicked();
    void on_createNewInstance();
    void on_ejectCDButton_clicked();
    // Help popup, help pages and the About box.
    void on_helpButton_clicked();
    void OnMenuHelpQsg();
    void OnMenuHelpTv();
    void OnMenuHelpHd();
    void OnMenuHelpAbout();
    // The close operation: asks to save, closes the song, leaves the event loop.
    void on_closeButton_clicked();
    // The close operation for SIGTERM, SIGINT and SIGHUP: no question (unsaved changes
    // are given up as after "No"; the project file and its audio stay as last saved),
    // and every event loop is left, a modal one's too, so that the teardown follows at
    // once. Runs once; later calls do nothing.
    void EndOnSignal(int nSignal);
    void ShowRecentFilesMenu();
    void OnMenuRecentFiles(QAction* action);

protected:
    // Start-up step that ends the program when it returns -1 (startUpError() says why).
    int OnInitDialog();
    bool event(QEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    // A window-manager close (title bar, logout) runs the close operation; the window
    // stays open unless that ends the program.
    void closeEvent(QCloseEvent* e) override;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    // The window-wide actions and the menu bar (construction).
    void createActionsAndMenus();
    bool m_bHeaderDragging = false;
    bool m_bBodyPressed = false; // a left press on the window body started a drag
    int m_nGeometryFixes = 0;
    QMenuBar* m_pMenuBar = nullptr;
    HidMonitor* m_pHidMonitor = nullptr;

    void bindSceneItems();
    void connectScene();
    void loadToolTips();
    void createChartView();
    bool isSongOpenInEngine() const;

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
    int m_nDiracQuality = kDiracQualityBest;
    int m_nDiracLambda = kDiracLambdaPerformance;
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
    CRecentFiles* m_pRecentFiles = nullptr;
    // Keeps the waveform view over the scene item "chartContainer".
    SceneOverlay* m_pChartOverlay = nullptr;
    QHash<const QObject*, QString> m_hashToolTips;
    QObject* m_pToolTipFilter = nullptr;

    // --- engine and transport (engine/) ---
    // The playback engine; parentless, released by the teardown.
    CDIRACBASS* m_pcdbPlayer = nullptr;
    // Stores the time-stretch quality and lambda codes and hands them to the engine.
    void SetDiracProperties(int quality, int lambda);
    // The hidden equaliser dialog (a child of the window), made by the initial set-up.
    CQuavoroEQDlg* m_pEQDlg = nullptr;
public slots:
    void on_eqButton_clicked();
    void on_vocalReductionButton_clicked();
    // A preset clicked in the equaliser: it becomes current and an undo step.
    void OnEqPresetChanged(QString name);

public:
    // Transport. Positions are source bytes (offsets into the engine's float decoding
    // stream, 64-bit); the position slider counts units of 100 source bytes; pitch is
    // in hundredths of a semitone, tempo in hundredths of a percent.
    // Pauses a playing song before other operations touch the working files.
    void ForcePause();
    // Stops, rewinds the position display and puts the values at 0 s on the pitch and
    // tempo sliders. A stop asked for here stays a stop: the stop report that follows
    // neither repeats the song nor counts a pass of a loop at 0 s.
    void StopPlayback(bool bRefreshPosition);
    // Plays on from llSourceBytes with the engine's current stretcher, at the pitch and
    // tempo that hold there (SetStartValues).
    void RestartPlayback(qint64 llSourceBytes);
    // Gives the engine the pitch and tempo that hold at llSourceBytes (a loop's or the
    // master values) for its next Play: the sliders' own when they show those values.
    void SetStartValues(qint64 llSourceBytes);
    // Whether the sound heard now is made at this pitch and tempo (hundredths).
    bool EngineSoundsValues(int nPitch, int nTempo) const;
    // The source byte position heard now. While the song plays its output is paused
    // first, so that nothing more is heard before a restart from that position (the
    // restart first waits for the worker's block, and what played meanwhile would be
    // heard twice). Only for a restart that follows at once.
    qint64 HoldHeardPosition();
    // Gives the engine the loops for its next Play: each complete loop with the repeats
    // still to follow its current pass, its delay and its pitch and tempo, and the master
    // pitch and tempo for the song around them. The engine's worker makes the passes, so
    // that each follows the last sample of the one before (or its delay to the sample),
    // and changes to a loop's values where it begins and back after it, whatever the
    // tick's period.
    void HandLoopsToEngine() const;
    // The sliders' values to the labels and, unless bTextOnly, to the engine.
    void UpdatePitch(bool bTextOnly);
    void UpdateTempo(bool bTextOnly);
    void UpdatePitchAndTempo(bool bTextOnly);
    // Every write of the pitch and tempo sliders by the program goes through here: the
    // sliders' slots store nothing, write no undo step and restart nothing. The labels
    // and the engine are left to the caller (UpdatePitchAndTempo).
    void SetPitchAndTempoSliders(int nPitch, int nTempo);
    // The volume slider to the engine and its label; also applies the speaker buttons'
    // states, so a newly opened song sounds as the buttons show.
    void SetVolumePerSlider();
    // Makes the engine's pan match the speaker buttons: 0 after a click on the left
    // one, 1 after one on the right, any other value applies both states as they are.
    void UpdateMute(int nClickedChannel);
    // Time-stretch mode (the stretcher's codes of platform/dirac.h); with
    // bSnapshot the change is recorded as an undo step.
    void SwitchToTranscribe(bool bSnapshot);
    void SwitchToPerformance(bool bSnapshot);
    // Moves the play position; nPlacement is the play line's placement in the view.
    // Never starts, pauses or resumes playback.
    void ChangeSongPlaybackPosition(double dSeconds, int nPlacement);
    // Step from the position the slider shows, wrapping at the ends; a negative step
    // does nothing.
    void ScrubThroughSongForward(double dSeconds);
    void ScrubThroughSongBackward(double dSeconds);
    // Hands the keys that reach the scene view to the window's key handling; called
    // once by the constructor.
    void ForwardSceneKeys();
    // Makes the scene take its hover states anew from where the pointer is (they went
    // stale while the window was disabled), without moving the pointer.
    void RefreshSceneHover();
    // True while playback waits out a loop's delay before its next pass.
    bool IsLoopDelayActive() const { return m_bLoopDelayActive; }

    bool m_bUserStopPending = false;      // a Stop's play-state report is still to come
    bool m_bLoopDelayActive = false;      // waiting before a loop's next pass
    qint64 m_llLoopDelayRestartBytes = 0; // where that pass starts
    bool m_bLoopDelayRestarts = false;    // the delay's end starts that pass
    QTimer* m_pLoopDelayTimer = nullptr;  // single shot, owned by the window

public slots:
    void on_playButton_clicked();
    void on_pauseButton_clicked();
    void on_stopButton_clicked();
    void on_sliderPitch_valueChanged(double);
    void on_sliderTempo_valueChanged(double);
    void on_sliderVolume_valueChanged(double);
    void on_speakerLeftButton_clicked();
    void on_speakerRightButton_clicked();
    void on_ptButton_clicked();
    void on_sliderPosition_valueChanged(double);

public:
    // Event handler parts (engine/eventhandler.cpp).
    bool OnPositionTick();
    void OnPlayStateChanged(int nState);
    // Ends a loop's delay: with bRestart the loop's next pass starts now; without,
    // playback stays as it is (the engine's own pause between passes plays on into the
    // pass, a paused song stays paused).
    void EndLoopDelay(bool bRestart);
    // A pass that the engine repeated has ended as heard (the source bytes of its loop's
    // end and of the next pass's start; bPause: the loop's pause follows): counted as a
    // pass that left its loop; the pause is the loop's delay. True when the tick is done.
    bool OnLoopPassEnded(qint64 llEndBytes, qint64 llStartBytes, bool bPause);
    // The loop a pass ended by the engine belonged to, or -1.
    int LoopOfPass(qint64 llEndBytes, qint64 llStartBytes) const;
    // Counts the passes heard to their end and not yet taken by a tick; a restart
    // forgets the engine's marks, and the loops it hands on must know these passes.
    void CountHeardPasses();
    // The window waits out a loop's delay of nMs; bRestart: the next pass (at
    // llRestartBytes) is started when it runs out, else the engine plays it by itself.
    void BeginLoopDelay(int nMs, qint64 llRestartBytes, bool bRestart);
    qint64 PositionSliderBytes() const;

    // --- waveform view, markers and loops (waveview/) ---
    // The first bitmap is handed to the waveform view; nothing reads them.
    CPropertiesBitmap m_cPropertiesBitmaps[8];
    // The waveform view: a child of the scene's view kept over "chartContainer".
    CChartCtrl* mcChartCtrl = nullptr;
    CChartStandardAxis* m_pBottomAxis = nullptr; // time, milliseconds
    CChartStandardAxis* m_pLeftAxis = nullptr;   // amplitude
    CChartLineSerie* m_pLeftChannelSerie = nullptr;
    CChartLineSerie* m_pRightChannelSerie = nullptr;
    // Shows a play position: the position slider (units of 100 bytes), the position
    // text "m:ss.hh * m:ss.hh" and the view's play line with the given placement
    // (CCC_PLAYPOS_*). llBytePosition is a byte offset into the engine's decoding
    // stream (64-bit: songs longer than 101 minutes pass 2^31 bytes).
    void RefreshPositionIndicators(int nPlacement, qint64 llBytePosition);
    // The time under the middle of the view, in seconds within 0..song length.
    double GetWaveDisplayCenterTimePosition();

public slots:
    // Zoom slider (seconds), the zoom commands and the float button.
    void on_sliderZoom_valueChanged(double dValue);
    void ZoomAll();
    void ZoomHalf();
    void ZoomDouble();
    void on_floatButton_clicked();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

    // Mouse on the waveform, drag grabbers, loop and marker commands, keys, the foot
    // pedal, nudges and loop jumps (waveview/). Times in seconds; pitch in hundredths
    // of a semitone, tempo in hundredths of a percent.
    Q_PROPERTY(bool capturing READ isCapturing)

public:
    // The object under the pointer as of the last mouse move over the view (the
    // view's own record, not owned), or null. Forgotten whenever markers or loops are
    // deleted, cleared or reloaded.
    SChartNearestObject* m_pcccNearestObject = nullptr;
    // The gesture in progress on the view, or an ended one waiting to be deleted by
    // the next event; owned.
    CMouseGrabber* m_pMouseGrabber = nullptr;
    // True while a grabber is active: the view then ignores its presses and moves.
    bool isCapturing() const;

    // Handlers of the view's forwarded events (pt in the view's coordinates).
    void OnChartMouseMove(QPoint pt);
    void OnChartLButtonDown(QPoint pt);
    void OnChartRButtonUp(QPoint pt);
    void StartLeftClickObjectMove(int x, int y);
    void StartLeftClickMarkerMove(int x, int y);
    void StartLeftClickLoopMove(int x, int y);
    void StartLeftClickHighlightMove(int x, int y);
    void StartLeftClickMouseMoveHighlightCheck(int x, int y);
    // Scrolls the view 1 % when pt (view coordinates) lies in a side edge zone and the
    // song is neither playing nor stalled.
    void DoAutoScroll(QPoint* pt);
    // First step of the window's event handling. While a gesture lasts, mouse events
    // go to the grabber, and position ticks wait while the song plays (the play line
    // stands still); everything else is handled as usual. True when the event was
    // dealt with here (*pbResult is then the handler's result).
    bool RouteEventToMouseGrabber(QEvent* e, bool* pbResult);
    // The view's events 3000, 3003 and 3004 to their handlers.
    void DispatchChartMouseEvent(QEvent* e);
    // Connects the view's notices to the window; called once by the constructor.
    void connectChartMouseHandling();

    // The play position as the position slider shows it, in seconds.
    double SliderPlayPositionSeconds() const;
    // A loop edge at dSeconds with the sliders' pitch and tempo, no vocal reduction,
    // preset "Reset", endless repeats and no delay. True when it completed a loop
    // (its index in *pnLoop).
    bool AddLoopEdgeAt(bool bStart, double dSeconds, int* pnLoop);
    // Whether another marker than nIndex stands at exactly dSeconds.
    bool IsMarkerTimeTaken(int nIndex, double dSeconds) const;
    // The pitch and tempo in force at the slider's play position onto the sliders
    // (as a write of the program's, so nothing is stored) and the texts, and the loop
    // holding that position into m_nPlaybackLoop. Unless bTextOnly, the engine takes
    // the values too.
    void ShowLoopValuesAtPlayPosition(bool bTextOnly);
    // Loop commands.
    void EditLoopDetails(CWaveDisplayLoop* pLoop, int nIndex);
    void DeleteLoop(int nIndex);
    // Marker-area popup of the strip above the plot.
    void PopupMenu();

public slots:
    void ForgetNearestObject();
    void on_loopStartButton_clicked();
    void on_loopEndButton_clicked();
    void on_loopEditButton_clicked();
    void on_loopDeleteButton_clicked();
    void on_addMarkerButton_clicked();
    void OnMenuMarkerareaEdit();
    void OnMenuMarkerareaDelete();
    void on_loopPreviousLoopButton_clicked();
    void on_loopNextLoopButton_clicked();
    void on_loopBeginLoopButton_clicked();
    void on_loopEndLoopButton_clicked();
    void NudgeObjectLeft();
    void NudgeObjectRight();
    // Foot-pedal buttons 0 (previous loop), 1 (play or pause), 2 (next loop).
    void onFootPedalButtonPressed(int nButton);

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    void NudgeObject(double dStep);

public:
    // --- projects, editing and undo (project/) ---
    CAppFilePaths m_cAppFilePaths;
    bool IsProjectSaved() const { return m_bProjectSaved; }
    // With SaveForUndoProject first records the project state as a new project-only
    // undo step (nothing while no song is open); then sets the flag and the status line.
    void SetProjectSaved(bool bSaved, ENSaveForUndoType type);
    // The project state as a project file holds it: the view's master pitch and tempo,
    // the vocal-reduction level and preset in force, the mode, the working copy, the
    // markers, the complete loops and the pad's lines.
    CProjectState CollectProjectState() const;
    // Writes CollectProjectState() to path, replacing a file there only when the new
    // one is complete. False, after telling the user which file failed, when it could
    // not be written.
    bool WriteProjectDataToFile(const QString& path);
    // The box for an undo snapshot that could not be written.
    void ShowSnapshotWriteError(const QString& path, const QString& error);
    bool AskUserToSaveProject();
    bool SaveProject(bool bSaveAs);
    bool SaveProjectAs();

    // Edit commands. None changes a WAV in place: each writes its result as the WAV of
    // a new undo step (made only when the operation succeeded), reopens the engine on
    // it and writes the step's project snapshot. Copy writes only the clipboard WAV.
    QAction* m_pActionCut = nullptr;
    QAction* m_pActionCopy = nullptr;
    QAction* m_pActionPaste = nullptr;
    QAction* m_pActionDelete = nullptr;
    QAction* m_pActionInsertSilence = nullptr;
    QAction* m_pActionSilenceHighlighted = nullptr;
    QAction* m_pActionChangeVolume = nullptr;
    QAction* m_pActionFadeIn = nullptr;
    QAction* m_pActionFadeOut = nullptr;
    // Makes the nine window-wide edit actions (construction).
    void createEditActions();
    // True when the clipboard WAV was written and announced on the system clipboard.
    bool DoMenuCopy();
    // Reopens the engine on an edited WAV of the undo set and takes its length; marks
    // the project modified. False (after telling the user when the file is missing)
    // when it cannot be opened.
    bool ReopenEditedAudio(const QString& wav);
    // Audio and project halves of undo and redo. The project restore reads the
    // snapshot before it clears markers and loops, and sets the sliders without
    // recording a step.
    bool RestoreUndoRedoAudioFile(const QString& path);
    bool RestoreUndoRedoProjectFile(QString path);

public slots:
    void on_editButton_clicked();
    void OnMenuEditCut();
    void OnMenuEditCopy();
    void OnMenuEditPaste();
    void OnMenuEditDelete();
    void OnMenuEditInsertsilence();
    void OnMenuEditSilenceHighlighted();
    void OnMenuEditChangeVolume();
    void OnMenuEditFadeIn();
    void OnMenuEditFadeOut();
    // One step back or forward; false when there was nothing to do (a box, or for the
    // pad's request a message to the pad) or the step's audio could not be restored.
    bool on_undoButton_clicked(bool bFromPad = false);
    bool on_redoButton_clicked(bool bFromPad = false);

private:
    // Selection in seconds, or false after the "Nothing Highlighted" box.
    bool editSelection(double* pdStart, double* pdEnd);
    // Play position from the position slider: 64-bit byte offset and seconds.
    double editPlayPosition(qint64* pllBytes);
    // Box for a failed edit step (codes 1..6).
    void showEditFailure(int code, const QString& source, const QString& destination,
                         const QString& clip = QString());
    // Reopen, the command's own steps, snapshot and view restore of a made step.
    // False when the reopen failed (its box shown, the view redrawn).
    bool finishEditStep(const QString& wav, const QString& project, double dCentre,
                        const std::function<void()>& afterReopen);
    // The four level edits: gain < 0 selects the fades (-1 in, -2 out).
    void runLevelEdit(double dGain);
    void writeZoomSliderAfterEdit(bool bWholeSeconds);
    bool restoreUndoRedoStep(bool bUndo, bool bFromPad);

public:
    // Opening songs and projects. Each runs synchronously and shows its own failures.
    // While one runs, and while the working copy is reopened, the window counts as
    // busy (m_nSongBusy, see RefuseWhileSongBusy); a song's open also disables it.
    // Makes the file at path (UTF-8) the song: a fresh undo set whose step 0 is a copy
    // (WAV) or conversion (other formats) of it, opened in the engine and drawn.
    // bWriteUndoProject writes step 0's project snapshot; bResetSettings resets pitch,
    // tempo, equaliser, vocal reduction and the view's master values. A path that
    // contains "-Copy0" gets a working-copy name of its own all the same: only a
    // project's audio_file_path names its own working copy.
    bool OpenAudioFileUser(const char* path, bool bWriteUndoProject, bool bResetSettings);
    // Reopens the engine on another WAV of the undo set (after an edit, undo or redo):
    // position, pitch, tempo, equaliser preset, volume and vocal reduction carry over.
    bool OpenAudioFileUndoRedo(const char* path);
    // Reads a project file and makes it the window's state. bUndoRedo restores an undo
    // snapshot into the open song (its audio_file_path line is ignored); otherwise the
    // song it names is opened and path becomes the project.
    bool OpenProject(const QString& path, bool bUndoRedo);
    // A path the user picked (dialog, recent files, sniffer): a path containing ".qvp"
    // opens as a project, anything else as a song; a success heads the recent-files
    // list, a failure that closed the previous song resets the path set. The caller
    // asks to save before and refreshes the controls after.
    void OpenUserSelectedFile(const QString& path);
    // The open dialog of the three open commands, with its "Autoplay" preview.
    void CreateOpenFileDialog(EFileType type);
    // It keeps the dialog in m_pOpenFileDialog while it runs and where the next one
    // starts in m_csLastOpenFolder (shared members above).
public slots:
    void on_openButton_clicked();
    void on_openAudioFromVideoButton_clicked();
    void on_openAudioTrackButton_clicked();
    void toggleFileOpenAutoplay(bool bChecked);
    void openDialogFileSelected(const QString& path);

protected:
    void dropEvent(QDropEvent* e) override;

private:
    // How an open ended: done; refused before anything of the current song was
    // touched (it stays open with its paths and undo set); or failed after the
    // current song was closed.
    enum EOpenOutcome { OpenDone, OpenRefused, OpenFailed };
    struct SSongSource;
    EOpenOutcome openSong(const QString& path, bool bWriteUndoProject, bool bResetSettings,
                          bool bFromProjectFile);
    bool prepareSong(const QString& path, SSongSource& source);
    EOpenOutcome commitSong(SSongSource& source, bool bWriteUndoProject, bool bResetSettings,
                            bool bFromProjectFile);
    void clearSongView(bool bResetMasters);
    void closeFailedSong();
    bool scanPeaksIntoView();
    // The waveform series show m_psPeaksLeft/Right in place: detach before they are
    // freed or replaced, show them again once they are set.
    void detachPeaksFromView();
    // What an edit did to the frames, for the peaks: from frame at, removed frames of
    // the old song became inserted frames of the new one (a level edit removes and
    // inserts the same count). Set by the edit just before its reopen, used once.
    struct SPeakSplice {
        bool valid = false;
        qint64 at = 0;
        qint64 removed = 0;
        qint64 inserted = 0;
    };
    SPeakSplice m_peakSplice;
    // The WAV the peaks on screen were taken from (empty when unknown).
    QString m_csPeaksWav;
    bool splicePeaksIntoView(const SPeakSplice& splice);
    bool loadCachedPeaksIntoView(const QString& wav);
    void setPeakSplice(qint64 at, qint64 removed, qint64 inserted);
    // Scans path's peaks into source when its channels and rate are the ones found.
    // Stops (without peaks) once *cancel is set; progress is called every second of
    // audio scanned.
    void scanSourcePeaks(const QString& path, SSongSource& source,
                         const std::atomic<bool>* cancel = nullptr,
                         const std::function<void(const char*)>& progress = {});
    void showPeaksInView();
    EOpenOutcome openProjectFile(const QString& path, bool bUndoRedo);
    void applyProjectEqualiser();
    EOpenOutcome openUserSelectedFile(const QString& path);
    // The frame of a user's open once the save question is answered: the project
    // counts as saved while the open runs, and again shows its old mark when the
    // open was refused before the song was touched.
    enum EOpenKind { OpenByName, OpenAsSong, OpenAsProject };
    void openWithinFrame(const QString& path, EOpenKind kind);
    void finishUserOpen(const QString& path, EOpenOutcome outcome);

public:
    // --- import, export and CD (media/) ---
    // Converter runs under the modal progress dialog (media/converterruns.h); writing is
    // told the file the converter writes until it is renamed to csDest.
    bool ImportVideoFileToWAV(const QString& csSource, const QString& csDest,
                              const std::function<void(const QString&)>& writing = {});
    bool ExportWavFileToAny(const QString& csSource, const QString& csDest,
                            const QString& csOptions);

    // Export (media/exportwindow.cpp). Section code nLoop: -1 the entire song, -2 all
    // loops back to back in time order, 0 or more that loop alone. Paths are UTF-8.
    // Renders from the newest undo WAV at or below the current step and, for formats
    // other than WAV, converts; reports its own failures.
    void ExportAudioData(const char* pcDestPath, int nLoop);
    // Renders into the WAV pcDestPath with the view's loops and master values, the
    // equaliser, the vocal reduction and the volume in force now. 1 when the file was
    // written; 0 after a message box, no file left.
    int SaveAudioDataWAVAll(const char* pcSourcePath, const char* pcDestPath, int nLoop);
    // Progress of the export running: the expected total of interleaved samples, and a
    // block written ("Export... %.1f %%" in the status text, events processed once).
    void CalculateExportSampleCount(int nLoop);
    void DisplayExportSampleProgress(qint64 llSamples);

    // Nonzero while an export, an import, an open or a reopen of the working copy runs.
    // They let events through as they go, so every command that would change or close
    // the song (open, Play, edit, undo, redo, another export, quit) calls
    // RefuseWhileSongBusy() first and stops when it is true.
    int m_nSongBusy = 0;
    bool IsSongBusy() const { return m_nSongBusy > 0; }
    // While an export or import runs: asks the user to wait (a box) and returns true.
    bool RefuseWhileSongBusy();

public slots:
    // The export popup and its three commands (also the File menu's export items).
    void on_exportButton_clicked();
    void OnMenuExportcurrentloop();
    void OnMenuExportallloops();
    void OnMenuExportsong();

    // --- notation-pad link (app/padlink.cpp) ---
public slots:
    // Starts the pad, or brings a connected one forward.
    void on_scorellaButton_clicked();
    void onSCConnection();
    void handleScRead();
    void scUndo();
    void scRedo();
    void onScFinished(int exitCode, QProcess::ExitStatus exitStatus);

public:
    // Sends prefix + body to a connected pad, framed; nothing when there is none.
    void SendToPad(const QString& message);
    // Sends m_slScData to a connected pad (an empty list too: the pad clears its page).
    void SendPadList();
    // The path the pad server listens on (per instance).
    QString padServerPath() const;

private:
    PadMessageReader m_cScReader;

public:
    // --- sniffer (sniffer/) ---
    // The one sniffer window: null until the sniffer is first opened, then kept.
    QuavoroSnifferWindow* m_pSnifferWindow = nullptr;

public slots:
    // The sniffer button and "Show Sniffer": checks capture access on the first use,
    // makes the window, then shows it centred over the main window.
    void on_snifferButton_clicked();
    // A sniffed download's converted file: asks to save the project, opens the file and
    // plays it.
    void OnSnifferDownloadFinished(QString path);

private:
    QString m_csConfigBackupPath;
    QString m_csStartUpError;
    bool m_bEnding = false;
};
