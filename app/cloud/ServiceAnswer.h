#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1String>
#include <QString>

namespace vigil {

// One answer of the account service, parsed once: the text as it came, whether it is JSON, and
// the members every screen asks for. A member the answer lacks reads as absent (code -1, msg "").
class ServiceAnswer {
public:
    explicit ServiceAnswer(QString text);

    // The answer as it came, for the screens that show it.
    const QString& text() const { return m_text; }
    // The text is exactly one JSON value (of any kind).
    bool isJson() const { return m_json; }
    // The text is one JSON object; only then are there members.
    bool isObject() const { return m_object; }
    const QJsonObject& object() const { return m_members; }
    // The whole value, for an answer that is a list; undefined when the text is not JSON.
    const QJsonValue& json() const { return m_value; }

    bool hasCode() const { return m_members.contains(QLatin1String("code")); }
    // `code` as a whole number; -1 when absent or not a whole number.
    int code() const { return m_code; }
    const QString& msg() const { return m_msg; }

    QJsonValue value(QLatin1String member) const { return m_members.value(member); }
    QJsonValue value(const char* member) const { return value(QLatin1String(member)); }
    // A text member; "" when absent or not text.
    QString string(QLatin1String member) const { return value(member).toString(); }
    QString string(const char* member) const { return string(QLatin1String(member)); }

private:
    QString m_text;
    QJsonValue m_value{QJsonValue::Undefined};
    QJsonObject m_members;
    QString m_msg;
    int m_code = -1;
    bool m_json = false;
    bool m_object = false;
};

} // namespace vigil
