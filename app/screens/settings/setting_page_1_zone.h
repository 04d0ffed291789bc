#pragma once

#include "ZonePage.h"

namespace vigil {

// The panel's sensor slots with their types and nicknames: enrol a sensor into an empty slot
// (the panel waits for it to transmit: learn mode), remove one, or remove a whole zone.
class setting_page_1_zone : public vigil::ZonePage {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZoneTypePage)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(bool learning READ learning NOTIFY stateChanged)
public:
    QUrl qmlUrl() const override {
        return QUrl(QStringLiteral("qrc:/Vigil/screens/setting_page_1_zone.qml"));
    }

    bool learning() const { return m_learning; }
    int learningRow() const { return m_learningRow; }
    bool inert() const override { return m_learning; }

    // The label of row n without its type: "Z2S3", or "07" on the RL940 page.
    QString rowLabel(int row) const;

    // Touches on a row's icon.
    Q_INVOKABLE void pressRow(int row);
    Q_INVOKABLE void release();
    // The × of the header.
    Q_INVOKABLE void removeZone();
    Q_INVOKABLE void yes() override;

    // The page hook: draws the rows from the slot tables and ends learn mode.
    void redrawRows();
    // The slot table is the bound panel's own report. The install default and another panel's
    // report say nothing about this panel: its slots then look not read yet.
    bool slotsConfirmed() const;

protected:
    setting_page_1_zone(App& app, int zone);
    void setUp() override;

private:
    void enterLearn(int row);
    void stopLearn();
    void drawLearn();
    void timeoutAlert();
    // A row's type code as this panel reported it; "00" while it reported none.
    QString codeOf(int row) const;

    bool m_learning = false;
    int m_learningRow = 0;
    int m_selectedRow = 0;
    QString m_pending; // "01" add, "02" remove, "99" the whole zone
};

class setting_page_1_zone_1 : public vigil::setting_page_1_zone {
    Q_OBJECT
public:
    explicit setting_page_1_zone_1(App& app) : setting_page_1_zone(app, 1) {}
};

class setting_page_1_zone_2 : public vigil::setting_page_1_zone {
    Q_OBJECT
public:
    explicit setting_page_1_zone_2(App& app) : setting_page_1_zone(app, 2) {}
};

class setting_page_1_zone_3 : public vigil::setting_page_1_zone {
    Q_OBJECT
public:
    explicit setting_page_1_zone_3(App& app) : setting_page_1_zone(app, 3) {}
};

class setting_page_1_zone_4 : public vigil::setting_page_1_zone {
    Q_OBJECT
public:
    explicit setting_page_1_zone_4(App& app) : setting_page_1_zone(app, 4) {}
};

class setting_page_1_zone_5 : public vigil::setting_page_1_zone {
    Q_OBJECT
public:
    explicit setting_page_1_zone_5(App& app) : setting_page_1_zone(app, 5) {}
};

class setting_page_1_zone_FF : public vigil::setting_page_1_zone {
    Q_OBJECT
public:
    explicit setting_page_1_zone_FF(App& app) : setting_page_1_zone(app, 0) {}
};

} // namespace vigil
