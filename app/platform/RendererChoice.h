#pragma once

#include <QString>

namespace vigil {

// What decides how a real window draws: the user's own choice of renderer, and whether OpenGL
// would run on a graphics processor or on Mesa's software rasteriser.
struct RendererFacts {
    QString platform;            // QT_QPA_PLATFORM ("" for Qt's default)
    QString rhiBackend;          // QSG_RHI_BACKEND
    QString quickBackend;        // QT_QUICK_BACKEND
    QString alwaysSoftware;      // LIBGL_ALWAYS_SOFTWARE
    QString galliumDriver;       // GALLIUM_DRIVER
    bool graphicsDevice = false; // a GPU's device node (/dev/dri/*, /dev/nvidia*)

    static RendererFacts ofThisMachine();
};

// "software" when Qt Quick's own software renderer should draw: OpenGL would only be Mesa
// rasterising in software (llvmpipe), which measured slower than Qt's software renderer and
// holds three times its memory. Empty to leave the choice to Qt: a GPU is there, the user chose
// a renderer, or the platform draws without OpenGL anyway.
QString chosenRenderer(const RendererFacts& facts);

} // namespace vigil
