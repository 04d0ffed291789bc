#pragma once

#include "LanguageList.h"
#include "RowItem.h"
#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// The app's language, reached from the device menu: six languages under their own names and a
// tick at the one chosen. Screens built afterwards use it; this one keeps its texts. It sets no
// page name.
class device_page_7 : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(DevicePage7Screen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QQmlListProperty<vigil::RowItem> rows READ rows CONSTANT)
public:
    explicit device_page_7(App& app);
    void create() override;

    QQmlListProperty<RowItem> rows() { return {this, &m_languages.rows()}; }
    // The language ticked, 0 for none.
    int ticked() const { return m_languages.ticked(); }

    Q_INVOKABLE void back();
    // The row of language k (1-6) was touched.
    Q_INVOKABLE void choose(int k);

private:
    LanguageList m_languages;
};

} // namespace vigil
