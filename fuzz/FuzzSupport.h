#pragma once

// Shared by the fuzz targets: a Qt application object for the targets that need one, and a check
// that stops the run (a finding) when a property of the code under test does not hold.
#include <QByteArray>
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace vigil::fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// One application object for the whole run, of type T (QCoreApplication or QGuiApplication).
template <typename T = QCoreApplication> void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static T* app = new T(argc, argv);
    (void)app;
}

} // namespace vigil::fuzz
