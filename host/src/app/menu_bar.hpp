#pragma once
// The application's menu bar, the same in every window. Each item's identifier is its QAction's
// objectName ("new-window", "zoom-in", ...; the standard edit items use "undo", "copy", ...).

#include <nlohmann/json.hpp>

#include <QString>

#include <functional>

class QMenuBar;
class QWidget;

namespace quillmark::host {

// Built anew after every save-folder change, so that "Clear Save Folder" follows the folder.
// `onAction` receives the item's identifier when the user picks it (or presses its keys).
QMenuBar* buildMenuBar(QWidget* parent, bool saveFolderIsSet,
                       const std::function<void(const QString& id)>& onAction);

// [{menu, items: [{id, text, shortcut, enabled} or {separator: true}]}], for tests.
nlohmann::json describeMenuBar(const QMenuBar& bar);

}  // namespace quillmark::host
