/*
 * Gives the zone pages their common ground: the shared countdown, the slot arithmetic, the
 * tap-or-scroll decision, the confirm question and the ways between pages. A derived page fills
 * its rows in setUp() and acts on the confirm question in yes(). A touch runs through
 * beginTouch(), moved() and endTouch(), and only a selection that is still there at the end counts
 * as a tap.
 */
#include "ZonePage.h"

#include "App.h"

namespace vigil {

ZonePage::ZonePage(App& app, const QString& family, int zone, int tabs, int rowCount,
                   const QStringList& roles)
    // All pages of the PN7214 family answer to the name of their first page.
    : SettingsScreen(app,
                     zone == 0 ? QString() : QStringLiteral("setting_page_%1_zone_1").arg(family)),
      m_family(family), m_zone(zone), m_tabs(tabs), m_rowCount(rowCount),
      m_rows(new RowModel(roles, rowCount, this)) {}

void ZonePage::create() {
    // The family's entry runs the countdown in the family's label; a page only shows it.
    app().state()._nowPage = pageName();
    m_label = FamilyLabel::find(app(), QStringLiteral("time_text_page_") + m_family);
    if (m_label) {
        connect(m_label, &FamilyLabel::textChanged, this, &ZonePage::familyCountdownChanged);
        // The QPointer is already null when destroyed() is emitted, so familyCountdown() then
        // reads as "" and the page clears its countdown.
        connect(m_label, &QObject::destroyed, this, &ZonePage::familyCountdownChanged);
    }
    setUp();
}

QString ZonePage::familyCountdown() const {
    return m_label ? m_label->text() : QString();
}

QString ZonePage::zoneTitle() const {
    return m_zone == 0 ? QString() : QStringLiteral("ZONE %1").arg(m_zone);
}

int ZonePage::slotOf(int row) const {
    // Zone 2, row 3 is slot 8 * 1 + 3 = 11; on the RL940 page the row is the slot itself.
    return m_zone == 0 ? row : 8 * (m_zone - 1) + row;
}

QString ZonePage::zoneByte() const {
    return m_zone == 0 ? QStringLiteral("FF") : QStringLiteral("0%1").arg(m_zone);
}

QString ZonePage::yesText() const {
    return m_zone == 0 ? t(QStringLiteral("yes")) : QStringLiteral("YES");
}

QString ZonePage::noText() const {
    return m_zone == 0 ? t(QStringLiteral("no")) : QStringLiteral("NO");
}

QString ZonePage::pageOf(int zone) const {
    return QStringLiteral("setting_page_%1_zone_%2").arg(m_family).arg(zone);
}

void ZonePage::createNextLower() {
    if (m_zone > 1) app().goTo(pageOf(m_zone - 1), Transition::SlideLeft);
}

void ZonePage::beginTouch(const QString& selection) {
    m_selection = selection;
    m_budget = kTouchBudget;
}

void ZonePage::moved() {
    if (m_selection.isEmpty()) return;
    // The tenth move empties the selection, and later moves then return at once.
    if (--m_budget <= 0) m_selection.clear();
}

void ZonePage::cancelTouch() {
    m_selection.clear();
}

QString ZonePage::endTouch() {
    // Taking the selection also clears it, so a second end of the same touch yields "".
    return std::exchange(m_selection, QString());
}

void ZonePage::openConfirm(const QString& first, const QString& question) {
    m_confirmFirst = first;
    m_confirmQuestion = question;
    m_confirmOpen = true;
    Q_EMIT stateChanged();
}

void ZonePage::closeConfirm() {
    if (!m_confirmOpen) return;
    m_confirmOpen = false;
    Q_EMIT stateChanged();
}

void ZonePage::no() {
    closeConfirm();
}

void ZonePage::goTab(int zone) {
    if (inert() || m_zone == 0 || zone < 1 || zone > m_tabs || zone == m_zone) return;
    app().goTo(pageOf(zone));
}

void ZonePage::back() {
    if (inert() || m_left) return;
    // Set before anything is torn down, so that a second touch during the slide does nothing.
    m_left = true;
    FamilyLabel::remove(app(), QStringLiteral("time_text_page_") + m_family);
    // The PN7214 pages stay in memory between tabs; leaving the family drops all of them.
    for (int z = 1; m_zone != 0 && z <= m_tabs; ++z)
        app().screens().discard(pageOf(z));
    app().goTo(page::setting_menu, Transition::SlideRight);
}

} // namespace vigil
