#pragma once
// The equaliser window: nine peaking bands (80 Hz .. 16 kHz, one octave wide) on the
// playing push stream, a slider per band and the named presets of the settings.
// GUI thread only.

#include "engine/eqpresets.h"
#include "platform/audiolib.h"

#include <QDialog>

class QListWidgetItem;
class QShowEvent;
class Ui_CQuavoroEQDlg;

class CQuavoroEQDlg : public QDialog {
    Q_OBJECT

public:
    explicit CQuavoroEQDlg(QWidget* parent = nullptr);
    ~CQuavoroEQDlg() override;

    // Attaches nine new bands at 0 dB to the channel (the engine's new push stream)
    // and enables the window; the sliders return to 0 and no preset row is selected.
    void ResetEqualizerFX(DWORD channel);
    // Attaches the bands at the sliders' gains rounded to whole dB to an export's
    // render channel; the handles are not kept.
    void ApplyCurrentEQSettings(DWORD channel);
    void ZeroSliders();
    // Puts the row's gains on the sliders; -1 when the row does not exist.
    int SelectPresetFromNumber(int row, bool selectRow);
    // The first row with exactly that name (see SelectPresetFromNumber), or -1.
    int SelectPresetFromName(const QString& name);
    // Name of row 0, or "PresetUnknown" when there are no presets.
    QString GetFirstPresetName() const;
    // Rebuilds the table and the list from the settings; no row stays selected.
    void LoadPresets();
    // Copies the sliders into the selected row (never row 0) and rewrites the group.
    // False when the settings could not be written.
    bool SavePresets();

    // Gain in dB that band b has now (minus its slider's value).
    double bandGain(int band) const;
    int presetCount() const { return m_nPresetCount; }
    const SEQPreset& preset(int row) const { return m_aPresets[row]; }
    // Band b's slider (loads the sliders' scene when it is not loaded yet).
    QObject* bandSlider(int band) const;
    DWORD channel() const { return m_hChannel; }
    Ui_CQuavoroEQDlg* form() const { return ui; }

signals:
    void presetChanged(QString name);

private slots:
    void bandValueChanged(double value);
    void on_listPresets_itemClicked(QListWidgetItem* item);
    void on_listPresets_itemActivated(QListWidgetItem* item);
    void on_tbCreate_clicked();
    void on_tbDelete_clicked();
    void on_tbSave_clicked();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void activateCurrentRow();
    void ensureScene() const;

    Ui_CQuavoroEQDlg* ui = nullptr;
    DWORD m_hChannel = 0;
    HFX m_hFX[kEQBands] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int m_nPresetCount = 0;
    SEQPreset m_aPresets[kMaxEQPresets];
    mutable bool m_bSceneLoaded = false;
    mutable QObject* m_pSlider[kEQBands] = {};
};

// Centre frequency of band b: 16 kHz halved per band downwards, never below 80 Hz.
float EQBandCentre(int band);
