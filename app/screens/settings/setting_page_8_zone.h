#pragma once

#include "ZonePage.h"

namespace vigil {

// What each enrolled sensor does when it triggers (off, delay or instant, and on or partial),
// and the sensors' nicknames. Writes show at once; the panel's next report puts them right.
class setting_page_8_zone : public vigil::ZonePage {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZoneActionPage)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(bool nickOpen READ nickOpen NOTIFY nickChanged)
    Q_PROPERTY(QString nickLabel READ nickLabel NOTIFY nickChanged)
    Q_PROPERTY(QString nickText READ nickText NOTIFY nickChanged)
    Q_PROPERTY(int nickMax READ nickMax CONSTANT)
public:
    QUrl qmlUrl() const override {
        return QUrl(QStringLiteral("qrc:/Vigil/screens/setting_page_8_zone.qml"));
    }

    bool nickOpen() const { return m_nickRow != 0; }
    QString nickLabel() const;
    QString nickText() const { return m_nickText; }
    int nickMax() const { return zones::kNicknameMax; }

    // Touches on a row's action box (1 off, 2 delay, 3 instant) or its on/partial box.
    Q_INVOKABLE void pressAction(int row, int box);
    Q_INVOKABLE void pressOnPartial(int row);
    Q_INVOKABLE void release();
    Q_INVOKABLE void yes() override;

    Q_INVOKABLE void openNick(int row);
    // What one line of the field keeps of a typed text.
    Q_INVOKABLE QString keep(const QString& typed) const;
    Q_INVOKABLE void nickOk(const QString& text);
    Q_INVOKABLE void nickCancel();

    // The hooks: sensor rows from the types and nicknames, action controls from the actions.
    void redrawSensors();
    void redrawActions();

Q_SIGNALS:
    void nickChanged();

protected:
    setting_page_8_zone(App& app, int zone);
    void setUp() override;

private:
    QString rowNumber(int row) const;
    QString actionOf(int row) const;
    void drawAction(int row, const QString& code);
    void timeout();

    int m_confirmRow = 0;
    int m_nickRow = 0;
    QString m_nickText;
};

class setting_page_8_zone_1 : public vigil::setting_page_8_zone {
    Q_OBJECT
public:
    explicit setting_page_8_zone_1(App& app) : setting_page_8_zone(app, 1) {}
};

class setting_page_8_zone_2 : public vigil::setting_page_8_zone {
    Q_OBJECT
public:
    explicit setting_page_8_zone_2(App& app) : setting_page_8_zone(app, 2) {}
};

class setting_page_8_zone_3 : public vigil::setting_page_8_zone {
    Q_OBJECT
public:
    explicit setting_page_8_zone_3(App& app) : setting_page_8_zone(app, 3) {}
};

class setting_page_8_zone_4 : public vigil::setting_page_8_zone {
    Q_OBJECT
public:
    explicit setting_page_8_zone_4(App& app) : setting_page_8_zone(app, 4) {}
};

class setting_page_8_zone_FF : public vigil::setting_page_8_zone {
    Q_OBJECT
public:
    explicit setting_page_8_zone_FF(App& app) : setting_page_8_zone(app, 0) {}
};

} // namespace vigil
