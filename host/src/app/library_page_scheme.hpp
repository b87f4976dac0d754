#pragma once
// Library pages for the document viewer, served as JPEG under the application's scheme:
// quillmark://library-page/render?id={library id}&path={relative path}&page={n}, and the
// window's clip preview as PNG: quillmark://library-page/clip-preview?window={label}&token={n}. An image
// element loads it like any picture, so a page drawn at 10,000 pixels never travels as base64
// inside JSON. Pages are drawn on threads of their own; the web view's thread only hands the
// finished bytes over.

#include <QObject>
#include <QThreadPool>

class QUrlQuery;
class QWebEngineUrlRequestJob;

namespace quillmark::host {

inline constexpr const char* kLibraryPageHost = "library-page";

class LibraryPageImages : public QObject {
  Q_OBJECT

public:
  explicit LibraryPageImages(QObject* parent = nullptr);
  ~LibraryPageImages() override;

  // Main thread. Answers the job later, or fails it when it names no page.
  void serve(QWebEngineUrlRequestJob* job);

private:
  void servePreview(QWebEngineUrlRequestJob* job, const QUrlQuery& query);
  QThreadPool renderers_;
};

}  // namespace quillmark::host
