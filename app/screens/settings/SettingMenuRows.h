#pragma once

#include "Names.h"

#include <QString>
#include <array>

namespace vigil::settingmenu {

// The panel families that have settings, as flags of a row.
enum Family : unsigned { PN7214 = 1u << 0, RL940 = 1u << 1 };

inline unsigned familyOf(const QString& deviceType) {
    if (deviceType == QLatin1String("PN7214")) return PN7214;
    if (deviceType == QLatin1String("RL940")) return RL940;
    return 0;
}

// One row of the settings menu: its item is named page<number> (or `id`), it opens `page`, reads
// `title` and shows `icon`; only the `families` have it.
struct Row {
    int number;
    const QString& page;
    TextKey title;
    QLatin1String icon;
    unsigned families;
    QLatin1String id = QLatin1String();
};

// The one list of the menu's rows, in the order shown. The menu, its view and the tests read it;
// a new settings screen gets its line here (the text key in texts.json, the icon in app/pic).
inline const std::array<Row, 10> kRows{{
    {1, page::setting_page_1, "setting_menu_list_1"_tk, QLatin1String("setting_1.png"),
     PN7214 | RL940},
    {2, page::setting_page_2, "setting_menu_list_2"_tk, QLatin1String("setting_2.png"),
     PN7214 | RL940},
    {3, page::setting_page_3, "setting_menu_list_3"_tk, QLatin1String("setting_3.png"),
     PN7214 | RL940},
    {4, page::setting_page_4, "setting_menu_list_4"_tk, QLatin1String("setting_4.png"), PN7214},
    {5, page::setting_page_5, "setting_menu_list_5"_tk, QLatin1String("setting_5.png"), PN7214},
    {6, page::setting_page_6, "setting_menu_list_6"_tk, QLatin1String("setting_6.png"), PN7214},
    {7, page::setting_page_7, "setting_menu_list_7"_tk, QLatin1String("setting_7.png"),
     PN7214 | RL940},
    {8, page::setting_page_8, "setting_menu_list_8"_tk, QLatin1String("setting_8.png"),
     PN7214 | RL940},
    {9, page::setting_page_9, "setting_menu_list_9"_tk, QLatin1String("setting_9.png"),
     PN7214 | RL940},
    // The whole configuration in one sheet: read, saved, loaded and applied.
    {10, page::setting_sheet, "sheet_title"_tk, QLatin1String("setting_sheet.png"), PN7214 | RL940,
     QLatin1String("sheet")},
}};

// The item name of a row, as the view and the automation door know it.
inline QString idOf(const Row& row) {
    if (!row.id.isEmpty()) return row.id;
    return QStringLiteral("page%1").arg(row.number);
}

// Where the view finds a row's icon; `iconFile` the resource file itself.
inline QString iconUrl(const Row& row) {
    return QStringLiteral("qrc:/Vigil/pic/") + row.icon;
}
inline QString iconFile(const Row& row) {
    return QStringLiteral(":/Vigil/pic/") + row.icon;
}

// The rows a family shows, in order; none for a family without settings.
inline QList<const Row*> rowsOf(const QString& deviceType) {
    QList<const Row*> rows;
    const unsigned family = familyOf(deviceType);
    for (const Row& row : kRows)
        if (row.families & family) rows << &row;
    return rows;
}

} // namespace vigil::settingmenu
