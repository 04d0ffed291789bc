#include "Texts.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace vigil {

namespace {

const QString kTablePath = QStringLiteral(":/vigil/ui/texts.json");

// An entry that is not six strings is left out: its key then shows as "[key]", which is easier
// to notice and fix than a text in the wrong language.
Texts::Entry parseEntry(const QJsonValue& value, bool* ok) {
    Texts::Entry entry;
    const QJsonArray array = value.toArray();
    *ok = value.isArray() && array.size() == Texts::kLanguageCount;
    for (int i = 0; *ok && i < Texts::kLanguageCount; ++i) {
        *ok = array.at(i).isString();
        entry[i] = array.at(i).toString();
    }
    return entry;
}

} // namespace

std::shared_ptr<const Texts::Table> Texts::sharedTable() {
    static const std::shared_ptr<const Table> table = [] {
        auto parsed = std::make_shared<Table>();
        QFile file(kTablePath);
        if (!file.open(QIODevice::ReadOnly)) {
            qCritical().noquote() << "vigil: the text table" << kTablePath << "is missing";
            return std::shared_ptr<const Table>(parsed);
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
        if (!doc.isObject()) {
            qCritical().noquote() << "vigil: the text table is not a JSON object:"
                                  << error.errorString() << "at" << error.offset;
            return std::shared_ptr<const Table>(parsed);
        }
        const QJsonObject object = doc.object();
        parsed->reserve(object.size());
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            bool ok = false;
            Entry entry = parseEntry(it.value(), &ok);
            if (ok)
                parsed->insert(it.key(), std::move(entry));
            else
                qWarning().noquote() << "vigil: text" << it.key() << "is not six strings";
        }
        return std::shared_ptr<const Table>(parsed);
    }();
    return table;
}

Texts::Texts() : m_table(sharedTable()) {}

QString Texts::lookup(const QString& key, int language) const {
    if (language < 1 || language > kLanguageCount) language = 1;
    const auto it = m_table->constFind(key);
    if (it != m_table->constEnd()) return it.value()[language - 1];
    if (!m_reported.contains(key)) {
        m_reported.insert(key);
        qWarning().noquote() << "vigil: no text for key" << key;
    }
    return QLatin1Char('[') + key + QLatin1Char(']');
}

QString Texts::text(QStringView key, int language) const {
    return lookup(key.toString(), language);
}

QString Texts::text(QLatin1String key, int language) const {
    return lookup(QString(key), language);
}

bool Texts::has(QStringView key) const {
    return m_table->contains(key.toString());
}

bool Texts::has(QLatin1String key) const {
    return m_table->contains(QString(key));
}

QStringList Texts::keys() const {
    QStringList all = m_table->keys();
    std::sort(all.begin(), all.end());
    return all;
}

QString Texts::localeCode(int language) {
    static const char* const codes[kLanguageCount] = {"en", "de", "es", "fr", "it", "zh-TW"};
    if (language < 1 || language > kLanguageCount) language = 1;
    return QString::fromLatin1(codes[language - 1]);
}

} // namespace vigil
