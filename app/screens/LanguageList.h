#pragma once

#include "RowItem.h"

#include <QList>
#include <functional>

namespace vigil {

class App;

// The six languages as rows "lang1".."lang6", each under its own name in its own language, with a
// tick at one of them; both language screens show it.
class LanguageList {
public:
    LanguageList(App& app, QObject* owner, const std::function<void(int)>& touched);

    QList<RowItem*>& rows() { return m_rows; }
    // Ticks language k (0 or out of range: none).
    void tick(int k);
    int ticked() const;
    // Keeps k as the chosen language and uses it for every screen built from now on.
    static void choose(App& app, int k);

private:
    QList<RowItem*> m_rows;
};

} // namespace vigil
