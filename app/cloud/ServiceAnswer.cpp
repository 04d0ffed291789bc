#include "ServiceAnswer.h"

#include "UrlRequest.h"

namespace vigil {

ServiceAnswer::ServiceAnswer(QString text) : m_text(std::move(text)) {
    const std::optional<QJsonValue> decoded = UrlRequest::decode_back(m_text);
    m_json = decoded.has_value();
    if (m_json) m_value = *decoded;
    m_object = m_json && decoded->isObject();
    if (!m_object) return;
    m_members = decoded->toObject();
    m_code = m_members.value(QLatin1String("code")).toInt(-1);
    m_msg = m_members.value(QLatin1String("msg")).toString();
}

} // namespace vigil
