#include "device_page_5.h"

#include "App.h"

namespace vigil {

device_page_5::device_page_5(App& app) : Screen(app) {}

void device_page_5::create() {
    app().state()._nowPage = page::device_page_5;
    hook(hook::setValueFunc_d5,
         [this](const QStringList& args) { setValueFunc_d5(args.value(0)); });
    app().sendMessage(app().panelMessage(QStringLiteral("FC00")));
    app().busy()._spin_spin_spin(1);
}

QString device_page_5::current() const {
    return QStringLiteral("Current Version : ") + app().state()._nowVer;
}

QString device_page_5::latest() const {
    return QStringLiteral("Latest Version : ") + app().state()._serverVer;
}

bool device_page_5::hasStore() const {
    const QString& p = app().state()._myPlatform;
    return p == QLatin1String("iPhone OS") || p == QLatin1String("Android");
}

void device_page_5::back() {
    app().goTo(page::device_menu, Transition::SlideRight);
}

void device_page_5::store() {
    const QString& p = app().state()._myPlatform;
    if (p == QLatin1String("iPhone OS"))
        app().platform().openStorePage(app().settings().appStorePage);
    else if (p == QLatin1String("Android"))
        app().platform().openStorePage(app().settings().playStorePage);
}

void device_page_5::setValueFunc_d5(const QString& data) {
    // Shown as the panel sends them: one character major, two minor, a leading zero kept.
    auto version = [&data](int major) {
        return QStringLiteral("v") + data.mid(major, 1) + QLatin1Char('.') + data.mid(major + 1, 2);
    };
    // For "012304560789" the device is v7.89, the firmware v1.23 and the hardware v4.56.
    m_device = QStringLiteral("Device Version : ") + version(9);
    m_firmware = QStringLiteral("Firm Ware : ") + version(1);
    m_hardware = QStringLiteral("Hard Ware : ") + version(5);
    Q_EMIT versionsChanged();
}

} // namespace vigil
