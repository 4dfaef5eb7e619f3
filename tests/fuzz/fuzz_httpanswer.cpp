// libFuzzer target of a sniffed download's answer reading: the input after its first
// byte is what the connection delivers, fed in pieces of the size that byte names, then
// the connection's close. The body never holds more than came, a sized answer that ends
// holds exactly its length, and feeding it whole or in pieces reads it alike.
#include "sniffer/httpanswerreader.h"

#include <algorithm>
#include <cstdint>

namespace {

HttpAnswerReader::State readAll(const QByteArray& answer, int piece, QByteArray* body,
                                HttpAnswerReader* r) {
    for (qsizetype at = 0; at < answer.size(); at += piece)
        r->feed(answer.mid(at, piece), body);
    return r->close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int piece = 1 + data[0] % 32;
    const QByteArray answer(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    HttpAnswerReader inPieces, whole;
    QByteArray body, wholeBody;
    const HttpAnswerReader::State state = readAll(answer, piece, &body, &inPieces);
    readAll(answer, int(std::max<qsizetype>(answer.size(), 1)), &wholeBody, &whole);
    if (body.size() > answer.size() || body.size() != inPieces.bodyBytes())
        __builtin_trap();
    if (state == HttpAnswerReader::State::Done && !inPieces.chunked() &&
        inPieces.contentLength() >= 0 && body.size() != inPieces.contentLength())
        __builtin_trap();
    if (state != whole.state() || body != wholeBody || inPieces.failure() != whole.failure())
        __builtin_trap();
    return 0;
}
