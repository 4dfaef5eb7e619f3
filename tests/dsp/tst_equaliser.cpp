// The equaliser window and the vocal-reduction panel on a playing push stream,
// heard through the "no sound" device's capture.
#include "app/quavoro3dlg.h"
#include "audiotestutil.h"
#include "base/configfile.h"
#include "base/globals.h"
#include "common/boxcloser.h"
#include "common/spinuntil.h"
#include "engine/diracbass.h"
#include "engine/eqdlg.h"
#include "engine/eqdlg_form.h"
#include "engine/presetnamedlg.h"
#include "engine/vocalreduction.h"
#include "engine/vocalreductiondlg.h"
#include "platform/audiolib.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QQuickItem>
#include <QQuickWidget>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace testaudio;

namespace {
// Converts floats to 16-bit samples for the push stream. Each value is clamped to [-1, 1], scaled
// by 32767 and rounded by lrint. So 0.25 becomes 8192 (from 8191.75), 1.5 is clamped to 32767, and
// -1 gives -32767, never -32768.
std::vector<int16_t> ToShorts(const std::vector<float>& v) {
    std::vector<int16_t> s(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        s[i] = static_cast<int16_t>(std::lrint(std::clamp(v[i], -1.0f, 1.0f) * 32767.0f));
    return s;
}

// Plays interleaved stereo through a new push stream prepared by `attach`, returns the
// capture. Real-time: keep the audio short.
Audio PlayThrough(const QString& capture, int rate, const std::vector<float>& stereo,
                  const std::function<void(HSTREAM)>& attach) {
    // The capture file is named through the environment before BASS_Init, so the output device
    // started there records into it. The other tests set it empty when they only need a channel.
    qputenv("QUAVORO_AUDIO_CAPTURE", capture.toUtf8());
    // If the device cannot be started, the result is an empty Audio, which the callers'
    // frame-count checks then reject.
    if (!BASS_Init(-1, rate, 0, nullptr, nullptr))
        return {};
    // A two-channel push stream with no flags takes 16-bit samples, which is why the floats go
    // through ToShorts. Its data arrives only through BASS_StreamPutData.
    HSTREAM h = BASS_StreamCreate(rate, 2, 0, STREAMPROC_PUSH, nullptr);
    // Published in the global before attach runs, because the vocal-reduction setter takes no
    // channel and works on g_hsBassStream. It is cleared again before BASS_Free.
    g_hsBassStream = h;
    // attach runs before any data is queued or played, so the equaliser or DSP is in place from
    // the first sample.
    attach(h);
    const std::vector<int16_t> s = ToShorts(stereo);
    // The length is in bytes, two per 16-bit sample. For example, one second of stereo at 44100 Hz
    // is 88200 samples, or 176400 bytes.
    BASS_StreamPutData(h, s.data(), DWORD(s.size() * 2));
    // Marks the end of the data. Once the queue drains, the channel becomes stopped and the wait
    // below ends instead of running to its 10000 ms limit.
    BASS_StreamPutData(h, nullptr, BASS_STREAMPROC_END);
    BASS_ChannelPlay(h, FALSE);
    SpinUntil([h] { return BASS_ChannelIsActive(h) == BASS_ACTIVE_STOPPED; }, 10000);
    g_hsBassStream = 0;
    // The device is freed before the capture is read, so the next test starts its own BASS_Init
    // with no device open.
    BASS_Free();
    return ReadWav(capture.toStdString());
}

double Db(double ratio) {
    return 20.0 * std::log10(ratio);
}

// Answers the preset-name dialog with a name.
void AnswerName(const QString& name) {
    // The 50 ms delay lets the caller's click open the modal name dialog first. If the active
    // modal widget is not that dialog when the timer fires, nothing is answered.
    QTimer::singleShot(50, [name] {
        auto* dlg = qobject_cast<CQuavoroPresetNameDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        // Fills the name field and presses OK, which hands that name back to the create handler.
        dlg->ui->lePresetName->setText(name);
        dlg->ui->buttonBox->button(QDialogButtonBox::Ok)->click();
    });
}
} // namespace

// Each test slot runs against a freshly written default configuration (see init). Tests that need
// a channel start and free their own BASS device.
class TestEqualiser : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Path of the INI inside the temporary directory; it is rewritten from defaults before every
    // test.
    QString m_ini;

private slots:
    // Registers the quavoro_ui resources once for the whole run, before any dialog or QML view is
    // built.
    void initTestCase() { Q_INIT_RESOURCE(quavoro_ui); }

    // Runs before each test: it rewrites the default configuration, rebinds g_settings to it,
    // clears the current preset name and turns vocal reduction off. This way presets saved or
    // levels set by one test never reach the next.
    void init() {
        m_ini = m_dir.filePath("Quavoro3.ini");
        QFile::remove(m_ini);
        QVERIFY(WriteDefaultConfig(m_ini, m_dir.path()));
        // The previous QSettings is deleted before the new one is bound, so g_settings always
        // reads the file just written.
        delete g_settings;
        g_settings = new QSettings(m_ini, QSettings::IniFormat);
        g_csEQPreset.clear();
        SetVocalReductionLevel(0);
    }

    // The default configuration holds eight presets with "Reset" first, and the list starts with
    // no row selected.
    void freshConfigurationListsEightPresets() {
        CQuavoroEQDlg dlg;
        dlg.LoadPresets();
        QCOMPARE(dlg.presetCount(), 8);
        QCOMPARE(dlg.GetFirstPresetName(), QString("Reset"));
        QCOMPARE(dlg.form()->listPresets->count(), 8);
        QCOMPARE(dlg.form()->listPresets->item(0)->text(), QString("Reset"));
        QCOMPARE(dlg.form()->listPresets->currentRow(), -1);

        // With the whole EQPresets group removed, the first name falls back to "PresetUnknown".
        g_settings->remove("EQPresets");
        dlg.LoadPresets();
        QCOMPARE(dlg.GetFirstPresetName(), QString("PresetUnknown"));
    }

    // Without a channel the dialog is disabled and slider moves do not reach the band gains.
    // ResetEqualizerFX enables it and zeroes the sliders.
    void disabledUntilAChannelIsSet() {
        CQuavoroEQDlg dlg;
        QVERIFY(!dlg.isEnabled());
        dlg.bandSlider(4)->setProperty("value", -10); // changes nothing but the slider
        QCOMPARE(dlg.bandGain(4), 0.0);
        // An empty capture path: this test needs a channel, not a recording.
        qputenv("QUAVORO_AUDIO_CAPTURE", "");
        QVERIFY(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        HSTREAM h = BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr);
        dlg.ResetEqualizerFX(h);
        QVERIFY(dlg.isEnabled());
        // The slider moved to -10 before any channel existed is back at 0 after the reset.
        QCOMPARE(dlg.bandSlider(4)->property("value").toDouble(), 0.0);
        // The slider's sign is the opposite of the gain: -7.5 on the slider is +7.5 dB in
        // playback.
        dlg.bandSlider(2)->setProperty("value", -7.5);
        QCOMPARE(dlg.bandGain(2), 7.5); // playback hears the exact position
        // A second reset on the same channel replaces the bands, it does not add nine more.
        dlg.ResetEqualizerFX(h);
        QCOMPARE(dlg.bandGain(2), 0.0);
        BASS_Free();
    }

    // Appends a preset named "Mid" after the default rows and saves all n + 1 rows. The count n
    // returned by LoadEQPresets is also the row index the new preset gets, which
    // SelectPresetFromName must report.
    void presetShapesWhatIsHeard() {
        // A preset with only the 1 kHz band at +12 dB.
        SEQPreset rows[kMaxEQPresets];
        int n = LoadEQPresets(*g_settings, rows);
        rows[n].m_csName = "Mid";
        rows[n].m_nGain[4] = 12;
        QVERIFY(SaveEQPresets(*g_settings, rows, n + 1));

        CQuavoroEQDlg dlg;
        dlg.LoadPresets();
        const int rate = 44100;
        // One second of a 1 kHz tone, then one second of 8 kHz, both at amplitude 0.1 and
        // identical in both channels.
        std::vector<float> mono = Tone(1000.0, 1.0, rate, 0.1);
        Append(mono, Tone(8000.0, 1.0, rate, 0.1));
        const Audio out =
            PlayThrough(m_dir.filePath("eq.wav"), rate, Interleave({mono, mono}), [&](HSTREAM h) {
                dlg.ResetEqualizerFX(h);
                QCOMPARE(dlg.SelectPresetFromName("Mid"), n);
            });
        QVERIFY(out.frames() >= 2 * rate);
        const std::vector<float> left = out.channel(0);
        // The first sample above 0.01 marks where the tone begins in the capture, so the windows
        // below are measured from the audio and not from the start of the file.
        const long start = FirstAbove(left, 0.01f);
        QVERIFY(start >= 0);
        // The RMS of a sine of amplitude 0.1 is 0.1 / sqrt(2) ≈ 0.0707, the unprocessed level both
        // windows are compared with.
        const double ref = 0.1 / std::sqrt(2.0);
        // The window 0.25 to 0.75 s into the 1 kHz tone skips its onset and the switch to 8 kHz. A
        // +12 dB boost means an RMS near 0.0707 × 3.98 ≈ 0.28.
        const double boost = Db(Rms(left, start + rate / 4, start + rate * 3 / 4) / ref);
        // The 8 kHz window, 1.25 to 1.75 s, must stay within 1 dB of the input, showing the boost
        // is confined to the 1 kHz band.
        const double high = Db(Rms(left, start + rate + rate / 4, start + rate * 7 / 4) / ref);
        QVERIFY2(std::fabs(boost - 12.0) < 1.0, qPrintable(QString::number(boost)));
        QVERIFY2(std::fabs(high) < 1.0, qPrintable(QString::number(high)));
    }

    // Plays a 5 kHz tone at amplitude 0.1 with band 8 pulled to -15 on the slider, i.e. +15 dB.
    // The output must stay finite and peak under 0.2, whereas a real +15 dB boost would lift the
    // 0.1 peak to about 0.56.
    void topBandStaysStableAtLowRates() {
        // At 22.05 kHz the 16 kHz band is above a third of the rate: it stays neutral.
        CQuavoroEQDlg dlg;
        const int rate = 22050;
        std::vector<float> mono = Tone(5000.0, 0.5, rate, 0.1);
        const Audio out =
            PlayThrough(m_dir.filePath("low.wav"), rate, Interleave({mono, mono}), [&](HSTREAM h) {
                dlg.ResetEqualizerFX(h);
                dlg.bandSlider(8)->setProperty("value", -15);
            });
        QVERIFY(out.frames() > 0);
        const std::vector<float> left = out.channel(0);
        for (float v : left)
            QVERIFY(std::isfinite(v));
        QVERIFY(Peak(left, 0, long(left.size())) < 0.2);
    }

    // Left is centre plus side and right is centre minus side. So the 440 Hz tone at amplitude 0.3
    // is common to both channels, and the 1500 Hz tone at 0.1 is in opposite phase.
    void vocalReductionTakesOutTheCentre() {
        const int rate = 44100;
        const std::vector<float> centre = Tone(440.0, 0.6, rate, 0.3);
        const std::vector<float> side = Tone(1500.0, 0.6, rate, 0.1);
        std::vector<float> left(centre.size()), right(centre.size());
        for (size_t i = 0; i < centre.size(); ++i) {
            left[i] = centre[i] + side[i];
            right[i] = centre[i] - side[i];
        }
        // Level 128 is set from attach, after PlayThrough has published the stream in
        // g_hsBassStream, so the DSP is on the playing channel from the start.
        const Audio out =
            PlayThrough(m_dir.filePath("vr.wav"), rate, Interleave({left, right}),
                        [](HSTREAM) { CVocalReductionDlg::SetLiveVocalReductionValue(128); });
        // The DSP handle is still set after playback. Setting the level to 0 removes the DSP and
        // zeroes the handle.
        QVERIFY(g_hDSPVocalRedu != 0);
        CVocalReductionDlg::SetLiveVocalReductionValue(0);
        QCOMPARE(g_hDSPVocalRedu, HDSP(0));
        const std::vector<float> l = out.channel(0);
        const long start = FirstAbove(l, 0.005f);
        QVERIFY(start >= 0);
        // What remains is the side tone at half its level; the 440 Hz centre is gone.
        const double rms = Rms(l, start + rate / 10, start + rate / 2);
        // Half the side tone's 0.1 amplitude gives an expected RMS of 0.05 / sqrt(2) ≈ 0.0354,
        // checked to within 1 dB.
        QVERIFY2(std::fabs(Db(rms / (0.05 / std::sqrt(2.0)))) < 1.0,
                 qPrintable(QString::number(rms)));
        // The zero-crossing rate over the same 0.1 to 0.5 s window must be within 15 Hz of 1500,
        // confirming the remaining tone is the side one and not the 440 Hz centre.
        const double f = ZeroCrossFrequency(l, start + rate / 10, start + rate / 2, rate);
        QVERIFY2(std::fabs(f - 1500.0) < 15.0, qPrintable(QString::number(f)));
    }

    // With identical channels there is no side signal. So the whole capture must be more than 40
    // dB below the input RMS of 0.5 / sqrt(2) ≈ 0.354, i.e. under about 0.0035.
    void vocalReductionResidueOnIdenticalChannels() {
        const int rate = 44100;
        const std::vector<float> mono = Tone(440.0, 0.4, rate, 0.5);
        const Audio out =
            PlayThrough(m_dir.filePath("vr2.wav"), rate, Interleave({mono, mono}),
                        [](HSTREAM) { CVocalReductionDlg::SetLiveVocalReductionValue(128); });
        CVocalReductionDlg::SetLiveVocalReductionValue(0);
        const std::vector<float> l = out.channel(0);
        QVERIFY(Db(Rms(l, 0, long(l.size())) / (0.5 / std::sqrt(2.0))) < -40.0);
    }

    // Drives the setter directly without playback. On a mono stream the level is stored but no DSP
    // is attached. On stereo, 999 is clamped to 255, a new level keeps the same DSP, and -5 clamps
    // to 0 and detaches it.
    void noReductionOnMonoOrOutOfRangeLevels() {
        qputenv("QUAVORO_AUDIO_CAPTURE", "");
        QVERIFY(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        g_hsBassStream = BASS_StreamCreate(44100, 1, 0, STREAMPROC_PUSH, nullptr);
        CVocalReductionDlg::SetLiveVocalReductionValue(200);
        QCOMPARE(g_hDSPVocalRedu, HDSP(0));
        QCOMPARE(g_nVocalPosition.load(), 200);
        // The mono handle is left for BASS_Free; the global now names a stereo stream.
        g_hsBassStream = BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr);
        CVocalReductionDlg::SetLiveVocalReductionValue(999);
        QCOMPARE(g_nVocalPosition.load(), 255);
        const HDSP first = g_hDSPVocalRedu;
        QVERIFY(first);
        CVocalReductionDlg::SetLiveVocalReductionValue(100); // same DSP, new level
        QCOMPARE(g_hDSPVocalRedu, first);
        CVocalReductionDlg::SetLiveVocalReductionValue(-5);
        QCOMPARE(g_hDSPVocalRedu, HDSP(0));
        QCOMPARE(g_nVocalPosition.load(), 0);
        g_hsBassStream = 0;
        BASS_Free();
    }

    // The panel's QML slider feeds both its label and g_nVocalPosition. At 0.6 the label already
    // shows "1" while the stored level stays 0; 0 shows "Off"; 120.0 stores 120.
    void panelShowsTheLevel() {
        SetVocalReductionLevel(0);
        CVocalReductionDlg panel;
        // The slider and label are looked up by objectName from the QML root, so renaming them in
        // the QML breaks this test.
        QQuickItem* root = panel.ui->view->rootObject();
        QVERIFY(root);
        QObject* slider = root->findChild<QObject*>("vocalReductionSlider");
        QObject* text = root->findChild<QObject*>("vocalReductionText");
        QVERIFY(slider && text);
        slider->setProperty("value", 0.6);
        QCOMPARE(text->property("text").toString(), QString("1"));
        QCOMPARE(g_nVocalPosition.load(), 0);
        slider->setProperty("value", 0.0);
        QCOMPARE(text->property("text").toString(), QString("Off"));
        slider->setProperty("value", 120.0);
        QCOMPARE(g_nVocalPosition.load(), 120);
    }

    // BoxCloser answers each message box with Yes and records its text, which the checks read
    // through boxes.texts. The Yes also confirms the deletion below.
    void createSaveDeleteRoundTrip() {
        CQuavoroEQDlg dlg;
        qputenv("QUAVORO_AUDIO_CAPTURE", "");
        QVERIFY(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        dlg.ResetEqualizerFX(BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr));
        dlg.LoadPresets();
        BoxCloser boxes(QMessageBox::Yes);

        // Create from the sliders.
        dlg.bandSlider(0)->setProperty("value", -6);
        // Stored gains are the negated slider values with any fraction dropped: -6 is saved as 6
        // and 3.7 as -3, as the INI line below shows.
        dlg.bandSlider(8)->setProperty("value", 3.7);
        AnswerName("My Mix");
        dlg.form()->tbCreate->click();
        // The new preset is appended as row 8 and selected, making nine.
        QCOMPARE(dlg.presetCount(), 9);
        QCOMPARE(dlg.form()->listPresets->currentRow(), 8);
        // A separate QSettings reads the INI again, so the check sees what reached the file.
        QSettings reread(m_ini, QSettings::IniFormat);
        QCOMPARE(reread.value("EQPresets/Preset8").toString(),
                 QString("\"My Mix\" 6 0 0 0 0 0 0 0 -3"));

        // A name the file cannot carry is refused.
        AnswerName("12\" mix");
        dlg.form()->tbCreate->click();
        // A name containing a double quote is refused because names are stored inside double
        // quotes; the count stays at nine.
        QCOMPARE(dlg.presetCount(), 9);
        QVERIFY(boxes.texts.last().contains("double quote"));

        // Save copies the sliders into the selected row, never into row 0.
        dlg.form()->listPresets->setCurrentRow(0);
        dlg.bandSlider(1)->setProperty("value", -9);
        dlg.form()->tbSave->click();
        // The confirmation box appears even with row 0 selected, yet the stored "Reset" row below
        // is unchanged.
        QCOMPARE(boxes.texts.last(), QString("Your Presets have been saved."));
        QCOMPARE(QSettings(m_ini, QSettings::IniFormat).value("EQPresets/Preset0").toString(),
                 QString("\"Reset\" 0 0 0 0 0 0 0 0 0"));
        dlg.form()->listPresets->setCurrentRow(1);
        dlg.form()->tbSave->click();
        // Row 1 takes all current sliders: 6 from band 0, 9 from band 1 (slider -9) and -3 from
        // band 8.
        QCOMPARE(QSettings(m_ini, QSettings::IniFormat).value("EQPresets/Preset1").toString(),
                 QString("\"Volume +5\" 6 9 0 0 0 0 0 0 -3"));

        // Delete the middle row: the others keep their names and gains, renumbered.
        dlg.form()->listPresets->setCurrentRow(3);
        dlg.form()->tbDelete->click();
        // Deleting row 3 names "Classical" in the confirmation box. Later rows move up one key:
        // Rock goes from Preset4 to Preset3, My Mix from Preset8 to Preset7, and the Preset8 key
        // is removed.
        QVERIFY(boxes.texts.last().contains("\"Classical\" will be permanently deleted."));
        QCOMPARE(dlg.presetCount(), 8);
        QSettings after(m_ini, QSettings::IniFormat);
        QCOMPARE(after.value("EQPresets/Preset3").toString(),
                 QString("\"Rock\" 0 2 3 -1 -1 0 0 4 4"));
        QCOMPARE(after.value("EQPresets/Preset7").toString(),
                 QString("\"My Mix\" 6 0 0 0 0 0 0 0 -3"));
        QVERIFY(!after.contains("EQPresets/Preset8"));

        // Delete with nothing selected warns.
        dlg.form()->listPresets->setCurrentRow(-1);
        dlg.form()->tbDelete->click();
        QCOMPARE(boxes.texts.last(),
                 QString("Sorry but a Preset is not selected, so there is nothing to Delete."));
        // The stream created for this test is released by BASS_Free along with the device.
        BASS_Free();
    }

    // Return on a row applies the preset without emitting presetChanged. Only the mouse click
    // emits it, once, with the preset name.
    void clickSignalsKeyboardDoesNot() {
        CQuavoroEQDlg dlg;
        qputenv("QUAVORO_AUDIO_CAPTURE", "");
        QVERIFY(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        dlg.ResetEqualizerFX(BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr));
        dlg.show(); // loads the presets
        // Waiting for exposure ensures the list is laid out, so visualItemRect gives the real
        // position of the row clicked below.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QSignalSpy changed(&dlg, &CQuavoroEQDlg::presetChanged);
        QListWidget* list = dlg.form()->listPresets;

        list->setCurrentRow(7);
        QTest::keyClick(list, Qt::Key_Return);
        // Row 7 is "Bass", applied by the key: g_csEQPreset is set and band 0's slider moves to
        // -15.
        QCOMPARE(g_csEQPreset, QString("Bass"));
        QCOMPARE(dlg.bandSlider(0)->property("value").toDouble(), -15.0);
        QCOMPARE(changed.count(), 0);

        const QRect r = list->visualItemRect(list->item(4));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toString(), QString("Rock"));
        QCOMPARE(g_csEQPreset, QString("Rock"));
        // Rock's stored row is "0 2 3 -1 -1 0 0 4 4", so band 7 plays at 4 dB.
        QCOMPARE(dlg.bandGain(7), 4.0);
        BASS_Free();
    }

    // Playback uses the exact slider value, while the export path rounds to whole decibels: -7.6
    // on band 3 is 7.6 dB live but 8 dB on the render stream.
    void exportBandsAreWholeDecibels() {
        CQuavoroEQDlg dlg;
        qputenv("QUAVORO_AUDIO_CAPTURE", "");
        QVERIFY(BASS_Init(-1, 44100, 0, nullptr, nullptr));
        dlg.ResetEqualizerFX(BASS_StreamCreate(44100, 2, 0, STREAMPROC_PUSH, nullptr));
        dlg.bandSlider(3)->setProperty("value", -7.6);
        QCOMPARE(dlg.bandGain(3), 7.6f); // playback: exact
        // The export's render stream gets the rounded gain: 8 dB on a 500 Hz tone.
        const int rate = 44100;
        const QString file = m_dir.filePath("t.wav");
        // One second of a 500 Hz mono tone at amplitude 0.1, written as a float WAV, is the export
        // source.
        WriteWav(file.toStdString(), rate, 1, Tone(500.0, 1.0, rate, 0.1), SF_FORMAT_FLOAT);
        HSTREAM src = BASS_StreamCreateFile(FALSE, file.toUtf8().constData(), 0, 0, 0x200100);
        HSTREAM t = BASS_FX_TempoCreate(src, 0x210100);
        // ApplyCurrentEQSettings puts the dialog's current bands, rounded, on the tempo stream t
        // rather than on a playing channel.
        dlg.ApplyCurrentEQSettings(t);
        std::vector<float> out(rate);
        // Reads one second of mono audio: rate floats of 4 bytes each, requested as float data.
        BASS_ChannelGetData(t, out.data(), DWORD(out.size() * 4) | BASS_DATA_FLOAT);
        // The second half of that second avoids the filter's start. The 0.3 dB tolerance is
        // tighter than the 0.4 dB between 7.6 and 8, so an unrounded gain would fail.
        const double db = Db(Rms(out, rate / 2, rate) / (0.1 / std::sqrt(2.0)));
        QVERIFY2(std::fabs(db - 8.0) < 0.3, qPrintable(QString::number(db)));
        BASS_StreamFree(t);
        BASS_Free();
    }

    // The main window builds its equaliser dialog at start-up. A preset change reported to the
    // window sets g_csEQPreset and marks the project unsaved.
    void windowRecordsAPresetClick() {
        CQuavoro3Dlg w;
        {
            // This scoped BoxCloser answers any boxes shown while the window starts, and stops at
            // the end of the block.
            BoxCloser startBoxes;
            QTRY_VERIFY(w.isVisible());
        }
        QVERIFY(w.m_pEQDlg);
        QCOMPARE(w.m_pEQDlg->presetCount(), 8); // loaded by the start-up
        QVERIFY(w.m_bProjectSaved);
        w.OnEqPresetChanged("Vocal");
        QCOMPARE(g_csEQPreset, QString("Vocal"));
        QVERIFY(!w.m_bProjectSaved);
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs each private slot in
// turn.
QTEST_MAIN(TestEqualiser)
#include "tst_equaliser.moc"
