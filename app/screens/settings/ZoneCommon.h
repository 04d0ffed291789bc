#pragma once

// What the two zone screen families share: the sensor slots' texts, the nicknames from the
// account service, the family's countdown label and a list model whose rows change one by one.
#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqml.h>
#include <functional>

namespace vigil {

class App;
class ServiceAnswer;

namespace zones {

constexpr int kSlots = 64;
// The account service keeps at most this many characters of a nickname.
constexpr int kNicknameMax = 32;

// The text key of a sensor-type code; "" for an empty slot and for a code the app does not know.
QString typeKey(const QString& code);
// A slot row's label: its head, then the type's text and the nickname in brackets when the slot
// holds a type the app knows (typeText is "" for an unknown one: it shows under the bare head).
QString slotLabel(const QString& head, const QString& code, const QString& typeText,
                  const QString& nick);
// A slot holds a sensor.
inline bool occupied(const QString& code) {
    return code != QLatin1String("00");
}
// Motion, window and door sensors have an action and an on/partial setting.
bool hasActions(const QString& code);
// A row number as the panel takes it: two upper-case hex digits.
QString rowByte(int row);
// The 64 nicknames of a /getSensorList answer. Missing or malformed entries read as ""; an answer
// that is no list at all (an error object) gives nothing, so that the nicknames stay as they were.
std::optional<QStringList> nicknamesOf(const ServiceAnswer& answer);
// Asks for the nicknames; on a list stores them in `_nick_FF` and calls `after`.
void getNick(App& app, const QObject* context, std::function<void()> after = {});
// The error message of a service answer that carries a failing `code`; nullopt on success.
std::optional<QString> serviceError(const ServiceAnswer& answer);

} // namespace zones

// The family's countdown label: created by the family's entry, shown by all of its pages, gone
// with the family's back arrow or the main menu.
class FamilyLabel : public QObject {
    Q_OBJECT
public:
    // Replaces the label of that name and starts the countdown in it.
    static FamilyLabel* create(App& app, const QString& name);
    static FamilyLabel* find(App& app, const QString& name);
    static void remove(App& app, const QString& name);

    QString text() const { return m_text; }
    void setText(const QString& text);

Q_SIGNALS:
    void textChanged();

private:
    using QObject::QObject;
    QString m_text;
};

// Rows of named values for a Repeater; a row that is set to what it shows already costs nothing.
// The role "page" is the screen that owns the rows, so that a delegate can reach it by type.
class RowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    RowModel(const QStringList& roles, int count, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // row counts from 1
    void set(int row, const QVariantMap& values);
    QVariant value(int row, const QString& role) const;

private:
    QStringList m_roles;
    QList<QVariantMap> m_rows;
};

} // namespace vigil
