// The push channel: its handshake answer, the frames after it in pieces of the input's choice,
// and the alert read from each text message. Nothing kept outgrows the bounds.
#include "DesktopPush.h"
#include "FuzzSupport.h"
#include "WebSocketClient.h"

using namespace vigil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // Cuts of 1 to 64 bytes; the remaining input is fed once whole and once in these pieces, and
    // both decoders must agree.
    const qsizetype piece = 1 + data[0] % 64;
    const bool withHead = data[1] & 1;
    const QByteArray stream = fuzz::bytes(data + 2, size - 2);
    const WsFrameDecoder::Limits limits{512, 1024, 8};

    QByteArray frames = stream;
    if (withHead) {
        // The head may take 1024 bytes and 16 headers. What follows it in the stream becomes the
        // frames; an unfinished or refused head ends the run before a frame is decoded.
        HttpAnswerParser head({1024, 0, 16}, false, true);
        head.feed(stream);
        if (!head.done()) return 0;
        frames = head.takeLeftover();
    }
    WsFrameDecoder whole(limits), pieces(limits);
    QList<WsFrameDecoder::Event> a, b;
    const bool okWhole = whole.feed(frames, a);
    bool okPieces = true;
    // Feeding stops at the first refusal, as the whole feed does.
    for (qsizetype at = 0; okPieces && at < frames.size(); at += piece)
        okPieces = pieces.feed(
            QByteArrayView(frames.constData() + at, std::min(piece, frames.size() - at)), b);
    FUZZ_CHECK(okWhole == okPieces);
    // After a refusal the pieces may have yielded more events than the single feed, but not fewer,
    // which also keeps b[i] in range in the loop below.
    FUZZ_CHECK(okWhole ? a.size() == b.size() : a.size() <= b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        FUZZ_CHECK(a[i].kind == b[i].kind && a[i].payload == b[i].payload);
        FUZZ_CHECK(a[i].payload.size() <= limits.maxMessageBytes);
        if (a[i].kind == WsFrameDecoder::Kind::Text) {
            const QString alert = DesktopPushService::alertOf(QString::fromUtf8(a[i].payload));
            FUZZ_CHECK(alert.size() <= DesktopPushService::kMaxAlertText);
        }
    }
    return 0;
}
