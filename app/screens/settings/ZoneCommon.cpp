/*
 * Turns sensor codes and account-service answers into the texts zone rows show, and provides the
 * label and list model that carry them. getNick passes an answer through nicknamesOf and stores
 * the result in the app's state before it runs the caller's follow-up. A FamilyLabel hangs on the
 * App under its name, so it can be looked up there while the countdown fills it. RowModel counts
 * rows from 1 in set and value, but from 0 towards Qt.
 */
#include "ZoneCommon.h"

#include "App.h"
#include "ServiceAnswer.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vigil {
namespace zones {

QString slotLabel(const QString& head, const QString& code, const QString& typeText,
                  const QString& nick) {
    // With head "3", type text "Door" and nickname "Hall" the row reads "3  Door [Hall]"; without
    // a type text the nickname is dropped too.
    if (!occupied(code) || typeText.isEmpty()) return head;
    QString label = head + QStringLiteral("  ") + typeText;
    if (!nick.isEmpty()) label += QStringLiteral(" [") + nick + QLatin1Char(']');
    return label;
}

QString typeKey(const QString& code) {
    static const QHash<QString, QString> keys{
        {QStringLiteral("01"), QStringLiteral("sensor_watch")},
        {QStringLiteral("02"), QStringLiteral("sensor_remote")},
        {QStringLiteral("10"), QStringLiteral("sensor_smoke")},
        {QStringLiteral("11"), QStringLiteral("sensor_gas")},
        {QStringLiteral("12"), QStringLiteral("sensor_heat")},
        {QStringLiteral("20"), QStringLiteral("sensor_pir")},
        {QStringLiteral("21"), QStringLiteral("sensor_window")},
        {QStringLiteral("22"), QStringLiteral("sensor_window")},
        {QStringLiteral("23"), QStringLiteral("sensor_door")},
        {QStringLiteral("24"), QStringLiteral("sensor_door")},
    };
    return keys.value(code.toUpper());
}

bool hasActions(const QString& code) {
    static const QStringList codes{QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("22"),
                                   QStringLiteral("23"), QStringLiteral("24")};
    return codes.contains(code);
}

QString rowByte(int row) {
    // Row 10 gives "0A" and row 64 gives "40". The width of 2 is only a minimum: a row above 255
    // would take three digits.
    return QStringLiteral("%1").arg(row, 2, 16, QLatin1Char('0')).toUpper();
}

std::optional<QStringList> nicknamesOf(const ServiceAnswer& answer) {
    if (!answer.json().isArray()) return std::nullopt;
    const QJsonArray list = answer.json().toArray();
    // The result has 64 entries whatever the list's length: a short list leaves the tail empty,
    // and entries past the 64th are ignored.
    QStringList names(kSlots, QString());
    for (int i = 0; i < kSlots && i < list.size(); ++i) {
        const QJsonValue nick = list.at(i).toObject().value(QLatin1String("nickname"));
        // A name is one line; anything longer than the service keeps came from elsewhere.
        if (nick.isString()) names[i] = nick.toString().simplified().left(kNicknameMax * 4);
    }
    return names;
}

void getNick(App& app, const QObject* context, std::function<void()> after) {
    app.cloud().getSensorList(
        [&app, after = std::move(after)](const ServiceAnswer& answer) {
            const auto names = nicknamesOf(answer);
            // Without a list `after` does not run either. An empty list does pass, and blanks all
            // the stored nicknames.
            if (!names) return;
            app.state()._nick_FF = *names;
            if (after) after();
        },
        context);
}

std::optional<QString> serviceError(const ServiceAnswer& answer) {
    // An answer that is no object or carries no code gives nullopt as well, so nullopt alone does
    // not prove success.
    if (!answer.isObject() || !answer.hasCode() || answer.code() == 200) return std::nullopt;
    const QString msg = answer.msg().simplified();
    return msg.isEmpty() ? QString::number(answer.code()) : msg.left(200);
}

} // namespace zones

// ------------------------------------------------------------------ FamilyLabel

FamilyLabel* FamilyLabel::create(App& app, const QString& name) {
    // The old label must go first, or find() would have two children of the same name to choose
    // from.
    remove(app, name);
    auto* label = new FamilyLabel(&app);
    label->setObjectName(name);
    // The callback can outlive the label, which remove() deletes at once; the QPointer is null
    // from then on and the tick is dropped.
    app.settingTimer([label = QPointer<FamilyLabel>(label)](const QString& seconds) {
        if (label) label->setText(seconds);
    });
    // The main menu takes the labels of the zone families away.
    app.hooks().set(hook::countdownLabels_remove, &app,
                    [&app, name](const QStringList&) { remove(app, name); });
    return label;
}

FamilyLabel* FamilyLabel::find(App& app, const QString& name) {
    return app.findChild<FamilyLabel*>(name, Qt::FindDirectChildrenOnly);
}

void FamilyLabel::remove(App& app, const QString& name) {
    // Direct delete: a page bound to it must see it go now, not after the event loop.
    delete find(app, name);
}

void FamilyLabel::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    Q_EMIT textChanged();
}

// ------------------------------------------------------------------ RowModel

RowModel::RowModel(const QStringList& roles, int count, QObject* parent)
    : QAbstractListModel(parent), m_roles(roles), m_rows(count) {}

int RowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RowModel::data(const QModelIndex& index, int role) const {
    const int r = role - Qt::UserRole;
    if (!index.isValid() || index.row() >= m_rows.size() || r < 0 || r > m_roles.size()) return {};
    // The index just past the declared roles is "page": with three roles, UserRole + 3 returns the
    // model's parent. roleNames() must number it the same way.
    if (r == m_roles.size()) return QVariant::fromValue(parent());
    return m_rows[index.row()].value(m_roles[r]);
}

QHash<int, QByteArray> RowModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + i, m_roles[i].toUtf8());
    names.insert(Qt::UserRole + int(m_roles.size()), QByteArrayLiteral("page"));
    return names;
}

void RowModel::set(int row, const QVariantMap& values) {
    if (row < 1 || row > m_rows.size()) return;
    QVariantMap& current = m_rows[row - 1];
    QList<int> changed;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // A missing key reads as an invalid QVariant, so contains() is needed to tell "never set"
        // from "set to an invalid value".
        if (current.value(it.key()) == it.value() && current.contains(it.key())) continue;
        current.insert(it.key(), it.value());
        changed << Qt::UserRole + int(m_roles.indexOf(it.key()));
    }
    // Qt takes an empty role list in dataChanged to mean that every role changed, so an unchanged
    // row has to stop here.
    if (changed.isEmpty()) return;
    const QModelIndex i = index(row - 1);
    Q_EMIT dataChanged(i, i, changed);
}

QVariant RowModel::value(int row, const QString& role) const {
    if (row < 1 || row > m_rows.size()) return {};
    return m_rows[row - 1].value(role);
}

} // namespace vigil
