#include "project/editstep.h"

#include "engine/wavsection.h"
#include "project/appfilepaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <sndfile.h>

QString EditTemporaryPath(const CAppFilePaths& paths) {
    const QString base = paths.UndoFileName().GetUndoBase();
    return base.isEmpty() ? QString() : base + QStringLiteral("-Edit.tmp");
}

CEditStepResult RunAudioEditStep(CAppFilePaths& paths,
                                 const std::function<int(const QString&, const QString&)>& op) {
    CEditStepResult r;
    QString snapshot;
    paths.GetUndoSavePathFilenameExtension(snapshot, r.source);
    if (r.source.isEmpty()) {
        r.code = WavSectionSourceFailed;
        return r;
    }
    const QString temp = EditTemporaryPath(paths);
    // The Temp folder may have gone while the program ran; the new step needs it.
    QDir().mkpath(QFileInfo(temp).absolutePath());
    QFile::remove(temp);
    r.destination = temp;
    r.code = op(r.source, temp);
    if (r.code != WavSectionDone) {
        QFile::remove(temp);
        return r;
    }
    QString wav;
    if (!paths.GetUndoNewLastPathFilenameExtension(r.project, wav, false, true)) {
        QFile::remove(temp);
        r.code = WavSectionDestinationFailed;
        return r;
    }
    QFile::remove(wav);
    if (!QFile::rename(temp, wav)) {
        // The step is counted but owns no WAV: its audio stays the previous step's.
        QFile::remove(temp);
        r.destination = wav;
        r.project.clear();
        r.code = WavSectionDestinationFailed;
        return r;
    }
    r.destination = wav;
    return r;
}

bool ReadSoundFileFacts(const QString& path, qint64* frames, int* sampleRate, int* channels) {
    SF_INFO info = {};
    SNDFILE* f = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    if (!f)
        return false;
    sf_close(f);
    if (frames)
        *frames = qint64(info.frames);
    if (sampleRate)
        *sampleRate = info.samplerate;
    if (channels)
        *channels = info.channels;
    return info.samplerate > 0 && info.channels > 0;
}

qint64 SecondsToFrames(double seconds, int sampleRate) {
    const double product = double(sampleRate) * seconds;
    if (!std::isfinite(product) || product <= 0.0)
        return 0;
    if (product >= 9.0e18)
        return qint64(9000000000000000000LL);
    return qint64(product); // truncation toward zero
}
