#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz corpora (fuzz/corpus/<target>/seed-*), taken from the frames,
answers, files and commands the tests use. Findings are kept beside them as crash-* or leak-*.
The seed-qr-* pictures of fuzz_qr are labels drawn as the scanner tests draw them
(tests/screens/QrPictures.h), saved once as PNG, JPEG and BMP."""
import os, re, struct, sys, hashlib, base64, json, zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")

def put(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(d, "seed-" + name), "wb") as f:
        f.write(data)

def read(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return f.read()

# Frame codec and dispatcher: the message tails the dispatcher tests send, and their frames.
tails = sorted(set(re.findall(r'kPanel \+ kMe \+ "([0-9A-F]+)"', read("tests/shell/tst_dispatcher.cpp"))))
frames = sorted(set(re.findall(r'"YY([0-9A-F]{8,})ZZ"', read("tests/shell/tst_dispatcher.cpp") + read("tests/link/tst_codec.cpp"))))
for i, body in enumerate(frames):
    put("fuzz_frame", "frame%d" % i, body)
    put("fuzz_dispatcher", "line%d" % i, bytes([i % 17, 0]) + b"YY" + body.encode() + b"ZZ\n")
panel = bytes.fromhex("01A1B2C3D4E5F601")
for i, tail in enumerate(tails):
    if len(tail) % 2:
        continue
    put("fuzz_frame", "message%d" % i, bytes([0x10]) + bytes.fromhex(tail))
    for page in (5, 7, 9, 13):
        put("fuzz_dispatcher", "m%d-p%d" % (i, page), bytes([page, 1]) + panel + bytes.fromhex(tail))
put("fuzz_dispatcher", "unreachable", b"\x05\x00msg:success 0")

# Record file.
put("fuzz_record", "record", json.dumps({"myEmail": "demo@vigil.test", "myAPNS": "0" * 32, "_l": 1,
    "accounts": [{"email": "demo@vigil.test", "remember": True}], "mySave_page_1": "0011"}))
put("fuzz_record", "deep", "[" * 20 + "]" * 20)
put("fuzz_record", "not-object", "[1,2,3]")

# Account service and web server answers, as they come on the wire.
login = json.dumps({"code": 200, "myID": "01A1B2C3D4E5F601", "list": [{"deviceID": "01A1B2C3D4E5F601",
    "deviceType": "PN7214", "nickname": "Home", "role": "master"}]})
def answer(status, body, headers=()):
    head = "HTTP/1.1 %d X\r\n" % status + "".join("%s: %s\r\n" % h for h in headers)
    return (head + "Content-Length: %d\r\n\r\n" % len(body.encode())).encode() + body.encode()
put("fuzz_http_answer", "login", b"\x07" + answer(200, login, [("Content-Type", "application/json"), ("Set-Cookie", "vsid=abc; HttpOnly; Path=/")]))
put("fuzz_http_answer", "redirect", b"\x03" + answer(302, "", [("Location", "/elsewhere")]))
put("fuzz_http_answer", "error-page", b"\x20" + answer(500, "<html><body>down</body></html>", [("Content-Type", "text/html")]))
put("fuzz_http_answer", "chunked", b"\x05HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n{\"cod\r\n9;x=y\r\ne\":200}\r\n\r\n0\r\nTrailer: t\r\n\r\n")
put("fuzz_http_answer", "until-close", b"\x40HTTP/1.0 200 OK\r\nConnection: close\r\n\r\n\"1.0.5\"")
put("fuzz_http_answer", "continue", b"\x01HTTP/1.1 100 Continue\r\n\r\n" + answer(200, "[]"))

# Push channel: the handshake answer and frames the service sends.
def frame(opcode, payload, fin=True):
    n = len(payload)
    head = bytes([(0x80 if fin else 0) | opcode])
    head += bytes([n]) if n < 126 else bytes([126]) + struct.pack(">H", n)
    return head + payload
accept = base64.b64encode(hashlib.sha1(b"x" * 24 + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
hs = b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + accept + b"\r\n\r\n"
alarm = json.dumps({"alert": "#Alarm! Zone 1 Front door"}).encode()
put("fuzz_push", "handshake-alarm", b"\x10\x01" + hs + frame(1, alarm))
put("fuzz_push", "frames", b"\x03\x00" + frame(1, alarm) + frame(9, b"hi") + frame(1, b'{"alert":', False) + frame(0, b'"#Fire"}') + frame(8, b"\x03\xe8"))
put("fuzz_push", "long", b"\x3f\x00" + frame(1, json.dumps({"alert": "a" * 300}).encode()))

# Relay: what clients write to it.
put("fuzz_relay_scanner", "frames", b"\x40" + b"".join(b"YY" + f.encode() + b"ZZ\r\n" for f in frames[:4]))
put("fuzz_relay_scanner", "junk", b"\x05xxYY12Y34ZZZZYY0A0BZZ\nYYGGZZ")

# Account service request bodies: the first byte picks the endpoint (high bit: signed in).
bodies = [
    (0, {"email": "demo@vigil.test", "password": "demo1234", "apnsId": "0" * 32, "gcmId": ""}),
    (1, {"email": "x@vigil.test", "password": "pass1234", "locale": "en"}),
    (3, {"email": "demo@vigil.test", "locale": "en"}),
    (0x80 | 4, {"password": "newpass1"}),
    (0x80 | 9, {"deviceID": "01D1B2C3D4E5F604"}),
    (0x80 | 10, {"qrcode": "abc"}),
    (0x80 | 14, {"num": 1, "nickname": "Door"}),
    (0x80 | 16, {"isPushNotificationRepeat": True}),
]
for i, (route, body) in enumerate(bodies):
    put("fuzz_account_body", "body%d" % i, bytes([route]) + json.dumps(body).encode())
put("fuzz_account_body", "query", bytes([0x80 | 6]) + b"page=1")

# Drive door commands.
put("fuzz_drive", "commands", "\n".join(json.dumps(c) for c in [
    {"cmd": "page"}, {"cmd": "items"}, {"cmd": "tap", "id": "sign_login_button"},
    {"cmd": "type", "id": "sign_login_email", "text": "demo@vigil.test"}, {"cmd": "text", "id": "x"},
    {"cmd": "alert"}, {"cmd": "answer", "button": 0}, {"cmd": "state"}, {"cmd": "resume"}]))
put("fuzz_drive", "bad", '{"cmd":\n[]\n{"cmd":"tap"}\n{"cmd":"type","id":1,"text":null}')

# QR pictures: a small PNG drawn here (a plain black and white pattern) and a broken one.
def png(w, h, rows):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
put("fuzz_qr", "pattern", png(21, 21, [[0 if (x // 3 + y // 3) % 2 else 255 for x in range(21)] for y in range(21)]))
put("fuzz_qr", "huge-header", png(1, 1, [[0]])[:16] + struct.pack(">II", 100000, 100000) + b"\x08\x00\x00\x00\x00")
