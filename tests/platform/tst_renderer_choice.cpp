// The renderer a real window gets: Qt's software renderer where OpenGL would only be Mesa's
// software rasteriser, Qt's own choice where a GPU is there, and the user's choice always first.
#include "RendererChoice.h"

#include <QtTest>

using namespace vigil;

// Feeds hand-written facts about a machine to chosenRenderer and compares the name it returns, so
// the outcome does not hang on the graphics hardware or environment of the machine running the
// test. Qt Test calls choice_data first to build the table, then runs choice once per row. The
// row's values reach the function through a RendererFacts, and an empty expected name stands for
// leaving the decision to Qt.
class tst_renderer_choice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The first five columns are all strings, so two values swapped within a row still pass Qt
    // Test's type check and quietly test another case. Keep the order of each row in step with
    // these columns.
    void choice_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("rhi");
        QTest::addColumn<QString>("quick");
        QTest::addColumn<QString>("alwaysSoftware");
        QTest::addColumn<QString>("gallium");
        QTest::addColumn<bool>("gpu");
        QTest::addColumn<QString>("chosen");
        const QString sw = QStringLiteral("software");
        QTest::newRow("no GPU, X") << "xcb"
                                   << ""
                                   << ""
                                   << ""
                                   << "" << false << sw;
        // With no platform named, the lack of a GPU still leads to software, just as for xcb.
        QTest::newRow("no GPU, default platform") << ""
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "" << false << sw;
        QTest::newRow("no GPU, Wayland") << "wayland-egl"
                                         << ""
                                         << ""
                                         << ""
                                         << "" << false << sw;
        QTest::newRow("GPU keeps OpenGL") << "xcb"
                                          << ""
                                          << ""
                                          << ""
                                          << "" << true << "";
        QTest::newRow("GPU, told to rasterise") << "xcb"
                                                << ""
                                                << ""
                                                << "1"
                                                << "" << true << sw;
        // The value counts, not merely its presence: "0" with a GPU gives the same result as
        // leaving it unset, while "1" in the row above forces software.
        QTest::newRow("GPU, told not to") << "xcb"
                                          << ""
                                          << ""
                                          << "0"
                                          << "" << true << "";
        // A GPU is present, yet naming llvmpipe, Mesa's software rasteriser, still gives software;
        // iris, a hardware driver, leaves the choice to Qt.
        QTest::newRow("GPU, llvmpipe driver") << ""
                                              << ""
                                              << ""
                                              << ""
                                              << "llvmpipe" << true << sw;
        QTest::newRow("GPU, its own driver") << ""
                                             << ""
                                             << ""
                                             << ""
                                             << "iris" << true << "";
        // Without a GPU this would come out as software, as in the first row; the backend already
        // picked takes precedence.
        QTest::newRow("RHI backend chosen") << "xcb"
                                            << "opengl"
                                            << ""
                                            << ""
                                            << "" << false << "";
        // Two reasons for software apply here, no GPU and "1", and the explicit Quick backend
        // outranks both.
        QTest::newRow("Quick backend chosen") << "xcb"
                                              << ""
                                              << "rhi"
                                              << "1"
                                              << "" << false << "";
        // Options after the colon must not change the answer: "xcb:nograb" gives what "xcb" gives.
        QTest::newRow("platform with options") << "xcb:nograb"
                                               << ""
                                               << ""
                                               << ""
                                               << "" << false << sw;
        // No GPU here either, but this platform and vnc below are exempt from the switch to
        // software.
        QTest::newRow("offscreen decides itself") << "offscreen"
                                                  << ""
                                                  << ""
                                                  << ""
                                                  << "" << false << "";
        QTest::newRow("VNC decides itself") << "vnc"
                                            << ""
                                            << ""
                                            << ""
                                            << "" << false << "";
    }
    void choice() {
        QFETCH(QString, platform);
        QFETCH(QString, rhi);
        QFETCH(QString, quick);
        QFETCH(QString, alwaysSoftware);
        QFETCH(QString, gallium);
        QFETCH(bool, gpu);
        QFETCH(QString, chosen);
        RendererFacts f;
        f.platform = platform;
        f.rhiBackend = rhi;
        f.quickBackend = quick;
        f.alwaysSoftware = alwaysSoftware;
        f.galliumDriver = gallium;
        f.graphicsDevice = gpu;
        // QString equality treats null and empty as equal, so either satisfies the rows that
        // expect no name.
        QCOMPARE(chosenRenderer(f), chosen);
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display even for the xcb and
// Wayland rows.
QTEST_GUILESS_MAIN(tst_renderer_choice)
#include "tst_renderer_choice.moc"
