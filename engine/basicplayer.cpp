#include "engine/basicplayer.h"

QuavoroBasicPlayer::QuavoroBasicPlayer() = default;

QuavoroBasicPlayer::~QuavoroBasicPlayer() {
    if (m_hStream) {
        Stop();
        BASS_StreamFree(m_hStream);
        m_hStream = 0;
    }
}

int QuavoroBasicPlayer::Create(QString path) {
    if (m_hStream) {
        Stop();
        BASS_StreamFree(m_hStream);
        m_hStream = 0;
    }
    const QByteArray utf8 = path.toUtf8();
    HSTREAM h = BASS_StreamCreateFile(FALSE, utf8.constData(), 0, 0, 0);
    if (!h)
        return -1;
    m_hStream = h;
    m_csPath = path;
    return 0;
}

int QuavoroBasicPlayer::Play() {
    if (!m_hStream)
        return -1;
    return BASS_ChannelPlay(m_hStream, FALSE) ? 0 : -1;
}

void QuavoroBasicPlayer::Stop() {
    if (!m_hStream)
        return;
    BASS_ChannelStop(m_hStream);
    BASS_ChannelSetPosition(m_hStream, 0, BASS_POS_BYTE);
}

bool QuavoroBasicPlayer::IsPlaying() {
    return m_hStream && BASS_ChannelIsActive(m_hStream) == BASS_ACTIVE_PLAYING;
}
