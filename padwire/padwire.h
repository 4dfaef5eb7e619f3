#pragma once
// The wire of the notation-pad link, shared by both ends: framing, list escaping, the
// grouping of a page report into elements, and the server's address. Pure, any thread.
//
// A message is a prefix ("qv2scorella " towards the pad, "scorella2qv " towards
// Quavoro), a body and one NUL byte, UTF-8 encoded. List elements travel joined with
// "|"; inside an element "\" is sent as "\\" and "|" as "\|", so texts may hold "|".

#include <QByteArray>
#include <QString>
#include <QStringList>

inline constexpr char kPadToQuavoroPrefix[] = "scorella2qv ";
inline constexpr char kQuavoroToPadPrefix[] = "qv2scorella ";

// The bytes of one message: text (prefix and body) in UTF-8 and its NUL. A NUL inside
// the text would end the message early and is dropped.
QByteArray PadFrame(const QString& text);

// Collects the bytes of a stream and hands out whole messages.
class PadMessageReader {
public:
    // A buffer that grows past this without a NUL is dropped.
    static constexpr qsizetype kMaxPending = 64 * 1024 * 1024;

    // Appends bytes read from the socket; false when the buffer was dropped as too long.
    bool append(const QByteArray& bytes);
    // Takes the next whole message. False when none is complete. A message that is not
    // valid UTF-8 comes back with *valid false and an empty text.
    bool next(QString* text, bool* valid);
    // Drops what has been read of an unfinished message.
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
};

// Quavoro's list as a message: the prefix, the escaped elements joined with "|", one
// line feed. An empty list gives the prefix and the line feed.
QString PadListMessage(const QStringList& elements);

// The pad's side: a list body split at unescaped "|", each piece unescaped.
QStringList PadSplitList(const QString& body);

// A page report's lines as stored elements: empty pieces dropped, except inside a text
// block, which becomes one element from its header through the first line that begins
// with the end keyword, lines joined with line feeds.
QStringList PadGroupReport(const QString& body);

// Where one Quavoro instance listens: the user's private runtime folder plus
// "/quavorqt-" and the process id.
QString PadServerPath(qint64 pid);
// Where a pad started without an address looks: the same folder plus "/quavorqt".
QString PadDefaultServerPath();
