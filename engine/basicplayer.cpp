/*
 * Wraps one BASS stream for previewing. Create and CreatePush each free any stream already held,
 * stopping it first, and keep a new handle only when BASS made one, so a failure leaves m_hStream
 * at 0. Play, Stop and IsPlaying act only on m_hStream, and while it is 0 they report failure or
 * do nothing.
 */
#include "engine/basicplayer.h"

namespace {
void freeStream(QuavoroBasicPlayer& p) {
    // Stop runs before the free so that the rewind still has a live handle; zeroing afterwards
    // lets every method here treat 0 as "no stream".
    if (p.m_hStream) {
        p.Stop();
        BASS_StreamFree(p.m_hStream);
        p.m_hStream = 0;
    }
}
} // namespace

QuavoroBasicPlayer::QuavoroBasicPlayer() = default;

QuavoroBasicPlayer::~QuavoroBasicPlayer() {
    freeStream(*this);
}

int QuavoroBasicPlayer::CreatePush(const QString& name, int rate, int channels) {
    freeStream(*this);
    // With flags 0, this is a 16-bit stream played on the output rather than decoded, and it has
    // no data until a producer pushes some.
    HSTREAM h = BASS_StreamCreate(DWORD(rate), DWORD(channels), 0, STREAMPROC_PUSH, nullptr);
    if (!h)
        return -1;
    m_hStream = h;
    m_csPath = name;
    return 0;
}

int QuavoroBasicPlayer::Create(QString path) {
    freeStream(*this);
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
    if (!m_hStream)
        return false;
    const DWORD state = BASS_ChannelIsActive(m_hStream);
    return state == BASS_ACTIVE_PLAYING || state == BASS_ACTIVE_STALLED;
}
