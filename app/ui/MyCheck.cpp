#include "MyCheck.h"

namespace vigil {

MyCheck::MyCheck(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {}

void MyCheck::setState(const QVariant& value) {
    // Only a real boolean counts: a number or a text is not an answer to "checked?".
    if (value.typeId() != QMetaType::Bool) return;
    apply(value.toBool() ? 1 : 0);
}

void MyCheck::tap() {
    apply(m_state == 1 ? 0 : 1);
    if (m_options.onComplete) m_options.onComplete(m_state);
}

void MyCheck::apply(int state) {
    if (state == m_state) return;
    m_state = state;
    Q_EMIT stateChanged();
}

} // namespace vigil
