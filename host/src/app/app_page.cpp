#include "host/src/app/app_page.hpp"

#include "host/src/app/app_scheme.hpp"
#include "host/src/app/page_questions.hpp"

#include <QDesktopServices>
#include <QWebEngineView>

namespace quillmark::host {

NavigationVerdict judgeNavigation(const QUrl& url) {
  if (url.scheme() == QLatin1String(kAppScheme) && url.host() == QLatin1String(kAppHost)) {
    return NavigationVerdict::Allow;
  }
  // Pages on localhost are opened outside too: a page loaded in a window would reach the host
  // bridge, and with it the API keys, so only the packaged page may load here.
  if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
    return NavigationVerdict::OpenOutside;
  }
  return NavigationVerdict::Refuse;
}

bool isOutsideLinkScheme(const QUrl& url) {
  const QString scheme = url.scheme();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                           scheme == QLatin1String("mailto") || scheme == QLatin1String("tel"));
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  switch (judgeNavigation(url)) {
    case NavigationVerdict::Allow:
      return true;
    case NavigationVerdict::OpenOutside:
      QDesktopServices::openUrl(url);
      return false;
    case NavigationVerdict::Refuse:
      return false;
  }
  return false;
}

bool AppPage::javaScriptConfirm(const QUrl&, const QString& question) {
  return askQuestion(QWebEngineView::forPage(this), question);
}

void AppPage::javaScriptAlert(const QUrl&, const QString& message) { showNotice(QWebEngineView::forPage(this), message); }

}  // namespace quillmark::host
