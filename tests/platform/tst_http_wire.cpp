// The HTTP answer parser and the WebSocket frame decoder, byte for byte: the same outcome
// whether the bytes come at once or one at a time, and every cap holds.
#include "HttpWire.h"
#include "WebSocketClient.h"

#include <QTest>

using namespace vigil;

namespace {
using State = HttpAnswerParser::State;

// The caps are a 256-byte head, a 64-byte body and 8 headers, small enough for short rows to go
// over them. Every byte is fed even after the answer has ended or failed, so surplus input must
// not change the outcome.
HttpAnswerParser parse(const QByteArray& in, bool oneByOne, bool noBody, bool close) {
    HttpAnswerParser p({256, 64, 8}, noBody);
    // Each view points at the loop's own copy of one byte, so the parser must copy what it keeps
    // before feed returns.
    if (oneByOne)
        for (char c : in)
            p.feed(QByteArrayView(&c, 1));
    else
        p.feed(in);
    if (close) p.finish();
    return p;
}
} // namespace

class TestHttpWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data() {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<bool>("noBody");
        QTest::addColumn<bool>("close"); // the peer closes after the bytes
        QTest::addColumn<int>("status"); // 0: the answer fails
        QTest::addColumn<QByteArray>("bodyOrError");
        // Takes its arguments in another order than the columns; the values must be streamed in
        // column order, as QTest matches them by position.
        auto row = [](const char* name, QByteArray in, int status, QByteArray out,
                      bool close = false, bool noBody = false) {
            QTest::newRow(name) << in << noBody << close << status << out;
        };
        row("length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA", 200, "hello");
        row("line feeds only", "HTTP/1.1 404 Not Found\nContent-Length: 2\n\nno", 404, "no");
        // The chunks of 3 and 2 bytes join to abcde. The chunked coding frames the body, while
        // gzip is not undone: the bytes come out as they were sent.
        row("chunked, extension and trailer",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n3;x=1\r\nabc\r\n"
            "2\r\nde\r\n0\r\nX-T: 1\r\n\r\n",
            200, "abcde");
        row("until the close", "HTTP/1.0 200 OK\r\n\r\nall of it", 200, "all of it", true);
        row("interim answer first",
            "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 C\r\nContent-Length: 1\r\n\r\nx", 201, "x");
        row("no content", "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n", 204, "");
        // The declared 100 is over the cap of 64 but passes, since an answer to HEAD carries no
        // body.
        row("answer to HEAD", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", 200, "", false,
            true);
        row("no reason phrase", "HTTP/1.1 302\r\nLocation: /x\r\nContent-Length: 0\r\n\r\n", 302,
            "");
        row("not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", 0, "not an HTTP answer");
        row("two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 0,
            "Content-Length");
        row("signed length", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", 0, "Content-Length");
        row("folded header", "HTTP/1.1 200 OK\r\nA: 1\r\n  2\r\n\r\n", 0, "folded");
        row("broken header", "HTTP/1.1 200 OK\r\nno colon\r\n\r\n", 0, "broken header");
        row("head over its cap", "HTTP/1.1 200 OK\r\nX: " + QByteArray(300, 'a') + "\r\n\r\n", 0,
            "head larger");
        // No line end ever comes, so the cap must act on bytes still being gathered, not on
        // finished lines.
        row("endless header line", "HTTP/1.1 200 OK\r\nX: " + QByteArray(300, 'a'), 0,
            "head larger");
        // Nine headers of 6 bytes stay far below 256, so only the cap of 8 headers can fail this
        // one.
        row("too many headers", "HTTP/1.1 200 OK\r\n" + QByteArray("A: 1\r\n").repeated(9) + "\r\n",
            0, "headers");
        row("declared body over its cap", "HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n", 0,
            "larger than 64");
        row("body over its cap until the close", "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(65, 'a'), 0,
            "larger than 64", true);
        row("chunk over the cap",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFF\r\n", 0,
            "larger than 64");
        row("chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 0,
            "chunk size");
        row("endless chunk line",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1" + QByteArray(2000, ' '), 0,
            "chunk line");
        // Only 3 of the 10 bytes came. The failed answer must not hand out that abc: answers()
        // wants an empty body.
        row("closed mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", 0,
            "before the answer was complete", true);
        row("closed at once", "", 0, "without an answer", true);
    }
    void answers() {
        QFETCH(QByteArray, in);
        QFETCH(bool, noBody);
        QFETCH(bool, close);
        QFETCH(int, status);
        QFETCH(QByteArray, bodyOrError);
        for (bool oneByOne : {false, true}) {
            HttpAnswerParser p = parse(in, oneByOne, noBody, close);
            if (status == 0) {
                QVERIFY(p.failed());
                QVERIFY2(p.error().contains(QString::fromLatin1(bodyOrError)),
                         qPrintable(p.error()));
                QVERIFY(p.body().isEmpty());
            } else {
                QVERIFY2(p.done(), qPrintable(p.error()));
                QCOMPARE(p.status(), status);
                QCOMPARE(p.body(), bodyOrError);
            }
        }
    }

    // A line break in a value or a space in a name drops the whole header, so it cannot add lines
    // to the request. The doubled slash becomes one, %20 stays encoded, and an empty POST still
    // states a length of 0. Host leaves out the scheme's own port: 8080 stays, 443 for https goes.
    void requestHead() {
        const QByteArray wire = httpRequestBytes(
            "POST", QUrl("http://example.test:8080//qr/a.php?x=1%202"),
            {{"Cookie", "a=1"}, {"X-Evil", "1\r\nInjected: yes"}, {"Bad Name", "x"}}, {});
        QCOMPARE(wire, QByteArray("POST /qr/a.php?x=1%202 HTTP/1.1\r\nHost: example.test:8080\r\n"
                                  "Cookie: a=1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"));
        QVERIFY(httpRequestBytes("GET", QUrl("https://h.test:443"), {}, {})
                    .startsWith("GET / HTTP/1.1\r\nHost: h.test\r\n"));
    }

    void frames_data() {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArrayList>("texts"); // the text messages out, in order
        QTest::addColumn<QString>("error");        // "" when the stream is sound
        auto hex = [](const char* h) { return QByteArray::fromHex(h); };
        // The ping between the first two messages yields no text. The last message comes in three
        // parts, abc, d and an empty final one, and comes out once as abcd.
        QTest::newRow("text, ping, fragments")
            << hex("8102686989017081026869") + hex("0103616263") + hex("0001") + "d" + hex("8000")
            << QByteArrayList{"hi", "hi", "abcd"} << "";
        QTest::newRow("16-bit length") << hex("817e0003") + "abc" << QByteArrayList{"abc"} << "";
        QTest::newRow("not UTF-8") << hex("8102c328") << QByteArrayList{} << "UTF-8";
        QTest::newRow("reserved bits") << hex("c100") << QByteArrayList{} << "reserved";
        QTest::newRow("unknown type") << hex("8300") << QByteArrayList{} << "unknown";
        QTest::newRow("fragmented ping") << hex("0900") << QByteArrayList{} << "control";
        // A control frame may carry at most 125 bytes. This one declares 126, which is also over
        // the frame cap of 64, so the control rule has to be checked first to give this error.
        QTest::newRow("long ping") << hex("897e007e") << QByteArrayList{} << "control";
        QTest::newRow("continuation first") << hex("8000") << QByteArrayList{} << "order";
        QTest::newRow("new message inside a fragmented one")
            << hex("010161810162") << QByteArrayList{} << "order";
        // The top bit is set, so read as a signed number the length would be negative and pass a
        // plain check against the maximum.
        QTest::newRow("64-bit length out of range")
            << hex("817f8000000000000001") << QByteArrayList{} << "range";
        QTest::newRow("frame over its cap")
            << hex("817e0041") << QByteArrayList{} << "frame larger";
        // One opening frame and 8 continuations make 9 parts against a cap of 8. All are empty, so
        // no size cap could stop them.
        QTest::newRow("too many fragments")
            << hex("0100") + hex("0000").repeated(8) << QByteArrayList{} << "fragments";
    }
    void frames() {
        QFETCH(QByteArray, in);
        QFETCH(QByteArrayList, texts);
        QFETCH(QString, error);
        for (bool oneByOne : {false, true}) {
            WsFrameDecoder d({64, 100, 8});
            QList<WsFrameDecoder::Event> events;
            bool ok = true;
            if (oneByOne)
                for (qsizetype i = 0; ok && i < in.size(); ++i)
                    ok = d.feed(QByteArrayView(in.constData() + i, 1), events);
            else
                ok = d.feed(in, events);
            // Every string contains the empty one, so for sound rows this comparison, not the
            // next, proves that nothing failed.
            QCOMPARE(ok, error.isEmpty());
            QVERIFY2(d.error().contains(error), qPrintable(d.error()));
            QByteArrayList got;
            for (const auto& e : events)
                if (e.kind == WsFrameDecoder::Kind::Text) got << e.payload;
            QCOMPARE(got, texts);
        }
    }

    // What the client sends is masked, and unmasks to the payload.
    void clientFramesAreMasked() {
        const QByteArray payload(200, 'p');
        const QByteArray f = wsClientFrame(0xA, payload, 0x01020304);
        // 0x8a is a final frame of type 0xA; 0xfe is the mask bit plus 126, which announces the
        // 16-bit length 0x00c8, or 200. The key fills bytes 4 to 7, so the payload starts at 8.
        QCOMPARE(f.left(4), QByteArray::fromHex("8afe00c8"));
        QCOMPARE(f.mid(4, 4), QByteArray::fromHex("01020304"));
        QByteArray back = f.mid(8);
        for (qsizetype i = 0; i < back.size(); ++i)
            back[i] = char(back[i] ^ f[4 + i % 4]);
        QCOMPARE(back, payload);
    }
};

QTEST_GUILESS_MAIN(TestHttpWire)
#include "tst_http_wire.moc"
