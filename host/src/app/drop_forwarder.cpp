/*
 * Turns drops of local files on a view, and on every widget under it, into a JSON payload handed
 * to a callback. The constructor installs this object as the event filter on the view and,
 * recursively, on its widget children. eventFilter also catches ChildAdded, so widgets created
 * later are watched too. A drop that carries local file URLs is consumed: its paths and its
 * zoom-corrected position go through dropPayload to deliver_. Any other drop falls through to the
 * widget.
 */
#include "host/src/app/drop_forwarder.hpp"

#include <QChildEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace quillmark::host {

nlohmann::json dropPayload(const std::vector<std::string>& paths, std::optional<QPointF> at) {
  nlohmann::json items = nlohmann::json::array();
  for (const std::string& path : paths) {
    // Whether a path is a folder is checked on disk when the payload is built; a path that no
    // longer exists reports false.
    items.push_back({{"path", path}, {"folder", QFileInfo(QString::fromStdString(path)).isDir()}});
  }
  nlohmann::json payload{{"items", items}};
  if (at) {
    payload["x"] = at->x();
    payload["y"] = at->y();
  }
  return payload;
}

DropForwarder::DropForwarder(QWidget* view, ZoomFactor zoom, Deliver deliver)
    : QObject(view), zoom_(std::move(zoom)), deliver_(std::move(deliver)) {
  watch(view);
}

void DropForwarder::watch(QObject* object) {
  object->installEventFilter(this);
  for (QObject* child : object->children()) {
    if (child->isWidgetType()) watch(child);
  }
}

bool DropForwarder::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) watch(child);
  }
  if (event->type() == QEvent::Drop) return forwardDrop(watched, static_cast<QDropEvent*>(event));
  return false;
}

// Only drops of local files are taken; anything else (text, links) goes to the page as before.
bool DropForwarder::forwardDrop(QObject* target, QDropEvent* drop) {
  std::vector<std::string> paths;
  for (const QUrl& url : drop->mimeData()->urls()) {
    if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdString());
  }
  // Returning false lets the view handle a drop without local files itself.
  if (paths.empty()) return false;
  drop->acceptProposedAction();
  // The web view saw the drag enter; a leave ends its drag, so the page's zone stops glowing.
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(target, &leave);
  const double zoom = zoom_ ? zoom_() : 1.0;
  // Dividing widget pixels by the zoom gives page pixels: a drop at (300, 150) with zoom 1.5 is
  // sent as (200, 100). A zero or negative zoom, or no zoom function, leaves the position
  // unchanged.
  const QPointF at = drop->position() / (zoom > 0 ? zoom : 1.0);
  deliver_(dropPayload(paths, at));
  return true;
}

}  // namespace quillmark::host
