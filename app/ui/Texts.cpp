/*
 * Finds localized texts by binary search in a constant table. Both forms of text() meet in
 * lookup(), which picks the row by key and then the column by language, while has() stops at the
 * row. The one piece of state is the set of missing keys already warned about, which const lookups
 * add to.
 */
#include "Texts.h"

#include "Logging.h"
#include "TextsTable.h"

#include <QDebug>
#include <algorithm>

namespace vigil {

namespace {

template <typename View> qsizetype findRow(View key) {
    using textsTable::kRowCount;
    using textsTable::kRows;
    const textsTable::Row* end = kRows + kRowCount;
    // The rows must be sorted by this same case-sensitive comparison, or the search misses keys
    // that exist.
    const auto* it = std::lower_bound(kRows, end, key, [](const textsTable::Row& r, View k) {
        return QtPrivate::compareStrings(r.key, k, Qt::CaseSensitive) < 0;
    });
    // For an absent key the search stops at a later row or at end, and end must not be read.
    if (it == end || QtPrivate::compareStrings(it->key, key, Qt::CaseSensitive) != 0) return -1;
    return it - kRows;
}

} // namespace

Texts::Texts() = default;

qsizetype Texts::find(QStringView key) {
    return findRow(key);
}

QString Texts::lookup(QStringView key, int language) const {
    // Languages count from 1, columns from 0: 6 reads texts[5], 7 reads texts[0].
    if (language < 1 || language > kLanguageCount) language = 1;
    if (const qsizetype row = find(key); row >= 0) {
        // The constants live as long as the program: no copy.
        const QStringView t = textsTable::kRows[row].texts[language - 1];
        return QString::fromRawData(t.data(), t.size());
    }
    const QString name = key.toString();
    if (!m_reported.contains(name)) {
        m_reported.insert(name);
        qCWarning(lcUi).noquote() << "no text for key" << name;
    }
    return QLatin1Char('[') + name + QLatin1Char(']');
}

QString Texts::text(QStringView key, int language) const {
    return lookup(key, language);
}

QString Texts::text(QLatin1String key, int language) const {
    return lookup(QString(key), language);
}

bool Texts::has(QStringView key) const {
    return find(key) >= 0;
}

bool Texts::has(QLatin1String key) const {
    return findRow(key) >= 0;
}

QStringList Texts::keys() const {
    QStringList all;
    all.reserve(textsTable::kRowCount);
    for (qsizetype i = 0; i < textsTable::kRowCount; ++i)
        all << QString(textsTable::kRows[i].key);
    return all;
}

QString Texts::localeCode(int language) {
    // Same order as the table's columns: 2 gives "de".
    static const char* const codes[kLanguageCount] = {"en", "de", "es", "fr", "it", "zh-TW"};
    if (language < 1 || language > kLanguageCount) language = 1;
    return QString::fromLatin1(codes[language - 1]);
}

} // namespace vigil
