// The relay's frame scanner: frames come out the same however the input is cut, each one hex
// between the markers, and what it holds never passes its cap.
#include "FrameScanner.h"
#include "FuzzSupport.h"

using namespace vigil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const qsizetype cap = 8 + data[0] % 120;
    const qsizetype piece = 1 + data[0] % 17;
    const QByteArray input = fuzz::bytes(data + 1, size - 1);
    sim::FrameScanner whole(cap), pieces(cap);
    const QList<QByteArray> a = whole.feed(input);
    QList<QByteArray> b;
    for (qsizetype at = 0; at < input.size(); at += piece) {
        b +=
            pieces.feed(QByteArrayView(input.constData() + at, std::min(piece, input.size() - at)));
        FUZZ_CHECK(pieces.buffered() <= cap);
    }
    FUZZ_CHECK(a == b);
    for (const QByteArray& body : a) {
        FUZZ_CHECK(body.size() <= cap);
        for (char c : body)
            FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'));
    }
    return 0;
}
