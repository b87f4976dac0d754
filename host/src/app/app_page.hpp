#pragma once
// The web page of a window and its navigation rule: only the application's own page loads in
// it; an outside web address opens in the user's default browser instead.

#include <QUrl>
#include <QWebEnginePage>

namespace quillmark::host {

enum class NavigationVerdict { Allow, OpenOutside, Refuse };

// The rule, apart from the page so it can be tested without a web view.
NavigationVerdict judgeNavigation(const QUrl& url);

// True for the schemes a link may hand to the system's default handler.
bool isOutsideLinkScheme(const QUrl& url);

class AppPage : public QWebEnginePage {
  Q_OBJECT

public:
  using QWebEnginePage::QWebEnginePage;

protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  // The page's confirm() and alert() become native dialogs titled with the application's name.
  bool javaScriptConfirm(const QUrl& origin, const QString& question) override;
  void javaScriptAlert(const QUrl& origin, const QString& message) override;
};

}  // namespace quillmark::host
