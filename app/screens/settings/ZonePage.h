#pragma once

#include "SettingsScreen.h"
#include "ZoneCommon.h"

namespace vigil {

// A page of one of the two zone families: PN7214 panels show a few zone pages behind tabs, RL940
// panels one page of all 64 slots. The pages of a family share the entry's countdown label and
// one page name; a touch on a row counts as a tap only while the finger has barely moved.
class ZonePage : public vigil::SettingsScreen {
    Q_OBJECT
    QML_NAMED_ELEMENT(ZonePage)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QString familyCountdown READ familyCountdown NOTIFY familyCountdownChanged)
    Q_PROPERTY(int zone READ zone CONSTANT)
    Q_PROPERTY(int tabs READ tabs CONSTANT)
    Q_PROPERTY(int rowCount READ rowCount CONSTANT)
    Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString zoneTitle READ zoneTitle CONSTANT)
    Q_PROPERTY(bool inert READ inert NOTIFY stateChanged)
    Q_PROPERTY(bool confirmOpen READ confirmOpen NOTIFY stateChanged)
    Q_PROPERTY(QString confirmFirst READ confirmFirst NOTIFY stateChanged)
    Q_PROPERTY(QString confirmQuestion READ confirmQuestion NOTIFY stateChanged)
    Q_PROPERTY(QString yesText READ yesText CONSTANT)
    Q_PROPERTY(QString noText READ noText CONSTANT)
public:
    // A touch that moves this many times is a scroll.
    static constexpr int kTouchBudget = 10;

    bool staysInMemory() const override { return m_zone != 0; }
    void create() override;

    QString familyCountdown() const;
    // 1-5 (or 1-4) on PN7214 pages, 0 on the RL940 page.
    int zone() const { return m_zone; }
    int tabs() const { return m_zone == 0 ? 0 : m_tabs; }
    int rowCount() const { return m_rowCount; }
    RowModel* rows() const { return m_rows; }
    QString zoneTitle() const;
    // The slot index (1-64) of a row of this page.
    int slotOf(int row) const;
    // The zone byte the frames carry.
    QString zoneByte() const;

    virtual bool inert() const { return false; }
    bool confirmOpen() const { return m_confirmOpen; }
    QString confirmFirst() const { return m_confirmFirst; }
    QString confirmQuestion() const { return m_confirmQuestion; }
    virtual QString yesText() const;
    virtual QString noText() const;

    // One move event of the touch that is down.
    Q_INVOKABLE void moved();
    // The scrolling area took the touch over.
    Q_INVOKABLE void cancelTouch();
    Q_INVOKABLE void goTab(int zone);
    Q_INVOKABLE void back() override;
    Q_INVOKABLE virtual void yes() = 0;
    // "NO" or the dimmed background.
    Q_INVOKABLE void no();

Q_SIGNALS:
    void familyCountdownChanged();
    void stateChanged();

protected:
    // family: "1" or "8"; zone 0 for the RL940 page.
    ZonePage(App& app, const QString& family, int zone, int tabs, int rowCount,
             const QStringList& roles);

    // The page's opening work, after the page name is set.
    void setUp() override = 0;
    // Goes on to the next lower page (creation of the PN7214 family runs from its highest page).
    void createNextLower();

    // A touch begins on a control; the page keeps what it was until the touch ends.
    void beginTouch(const QString& selection);
    // The selection the touch ended with ("" when it was a scroll or none began).
    QString endTouch();

    void openConfirm(const QString& first, const QString& question);
    void closeConfirm();
    QString pageOf(int zone) const;

    QString m_family;

private:
    int m_zone;
    int m_tabs;
    int m_rowCount;
    RowModel* m_rows;
    QString m_selection;
    int m_budget = 0;
    bool m_confirmOpen = false;
    QString m_confirmFirst;
    QString m_confirmQuestion;
    QPointer<FamilyLabel> m_label;
    bool m_left = false;
};

} // namespace vigil
