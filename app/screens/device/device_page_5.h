#pragma once

#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// Device information: the app's version and the latest one, the store button, and the panel's
// device, firmware and hardware versions as the panel reports them.
class device_page_5 : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(DevicePage5Screen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QString current READ current CONSTANT)
    Q_PROPERTY(QString latest READ latest CONSTANT)
    Q_PROPERTY(bool hasStore READ hasStore CONSTANT)
    Q_PROPERTY(QString device READ device NOTIFY versionsChanged)
    Q_PROPERTY(QString firmware READ firmware NOTIFY versionsChanged)
    Q_PROPERTY(QString hardware READ hardware NOTIFY versionsChanged)
public:
    explicit device_page_5(App& app);
    void create() override;

    QString current() const;
    QString latest() const;
    // Only the phones have a store page to open.
    bool hasStore() const;
    QString device() const { return m_device; }
    QString firmware() const { return m_firmware; }
    QString hardware() const { return m_hardware; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void store();
    // The hook `setValueFunc_d5`: the twelve data characters of the version answer.
    void setValueFunc_d5(const QString& data);

Q_SIGNALS:
    void versionsChanged();

private:
    QString m_device = QStringLiteral("Loading...");
    QString m_firmware;
    QString m_hardware;
};

} // namespace vigil
