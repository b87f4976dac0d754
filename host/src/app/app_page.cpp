#include "host/src/app/app_page.hpp"

#include "host/src/app/app_scheme.hpp"

namespace quillmark::host {

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
  return url.scheme() == kAppScheme;
}

}  // namespace quillmark::host
