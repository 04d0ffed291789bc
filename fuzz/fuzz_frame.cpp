// The frame codec: any body decodes without harm, and every message text comes back from its own
// frame with any offset.
#include "FuzzSupport.h"
#include "codec.h"

using namespace vigil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray in = fuzz::bytes(data, size);
    const QString body = QString::fromLatin1(in);
    const QString decoded = codec::decodeFunc(body);
    FUZZ_CHECK(decoded.isEmpty() || (decoded.size() == body.size() && codec::isHex(decoded)));

    if (size < 1) return 0;
    const int offset = 2 + data[0] % 254;
    const QString text = QString::fromLatin1(in.mid(1).toHex().toUpper());
    const QString frame = codec::encodeFunc(text, offset);
    FUZZ_CHECK(frame.startsWith(QLatin1String("YY")) && frame.endsWith(QLatin1String("ZZ")));
    const QString back = codec::decodeFunc(frame.mid(2, frame.size() - 4));
    FUZZ_CHECK(back.left(text.size()) == text);
    return 0;
}
