#pragma once

#include <QString>

namespace vigil::filePlace {

// Where the app's own file dialogs start: the documents folder, or home.
QString startFolder();
// The path for a name typed in such a dialog: a file address or an absolute path as it is, a bare
// name in folder; "" for nothing typed.
QString pathFor(const QString& typed, const QString& folder);

} // namespace vigil::filePlace
