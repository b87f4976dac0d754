/*
 * Answers requests on the library-page host. Clip-preview requests get their stored PNG at once.
 * Render requests are checked, drawn as JPEG on a two-thread pool, and the reply is handed back to
 * this object's thread by a queued call. QPointer guards let that reply be skipped when the job
 * went away during drawing. The destructor waits for every queued drawing.
 */
#include "host/src/app/library_page_scheme.hpp"

#include "host/src/bridge/clip_previews.hpp"
#include "host/src/bridge/library_context.hpp"

#include "core/viewer/page_image.hpp"
#include "core/viewer/viewer_document.hpp"

#include <QBuffer>
#include <QPointer>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>

#include <cstdio>

namespace quillmark::host {
namespace {

// Two pages at a time: a page at full size can take a few hundred megabytes while drawn.
constexpr int kRenderThreads = 2;

}  // namespace

LibraryPageImages::LibraryPageImages(QObject* parent) : QObject(parent) { renderers_.setMaxThreadCount(kRenderThreads); }

// Blocks until every pool task has finished, so none still runs once the object is gone.
LibraryPageImages::~LibraryPageImages() { renderers_.waitForDone(); }

void LibraryPageImages::serve(QWebEngineUrlRequestJob* job) {
  const QUrlQuery query(job->requestUrl());
  if (job->requestUrl().path() == QLatin1String("/clip-preview")) {
    servePreview(job, query);
    return;
  }
  const std::string id = query.queryItemValue("id", QUrl::FullyDecoded).toStdString();
  const std::string path = query.queryItemValue("path", QUrl::FullyDecoded).toStdString();
  bool numeric = false;
  const int page = query.queryItemValue("page").toInt(&numeric);
  // The page must parse as a number of at least 1: "page=0" or "page=abc" fails as UrlInvalid
  // before any drawing is queued.
  if (id.empty() || path.empty() || !numeric || page < 1) {
    job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    return;
  }
  QPointer<QWebEngineUrlRequestJob> pending(job);
  QPointer<LibraryPageImages> self(this);
  // The task runs after serve returns. It therefore takes copies of id, path and page, and guarded
  // pointers instead of the raw job.
  renderers_.start([pending, self, id, path, page] {
    QByteArray jpeg;
    try {
      CommandContext nobody;
      const auto pdf = viewer::viewerPdfPath(libraryContextFor(nobody), id, path);
      const viewer::ViewerPageImage image = viewer::renderViewerPage(pdf, page);
      // A thrown error leaves jpeg empty, and the reply step turns an empty result into
      // RequestFailed.
      jpeg = QByteArray(image.jpeg.data(), static_cast<qsizetype>(image.jpeg.size()));
    } catch (const std::exception& error) {
      std::fprintf(stderr, "[Quillmark] page %d of %s not drawn: %s\n", page, path.c_str(), error.what());
    }
    // Queued onto self's thread, so the job is only touched there and never from a pool thread.
    QMetaObject::invokeMethod(
        self, [pending, jpeg] {
          // The request may have been dropped (the user moved on) while the page was drawn.
          if (!pending) return;
          if (jpeg.isEmpty()) {
            pending->fail(QWebEngineUrlRequestJob::RequestFailed);
            return;
          }
          // Parented to the job, so the buffer is freed with it.
          auto* buffer = new QBuffer(pending);
          buffer->setData(jpeg);
          pending->reply("image/jpeg", buffer);
        },
        Qt::QueuedConnection);
  });
}

void LibraryPageImages::servePreview(QWebEngineUrlRequestJob* job, const QUrlQuery& query) {
  bool numeric = false;
  // A token that is not a number skips the lookup and answers UrlNotFound, as an unknown token
  // does.
  const auto token = query.queryItemValue("token").toLongLong(&numeric);
  const auto png = numeric ? ClipPreviews::shared().find(query.queryItemValue("window", QUrl::FullyDecoded).toStdString(), token)
                           : std::nullopt;
  if (!png) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(png->data(), static_cast<qsizetype>(png->size()));
  job->reply("image/png", buffer);
}

}  // namespace quillmark::host
