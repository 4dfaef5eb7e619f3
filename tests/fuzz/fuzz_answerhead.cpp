// libFuzzer target of a sniffed download's answer heads: the input is what the server
// sent, handed over line by line as libcurl does (each line with its LF). A status is a
// code of three digits or none, the reason and the header values hold no line end, and
// a head ends exactly at an empty line.
#include "sniffer/answerhead.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    AnswerHead head;
    qsizetype at = 0;
    bool inHead = false; // a status line came and no blank line since
    while (at < input.size()) {
        qsizetype end = input.indexOf('\n', at);
        end = end < 0 ? input.size() : end + 1;
        const QByteArray line = input.mid(at, end - at);
        at = end;
        const bool ended = head.addLine(line.constData(), line.size());
        const bool blank = line.isEmpty() || line == "\n" || line == "\r\n" || line == "\r";
        if (ended != (inHead && blank) || head.complete() != ended)
            __builtin_trap();
        inHead = !ended;
        if (head.status() != 0 && (head.status() < 100 || head.status() > 999))
            __builtin_trap();
        if (head.reason().contains('\n') || head.header("Content-Encoding").contains('\n') ||
            head.header("Transfer-Encoding").contains('\n'))
            __builtin_trap();
        if (head.interim() && (head.status() < 100 || head.status() > 199))
            __builtin_trap();
    }
    return 0;
}
