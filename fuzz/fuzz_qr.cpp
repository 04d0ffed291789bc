// The QR picture decode: any file, of any picture format, is judged against the size bounds and
// decoded without harm.
#include "FuzzSupport.h"
#include "QrDecoder.h"

#include <QFile>
#include <QTemporaryDir>

using namespace vigil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ensureApplication();
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("picture"));
    {
        QFile f(path);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    const auto text = QrDecoder::decodeFile(path);
    if (text) FUZZ_CHECK(!text->isNull());
    return 0;
}
