// The volume slider and the two speaker buttons: what is heard of the push stream.
#include "app/quavoro3dlg.h"

#include "engine/diracbass.h"

#include <QDebug>

void CQuavoro3Dlg::SetVolumePerSlider() {
    qDebug() << "SetVolumePerSlider";
    const int v = volumeSlider ? static_cast<int>(volumeSlider->property("value").toDouble()) : 0;
    m_pcdbPlayer->SetVolume(static_cast<float>(v / 100.0));
    if (volumeText)
        volumeText->setProperty("text", QString::asprintf("Volume:%d%%", v));
    // A newly opened song has a new, centred push stream: what the speaker buttons
    // show must also be what is heard.
    UpdateMute(-1);
}

void CQuavoro3Dlg::on_sliderVolume_valueChanged(double) {
    SetVolumePerSlider();
}

void CQuavoro3Dlg::UpdateMute(int nClickedChannel) {
    qDebug() << "UpdateMute " << nClickedChannel;
    QObject* left = qmlObject(QStringLiteral("speakerLeftButton"));
    QObject* right = qmlObject(QStringLiteral("speakerRightButton"));
    const QString off = QStringLiteral("pos2");
    const bool leftOff = left && left->property("state").toString() == off;
    const bool rightOff = right && right->property("state").toString() == off;
    bool bStretchChanged = false;
    switch (nClickedChannel) {
    case 0:
        if (rightOff)
            right->setProperty("state", QStringLiteral("pos1"));
        bStretchChanged = m_pcdbPlayer->SetMute(leftOff, false);
        break;
    case 1:
        if (leftOff)
            left->setProperty("state", QStringLiteral("pos1"));
        bStretchChanged = m_pcdbPlayer->SetMute(false, rightOff);
        break;
    default:
        bStretchChanged = m_pcdbPlayer->SetMute(leftOff, rightOff);
        break;
    }
    if (!bStretchChanged)
        return;
    // The pan is heard at once; what is stretched and queued ahead was made from the
    // sides as they were, so playback restarts at the heard position, as after a seek.
    if (m_pcdbPlayer->IsAudioFilePlayingOrStalled())
        RestartPlayback(HoldHeardPosition());
    else if (m_pcdbPlayer->IsAudioFilePaused())
        m_bRestartPlaybackPending = true;
}

void CQuavoro3Dlg::on_speakerLeftButton_clicked() {
    qDebug() << "on_speakerLeftButton_clicked";
    UpdateMute(0);
}

void CQuavoro3Dlg::on_speakerRightButton_clicked() {
    qDebug() << "on_speakerRightButton_clicked";
    UpdateMute(1);
}
