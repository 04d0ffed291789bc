#pragma once

#include "LanguageList.h"
#include "RowItem.h"
#include "Screen.h"

#include <QtQml/qqml.h>

namespace vigil {

// The first-run language choice: six languages, each under its own name, a tick at the chosen one
// and "OK" to go on to sign-in. It sets no page name.
class firstLanguage : public vigil::Screen {
    Q_OBJECT
    QML_NAMED_ELEMENT(FirstLanguageScreen)
    QML_UNCREATABLE("made by the screen manager")
    Q_PROPERTY(QQmlListProperty<vigil::RowItem> rows READ rows CONSTANT)
    Q_PROPERTY(int ticked READ ticked NOTIFY tickedChanged)
public:
    explicit firstLanguage(App& app);
    void create() override;

    QQmlListProperty<RowItem> rows() { return {this, &m_languages.rows()}; }
    int ticked() const { return m_languages.ticked(); }

    // The row of language k (1-6) was touched.
    Q_INVOKABLE void choose(int k);
    Q_INVOKABLE void ok();

Q_SIGNALS:
    void tickedChanged();

private:
    LanguageList m_languages;
};

} // namespace vigil
