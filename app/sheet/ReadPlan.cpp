/*
 * Turns a panel family into the ordered list of questions whose answers fill a sheet. Four steps
 * open the list, three more join for PN7214 and two close it, giving nine steps for PN7214 and six
 * for RL940. Applier::check also searches this list by snapshot member to find the question that
 * re-reads a setting it has just written.
 */
#include "ReadPlan.h"

#include "Dispatcher.h"
#include "Names.h"

namespace vigil::sheet {

QList<ReadStep> readPlan(const QString& family) {
    const bool full = family == QLatin1String("PN7214");
    // With an empty plan Applier::check finds no question to repeat, so a report with another
    // value ends as NotConfirmed at once.
    if (!full && family != QLatin1String("RL940")) return {};
    QList<ReadStep> plan{
        // Sensor types and actions are kept whatever shows: asked from the menu itself.
        {page::setting_menu,
         QStringLiteral("E101FF"),
         {QStringLiteral("6141")},
         snapshot::zones,
         QStringLiteral("zone")},
        {page::setting_menu,
         QStringLiteral("E202FFFF"),
         {QStringLiteral("6242")},
         snapshot::actions,
         QStringLiteral("action")},
        {page::setting_page_2,
         QStringLiteral("810103"),
         {QStringLiteral("0103")},
         snapshot::delays,
         QStringLiteral("delay")},
        {page::setting_page_3,
         QStringLiteral("B001FF"),
         {QStringLiteral("300A"), QStringLiteral("300D")},
         snapshot::options,
         QStringLiteral("option")},
    };
    // These match the phone and siren settings the catalogue gives to PN7214 alone. The two siren
    // steps share a page and a group but differ in member, which is what keeps a lookup by member
    // unambiguous.
    if (full) {
        plan << ReadStep{page::setting_page_4,
                         QStringLiteral("9001FF"),
                         {QStringLiteral("1031")},
                         snapshot::phones,
                         QStringLiteral("phone")}
             << ReadStep{page::setting_page_6,
                         QStringLiteral("9800"),
                         {QStringLiteral("1801")},
                         snapshot::sirenMode,
                         QStringLiteral("siren")}
             << ReadStep{page::setting_page_6,
                         QStringLiteral("9900"),
                         {QStringLiteral("1901")},
                         snapshot::sirenTime,
                         QStringLiteral("siren")};
    }
    plan << ReadStep{page::setting_page_7,
                     QStringLiteral("E801FF"),
                     {QStringLiteral("6806")},
                     snapshot::contacts,
                     QStringLiteral("input")}
         << ReadStep{page::setting_page_9,
                     QStringLiteral("F800"),
                     {QStringLiteral("7801")},
                     snapshot::language,
                     QStringLiteral("language")};
    return plan;
}

} // namespace vigil::sheet
