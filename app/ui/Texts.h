#pragma once

#include "Names.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

namespace vigil {

// The table of localized texts (`_language`): every text the app shows in its own words, in six
// languages. Index 1 English, 2 German, 3 Spanish, 4 French, 5 Italian, 6 Traditional Chinese.
// The table is made into constants at build time (from texts.json), so nothing is parsed at start.
class Texts {
public:
    static constexpr int kLanguageCount = 6;
    using Entry = std::array<QString, kLanguageCount>;

    Texts();

    // The text of `key` in `language` (1-6; anything else reads as 1). An unknown key gives
    // "[key]" and one warning, so a missing text shows on screen instead of failing.
    QString text(QStringView key, int language) const;
    QString text(QLatin1String key, int language) const;
    QString text(TextKey key, int language) const { return text(key.name, language); }

    bool has(QStringView key) const;
    bool has(QLatin1String key) const;
    bool has(TextKey key) const { return has(key.name); }

    // Every key of the table, sorted.
    QStringList keys() const;
    int languageCount() const { return kLanguageCount; }

    // What the account service expects as `locale` for a language index ("en" for anything
    // outside 1-6).
    static QString localeCode(int language);

private:
    // The row index of key, or -1.
    static qsizetype find(QStringView key);
    QString lookup(QStringView key, int language) const;

    mutable QSet<QString> m_reported;
};

} // namespace vigil
