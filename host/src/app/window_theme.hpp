#pragma once
// The window frame's theme: "light" and "dark" give the window (its menu bar and dialogs) an
// explicit palette; anything else follows the system's own.

#include <QString>

class QWidget;

namespace quillmark::host {

void applyWindowTheme(QWidget& window, const QString& theme);

}  // namespace quillmark::host
