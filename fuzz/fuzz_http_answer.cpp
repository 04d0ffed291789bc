// An HTTP answer as a server sends it, cut into pieces at the input's own choice, then its body
// as the cloud client decodes it. The parser keeps to its caps and ends in one state whatever
// the pieces; the decoder takes any text.
#include "FuzzSupport.h"
#include "HttpWire.h"
#include "UrlRequest.h"

using namespace vigil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const HttpAnswerParser::Limits limits{2048, 4096, 16};
    const QByteArray answer = fuzz::bytes(data + 1, size - 1);
    const qsizetype piece = 1 + data[0] % 64;

    HttpAnswerParser whole(limits);
    whole.feed(answer);
    whole.finish();
    HttpAnswerParser pieces(limits);
    for (qsizetype at = 0; at < answer.size(); at += piece)
        pieces.feed(QByteArrayView(answer.constData() + at, std::min(piece, answer.size() - at)));
    pieces.finish();

    FUZZ_CHECK(whole.state() == pieces.state());
    FUZZ_CHECK(whole.done() || whole.failed());
    FUZZ_CHECK(whole.body().size() <= limits.maxBodyBytes);
    if (whole.done()) {
        FUZZ_CHECK(whole.status() == pieces.status() && whole.body() == pieces.body());
        FUZZ_CHECK(whole.headers() == pieces.headers());
        FUZZ_CHECK(whole.headers().size() <= limits.maxHeaders);
        (void)UrlRequest::decode_back(QString::fromUtf8(whole.body()));
    }
    (void)UrlRequest::decode_back(QString::fromUtf8(answer));
    return 0;
}
