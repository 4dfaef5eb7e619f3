#include "engine/eqdlg.h"

#include "base/globals.h"
#include "engine/eqdlg_form.h"
#include "engine/presetnamedlg.h"

#include <QDebug>
#include <QListWidget>
#include <QMessageBox>
#include <QQuickItem>
#include <QSettings>
#include <QShowEvent>

#include <cmath>

namespace {
const char* const kSliderNames[kEQBands] = {"s80", "s125", "s250", "s500", "s1k",
                                            "s2k", "s4k",  "s8k",  "s16k"};
constexpr float kBandwidthSemitones = 12.0f;

double sliderValue(const QObject* slider) {
    return slider ? slider->property("value").toDouble() : 0.0;
}
} // namespace

float EQBandCentre(int band) {
    float centre = 16000.0f;
    for (int b = kEQBands - 1; b > band; --b) {
        centre /= 2.0f;
        if (centre < 80.0f)
            centre = 80.0f;
    }
    return centre;
}

CQuavoroEQDlg::CQuavoroEQDlg(QWidget* parent) : QDialog(parent), ui(new Ui_CQuavoroEQDlg) {
    ui->setupUi(this);
    ui->view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    setModal(false);
    setWindowTitle(QStringLiteral("EQ"));
    setEnabled(false);
}

void CQuavoroEQDlg::ensureScene() const {
    // The main window makes this dialog at start-up and many sessions never show it: the
    // sliders' scene (an engine of its own, its pictures) is loaded when first needed.
    if (m_bSceneLoaded)
        return;
    m_bSceneLoaded = true;
    ui->view->setSource(QUrl(QStringLiteral("qrc:/qml/eq.qml")));
    QQuickItem* root = ui->view->rootObject();
    auto* self = const_cast<CQuavoroEQDlg*>(this);
    for (int b = 0; b < kEQBands; ++b) {
        m_pSlider[b] = root ? root->findChild<QObject*>(QLatin1String(kSliderNames[b])) : nullptr;
        if (m_pSlider[b])
            connect(m_pSlider[b], SIGNAL(valueIsChanged(double)), self,
                    SLOT(bandValueChanged(double)));
        else
            qWarning() << "CQuavoroEQDlg: no band slider" << kSliderNames[b];
    }
}

QObject* CQuavoroEQDlg::bandSlider(int band) const {
    ensureScene();
    return m_pSlider[band];
}

CQuavoroEQDlg::~CQuavoroEQDlg() {
    delete ui;
}

void CQuavoroEQDlg::ResetEqualizerFX(DWORD channel) {
    m_hChannel = channel;
    for (int b = kEQBands - 1; b >= 0; --b) {
        if (m_hFX[b]) {
            BASS_ChannelRemoveFX(m_hChannel, m_hFX[b]);
            m_hFX[b] = 0;
        }
        m_hFX[b] = BASS_ChannelSetFX(channel, BASS_FX_DX8_PARAMEQ, 0);
        const BASS_DX8_PARAMEQ p{EQBandCentre(b), kBandwidthSemitones, 0.0f};
        BASS_FXSetParameters(m_hFX[b], &p);
    }
    setEnabled(true);
    ZeroSliders();
}

void CQuavoroEQDlg::ApplyCurrentEQSettings(DWORD channel) {
    ensureScene();
    for (int b = kEQBands - 1; b >= 0; --b) {
        const HFX fx = BASS_ChannelSetFX(channel, BASS_FX_DX8_PARAMEQ, 0);
        const float gain = static_cast<float>(std::lround(-sliderValue(m_pSlider[b])));
        const BASS_DX8_PARAMEQ p{EQBandCentre(b), kBandwidthSemitones, gain};
        BASS_FXSetParameters(fx, &p);
    }
}

void CQuavoroEQDlg::ZeroSliders() {
    ensureScene();
    for (QObject* slider : m_pSlider)
        if (slider)
            slider->setProperty("value", 0);
    ui->listPresets->setCurrentRow(-1);
}

double CQuavoroEQDlg::bandGain(int band) const {
    if (!m_hFX[band])
        return 0.0;
    BASS_DX8_PARAMEQ p{};
    return BASS_FXGetParameters(m_hFX[band], &p) ? p.fGain : 0.0;
}

void CQuavoroEQDlg::bandValueChanged(double) {
    if (!m_hChannel)
        return;
    const QObject* from = sender();
    for (int b = 0; b < kEQBands; ++b) {
        if (m_pSlider[b] != from)
            continue;
        BASS_DX8_PARAMEQ p{};
        if (!BASS_FXGetParameters(m_hFX[b], &p))
            return;
        p.fGain = static_cast<float>(-sliderValue(m_pSlider[b]));
        BASS_FXSetParameters(m_hFX[b], &p);
        return;
    }
}

int CQuavoroEQDlg::SelectPresetFromNumber(int row, bool selectRow) {
    if (row < 0 || row >= m_nPresetCount)
        return -1;
    ensureScene();
    for (int b = 0; b < kEQBands; ++b)
        if (m_pSlider[b])
            m_pSlider[b]->setProperty("value", -m_aPresets[row].m_nGain[b]);
    if (selectRow)
        ui->listPresets->setCurrentRow(row);
    return row;
}

int CQuavoroEQDlg::SelectPresetFromName(const QString& name) {
    for (int r = 0; r < m_nPresetCount; ++r)
        if (m_aPresets[r].m_csName == name)
            return SelectPresetFromNumber(r, true);
    return -1;
}

QString CQuavoroEQDlg::GetFirstPresetName() const {
    return m_nPresetCount > 0 ? m_aPresets[0].m_csName : QStringLiteral("PresetUnknown");
}

void CQuavoroEQDlg::LoadPresets() {
    ui->listPresets->clear();
    qDebug() << "LoadPresets";
    m_nPresetCount = 0;
    if (!g_settings)
        return;
    m_nPresetCount = LoadEQPresets(*g_settings, m_aPresets);
    for (int r = 0; r < m_nPresetCount; ++r)
        ui->listPresets->insertItem(r, m_aPresets[r].m_csName);
}

bool CQuavoroEQDlg::SavePresets() {
    ensureScene();
    const int row = ui->listPresets->currentRow();
    if (row >= 1 && row < m_nPresetCount)
        for (int b = 0; b < kEQBands; ++b)
            m_aPresets[row].m_nGain[b] = static_cast<int>(-sliderValue(m_pSlider[b]));
    return g_settings && SaveEQPresets(*g_settings, m_aPresets, m_nPresetCount);
}

void CQuavoroEQDlg::activateCurrentRow() {
    if (!m_hChannel)
        return;
    const int row = ui->listPresets->currentRow();
    if (row < 0 || row >= m_nPresetCount)
        return;
    g_csEQPreset = m_aPresets[row].m_csName;
    SelectPresetFromNumber(row, false);
}

void CQuavoroEQDlg::on_listPresets_itemActivated(QListWidgetItem*) {
    activateCurrentRow();
}

void CQuavoroEQDlg::on_listPresets_itemClicked(QListWidgetItem*) {
    const int row = ui->listPresets->currentRow();
    activateCurrentRow();
    if (row >= 0 && row < m_nPresetCount)
        emit presetChanged(m_aPresets[row].m_csName);
}

void CQuavoroEQDlg::on_tbSave_clicked() {
    if (SavePresets())
        QMessageBox::information(this, g_csQVProductName,
                                 QStringLiteral("Your Presets have been saved."));
    else
        QMessageBox::warning(this, g_csQVProductName,
                             QStringLiteral("Sorry, your Presets could not be saved to the "
                                            "configuration file."));
}

void CQuavoroEQDlg::on_tbCreate_clicked() {
    CQuavoroPresetNameDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // The stored form cannot carry a double quote or a line break: such a preset would
    // vanish at the next reload.
    if (!IsStorableEQPresetName(dlg.m_csPresetName)) {
        QMessageBox::warning(this, g_csQVProductName,
                             QStringLiteral("Sorry, a Preset name cannot contain a double "
                                            "quote or a line break."));
        return;
    }
    LoadPresets();
    if (m_nPresetCount >= kMaxEQPresets) {
        QMessageBox::warning(
            this, g_csQVProductName,
            QStringLiteral("Sorry, but the maximum number of Presets has been reached (%1).")
                .arg(kMaxEQPresets));
        return;
    }
    ensureScene();
    SEQPreset& added = m_aPresets[m_nPresetCount];
    added.m_csName = dlg.m_csPresetName;
    for (int b = 0; b < kEQBands; ++b)
        added.m_nGain[b] = static_cast<int>(-sliderValue(m_pSlider[b]));
    ++m_nPresetCount;
    const bool saved = SavePresets();
    LoadPresets();
    ui->listPresets->setCurrentRow(m_nPresetCount - 1);
    if (!saved)
        QMessageBox::warning(this, g_csQVProductName,
                             QStringLiteral("Sorry, your Presets could not be saved to the "
                                            "configuration file."));
}

void CQuavoroEQDlg::on_tbDelete_clicked() {
    const int row = ui->listPresets->currentRow();
    if (row < 0 || row >= m_nPresetCount) {
        QMessageBox::warning(
            this, g_csQVProductName,
            QStringLiteral("Sorry but a Preset is not selected, so there is nothing to Delete."));
        return;
    }
    const QString text = QStringLiteral("The EQ Preset called \"%1\" will be permanently "
                                        "deleted.  Are you sure you want to delete this Preset?")
                             .arg(m_aPresets[row].m_csName);
    if (QMessageBox::question(this, QStringLiteral("Delete the Preset?"), text,
                              QMessageBox::Yes | QMessageBox::No,
                              QMessageBox::No) != QMessageBox::Yes)
        return;
    for (int r = row; r + 1 < m_nPresetCount; ++r)
        m_aPresets[r] = m_aPresets[r + 1];
    if (m_nPresetCount > 0)
        --m_nPresetCount;
    const bool saved = g_settings && SaveEQPresets(*g_settings, m_aPresets, m_nPresetCount);
    LoadPresets();
    if (!saved)
        QMessageBox::warning(this, g_csQVProductName,
                             QStringLiteral("Sorry, your Presets could not be saved to the "
                                            "configuration file."));
}

void CQuavoroEQDlg::showEvent(QShowEvent* e) {
    ensureScene();
    LoadPresets();
    QDialog::showEvent(e);
}
