#include "media/exportformats.h"

#include "media/converterprocess.h"

const BitrateTableRow g_fcmdsTmp[7] = {
    {"-q 130 -c 22000 --mpeg-vers 4", 218}, {"-q 120 -c 20000 --mpeg-vers 4", 194},
    {"-q 110 -c 18000 --mpeg-vers 4", 158}, {"-q 100 -c 16000 --mpeg-vers 4", 129},
    {"-q 90 -c 14000 --mpeg-vers 4", 103},  {"-q 80 -c 12000 --mpeg-vers 4", 79},
    {"-q 70 -c 10000 --mpeg-vers 4", 62},
};

const int g_nMP3Bitrates[14] = {320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32};

QString exportFilterString() {
    return QStringLiteral("WAV (*.wav);;MP3 (*.mp3);;AAC (*.aac);;MP4 (*.mp4);;M4A (*.m4a);;"
                          "AIF (*.aif);;") +
           QStringLiteral("WMA (*.wma);;");
}

QString fixExtension(const QString& csName, const QString& csFilter) {
    const QString extension = QLatin1Char('.') + csFilter.left(3).toLower();
    if (csName.right(4) == extension)
        return csName;
    return csName + extension;
}

ExportFormatRule ExportRuleForDestination(const QString& dest) {
    const QString type = dest.right(3);
    ExportFormatRule rule;
    if (type == QLatin1String("wav")) {
        rule.bDirectWav = true;
    } else if (type == QLatin1String("aif")) {
        rule.nFixedKbps = 1411;
    } else if (type == QLatin1String("aac") || type == QLatin1String("m4a")) {
        rule.nListType = BitrateListAAC;
    } else {
        rule.nListType = BitrateListMP3;
    }
    return rule;
}

QString ExportConverterOptions(int kbps) {
    return QStringLiteral("-ab %1k").arg(kbps);
}

QString CreateExportTemporaryWav(const QString& dest) {
    if (dest.isEmpty())
        return QString();
    return CreateConverterOutputFile(dest + QStringLiteral(".wav"));
}
