#pragma once

#include <QString>

namespace vigil::filePlace {

// Where the app's own file dialogs start: the documents folder, or home.
QString startFolder();
// The path for a name typed in such a dialog: a file address or an absolute path as it is, a bare
// name in folder; "" for nothing typed.
QString pathFor(const QString& typed, const QString& folder);

// Why a place chosen in such a dialog did not do: the dialog's own problem (0 for none), the path
// or the system's own words, and a line in English for logs and the automation door.
struct Problem {
    int kind = 0;
    QString detail;
    QString why;
    // Holds these from now on; true when that is a change.
    bool set(int newKind, const QString& newDetail, const QString& newWhy);
};
// The lines of the problems both dialogs meet: nothing typed, a folder chosen.
QString noNameText();
QString isFolderText(const QString& path);

} // namespace vigil::filePlace
