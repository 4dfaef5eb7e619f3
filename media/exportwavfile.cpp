/*
 * Writes the export's 16-bit PCM WAV. Create makes the hidden temporary file with
 * CreateConverterOutputFile, opens it with a 1 MiB stdio buffer and writes the 44-byte header with
 * zero sizes. Append adds raw samples within the size limit, and Finish flushes, checks the
 * length, patches both sizes, closes the file and moves it over the destination with
 * PutConverterOutputInPlace. Every failure goes through Fail, which abandons the file and keeps
 * the message. The order is Create, any number of Appends, then Finish or Abandon.
 */
#include "media/exportwavfile.h"

#include "media/converterprocess.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kStdioBufferBytes = 1 << 20;

void PutLE16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xff);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xff);
}

// Low half first, so 44100 (0xAC44) is written as bytes 44 AC 00 00.
void PutLE32(unsigned char* p, uint32_t v) {
    PutLE16(p, v & 0xffff);
    PutLE16(p + 2, v >> 16);
}

QString ErrnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString ExportCreateErrorText(const QString& path) {
    return QStringLiteral("Can't create the output file:\n\n   %1").arg(path);
}

QString ExportWriteErrorText(const QString& path, const QString& reason) {
    return QStringLiteral(
               "Could not write the output file:\n\n   %1\n\n%2\n\nNothing was exported.")
        .arg(path, reason);
}

QString ExportTooLargeErrorText(const QString& path) {
    return QStringLiteral("The export would be larger than 4 GB, more than a WAV file can hold:"
                          "\n\n   %1\n\nPlease export a shorter part or at a faster tempo.")
        .arg(path);
}

CExportWavFile::~CExportWavFile() {
    Abandon();
}

bool CExportWavFile::Create(const QString& path, int channels, int sampleRate) {
    // Drops any earlier unfinished file, so one instance can start again.
    Abandon();
    m_csPath = path;
    m_csError.clear();
    m_bTooLarge = false;
    m_llBytes = 0;
    if (path.isEmpty() || channels < 1 || channels > 2 || sampleRate <= 0) {
        m_csError = ExportCreateErrorText(path);
        return false;
    }
    m_csWritingPath = CreateConverterOutputFile(path);
    if (m_csWritingPath.isEmpty()) {
        m_csError = ExportCreateErrorText(path);
        return false;
    }
    // The temporary file already exists, made empty; "wb" reopens it for writing.
    m_pFile = std::fopen(QFile::encodeName(m_csWritingPath).constData(), "wb");
    if (!m_pFile) {
        QFile::remove(m_csWritingPath);
        m_csWritingPath.clear();
        m_csError = ExportCreateErrorText(path);
        return false;
    }
    m_pBuffer = static_cast<char*>(std::malloc(kStdioBufferBytes));
    // Without the buffer, stdio keeps its default one.
    if (m_pBuffer)
        std::setvbuf(m_pFile, m_pBuffer, _IOFBF, kStdioBufferBytes);

    const uint32_t blockAlign = static_cast<uint32_t>(channels) * 2;
    unsigned char header[kExportWavHeaderBytes] = {};
    std::memcpy(header, "RIFF", 4);
    PutLE32(header + 4, 0);
    std::memcpy(header + 8, "WAVE", 4);
    std::memcpy(header + 12, "fmt ", 4);
    PutLE32(header + 16, 16);
    PutLE16(header + 20, 1);
    PutLE16(header + 22, static_cast<uint32_t>(channels));
    PutLE32(header + 24, static_cast<uint32_t>(sampleRate));
    // Bytes per second: 44100 Hz stereo gives 176400.
    PutLE32(header + 28, static_cast<uint32_t>(sampleRate) * blockAlign);
    PutLE16(header + 32, blockAlign);
    PutLE16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutLE32(header + 40, 0);
    // A failed write has already closed and removed the temporary file.
    if (!WriteAll(header, sizeof header))
        return false;
    m_llBytes = kExportWavHeaderBytes;
    return true;
}

bool CExportWavFile::Append(const int16_t* samples, long long count) {
    if (!m_pFile)
        return false;
    if (count <= 0)
        return true;
    const long long bytes = 2 * count;
    // The limit counts the header: the running total includes its 44 bytes.
    if (m_llBytes + bytes > m_llMaxBytes) {
        m_bTooLarge = true;
        // After this m_pFile is null, so every later Append or Finish returns false.
        return Fail(ExportTooLargeErrorText(m_csPath));
    }
    // The samples are little-endian 16-bit on every machine we build for.
    if (!WriteAll(samples, static_cast<size_t>(bytes)))
        return false;
    m_llBytes += bytes;
    return true;
}

bool CExportWavFile::Finish() {
    if (!m_pFile)
        return false;
    // Flushing first makes ftello count the buffered bytes too.
    if (std::fflush(m_pFile) != 0)
        return Fail(ExportWriteErrorText(m_csPath, ErrnoText(errno)));
    const off_t length = ftello(m_pFile);
    if (length < 0 || length != m_llBytes)
        return Fail(
            ExportWriteErrorText(m_csPath, QStringLiteral("The file has the wrong length.")));
    unsigned char size[4];
    // One second of 44100 Hz stereo is 176400 data bytes, a length of 176444, a RIFF size of
    // 176436 and a data size of 176400.
    PutLE32(size, static_cast<uint32_t>(length - 8));
    if (fseeko(m_pFile, 4, SEEK_SET) != 0)
        return Fail(ExportWriteErrorText(m_csPath, ErrnoText(errno)));
    if (!WriteAll(size, 4))
        return false;
    PutLE32(size, static_cast<uint32_t>(length - kExportWavHeaderBytes));
    if (fseeko(m_pFile, 40, SEEK_SET) != 0)
        return Fail(ExportWriteErrorText(m_csPath, ErrnoText(errno)));
    if (!WriteAll(size, 4))
        return false;
    std::FILE* f = m_pFile;
    // Cleared first, so a later Abandon cannot close the stream a second time.
    m_pFile = nullptr;
    const int flushed = std::fflush(f);
    // errno is saved after each call, as the next call may overwrite it.
    const int flushError = errno;
    const int closed = std::fclose(f);
    const int closeError = errno;
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
    QString why;
    if (flushed != 0 || closed != 0) {
        why = ErrnoText(flushed != 0 ? flushError : closeError);
    } else if (PutConverterOutputInPlace(m_csWritingPath, m_csPath, &why)) {
        // The file now sits at the destination, so nothing may remove it under its old name.
        m_csWritingPath.clear();
        return true;
    }
    QFile::remove(m_csWritingPath);
    m_csWritingPath.clear();
    m_csError = ExportWriteErrorText(m_csPath, why);
    return false;
}

// Each step checks its own state, so further calls do nothing more.
void CExportWavFile::Abandon() {
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    if (!m_csWritingPath.isEmpty()) {
        QFile::remove(m_csWritingPath);
        m_csWritingPath.clear();
    }
    std::free(m_pBuffer);
    m_pBuffer = nullptr;
}

bool CExportWavFile::Fail(const QString& text) {
    Abandon();
    m_csError = text;
    return false;
}

bool CExportWavFile::WriteAll(const void* data, size_t bytes) {
    // Cleared so that a short write which sets no errno is reported as EIO.
    errno = 0;
    if (std::fwrite(data, 1, bytes, m_pFile) != bytes)
        return Fail(ExportWriteErrorText(m_csPath, ErrnoText(errno ? errno : EIO)));
    return true;
}
