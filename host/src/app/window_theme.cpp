#include "host/src/app/window_theme.hpp"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace quillmark::host {
namespace {

// Close to the interface's own dark colours, so the frame and page look of one piece.
QPalette darkPalette() {
  QPalette palette;
  const QColor window(0x1f, 0x21, 0x25);
  const QColor base(0x17, 0x19, 0x1c);
  const QColor text(0xe6, 0xe6, 0xe3);
  const QColor accent(0x5b, 0x8d, 0xd6);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, window);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, window);
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::ToolTipBase, base);
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::Highlight, accent);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
  return palette;
}

}  // namespace

void applyWindowTheme(QWidget& window, const QString& theme) {
  if (theme == QLatin1String("dark")) {
    window.setPalette(darkPalette());
  } else if (theme == QLatin1String("light")) {
    window.setPalette(QApplication::style()->standardPalette());
  } else {
    // An empty palette resolves to the application's, which follows the system.
    window.setPalette(QPalette());
  }
}

}  // namespace quillmark::host
