/*
 * Builds the File, Edit and View menus from fixed item tables. Each QAction gets its identifier as
 * objectName, and its triggered signal is routed to a single handler that receives that
 * identifier. describeMenuBar walks a built bar back into JSON, so tests can check labels,
 * shortcuts and enabled states.
 */
#include "host/src/app/menu_bar.hpp"

#include <QMenu>
#include <QMenuBar>

namespace quillmark::host {
namespace {

// One row of a menu table; autoRepeat stays false unless a row sets it.
struct ItemSpec {
  const char* id;  // nullptr: a separator
  QString text;
  QKeySequence shortcut;
  bool autoRepeat = false;
};

using ActionHandler = std::function<void(const QString& id)>;

// Items are added in table order. A row with a null id becomes a separator, and its text and
// shortcut are ignored.
void addItems(QMenu* menu, const std::vector<ItemSpec>& items, const ActionHandler& onAction) {
  for (const ItemSpec& item : items) {
    if (!item.id) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(item.text);
    // The objectName is how buildMenuBar's findChild and describeMenuBar recognise the action
    // later.
    action->setObjectName(QString::fromLatin1(item.id));
    action->setShortcut(item.shortcut);
    // Holding Ctrl+N opens one window; holding Ctrl+= keeps zooming.
    action->setAutoRepeat(item.autoRepeat);
    const QString id = QString::fromLatin1(item.id);
    // The handler is copied into each connection, and the action is the context object, so the
    // connection ends when the action is destroyed.
    QObject::connect(action, &QAction::triggered, action, [onAction, id] { onAction(id); });
  }
}

std::vector<ItemSpec> fileItems() {
  return {
      {"new-window", QStringLiteral("New Window"), QKeySequence(Qt::CTRL | Qt::Key_N)},
      {"close-window", QStringLiteral("Close Window"), QKeySequence(Qt::CTRL | Qt::Key_W)},
      {nullptr, {}, {}},
      {"set-save-folder", QStringLiteral("Set Save Folder\u2026"), {}},
      {"clear-save-folder", QStringLiteral("Clear Save Folder"), {}},
      {nullptr, {}, {}},
      {"exit", QStringLiteral("Exit"), {}},
  };
}

// These shortcuts come from the platform's standard key bindings rather than fixed keys.
std::vector<ItemSpec> editItems() {
  return {
      {"undo", QStringLiteral("Undo"), QKeySequence::Undo},
      {"redo", QStringLiteral("Redo"), QKeySequence::Redo},
      {nullptr, {}, {}},
      {"cut", QStringLiteral("Cut"), QKeySequence::Cut},
      {"copy", QStringLiteral("Copy"), QKeySequence::Copy},
      {"paste", QStringLiteral("Paste"), QKeySequence::Paste},
      {"select-all", QStringLiteral("Select All"), QKeySequence::SelectAll},
  };
}

// Every zoom row passes true for autoRepeat, so holding the keys repeats the step.
std::vector<ItemSpec> viewItems() {
  return {
      {"zoom-reset", QStringLiteral("Actual Size"), QKeySequence(Qt::CTRL | Qt::Key_0), true},
      {"zoom-in", QStringLiteral("Zoom In"), QKeySequence(Qt::CTRL | Qt::Key_Equal), true},
      {"zoom-out", QStringLiteral("Zoom Out"), QKeySequence(Qt::CTRL | Qt::Key_Minus), true},
  };
}

}  // namespace

// The bar is parented to `parent`, which owns it.
QMenuBar* buildMenuBar(QWidget* parent, bool saveFolderIsSet, const ActionHandler& onAction) {
  auto* bar = new QMenuBar(parent);
  addItems(bar->addMenu(QStringLiteral("File")), fileItems(), onAction);
  addItems(bar->addMenu(QStringLiteral("Edit")), editItems(), onAction);
  addItems(bar->addMenu(QStringLiteral("View")), viewItems(), onAction);
  // findChild searches recursively and reaches the action inside the File menu. If the action is
  // missing, nothing is disabled.
  if (auto* clear = bar->findChild<QAction*>(QStringLiteral("clear-save-folder"))) {
    clear->setEnabled(saveFolderIsSet);
  }
  return bar;
}

// Top-level actions without a menu are skipped. The shortcut is QKeySequence's portable text, for
// example "Ctrl+N" for new-window, and an empty string when the item has none.
nlohmann::json describeMenuBar(const QMenuBar& bar) {
  nlohmann::json menus = nlohmann::json::array();
  for (QAction* menuAction : bar.actions()) {
    const QMenu* menu = menuAction->menu();
    if (!menu) continue;
    nlohmann::json items = nlohmann::json::array();
    for (const QAction* action : menu->actions()) {
      if (action->isSeparator()) {
        items.push_back({{"separator", true}});
        continue;
      }
      items.push_back({{"id", action->objectName().toStdString()},
                       {"text", action->text().toStdString()},
                       {"shortcut", action->shortcut().toString().toStdString()},
                       {"enabled", action->isEnabled()}});
    }
    menus.push_back({{"menu", menu->title().toStdString()}, {"items", items}});
  }
  return menus;
}

}  // namespace quillmark::host
