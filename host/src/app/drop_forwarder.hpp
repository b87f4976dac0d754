#pragma once
// Files and folders dragged from the desktop into a window. The web view would hand the page
// File objects without their paths, which the core cannot open, so the host takes the drop
// itself and sends the paths to the page as the event "qm:drop". Dragging over the window
// still reaches the page, so its drop zone can light up.

#include <nlohmann/json.hpp>

#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDropEvent;
class QWidget;

namespace quillmark::host {

inline constexpr const char* kDropEvent = "qm:drop";

// {items: [{path, folder}], x?, y?}: the dropped paths in order, whether each is a folder, and
// where the drop landed in page (CSS) pixels.
nlohmann::json dropPayload(const std::vector<std::string>& paths, std::optional<QPointF> at);

// No signals or slots: an event filter is a plain virtual override, so no moc is needed.
class DropForwarder : public QObject {
public:
  using Deliver = std::function<void(const nlohmann::json& payload)>;
  using ZoomFactor = std::function<double()>;

  // Watches `view` and the widgets it makes later (the web view draws into a child); `zoom`
  // turns widget pixels into page pixels. Main thread only.
  DropForwarder(QWidget* view, ZoomFactor zoom, Deliver deliver);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void watch(QObject* object);
  bool forwardDrop(QObject* target, QDropEvent* drop);

  ZoomFactor zoom_;
  Deliver deliver_;
};

}  // namespace quillmark::host
