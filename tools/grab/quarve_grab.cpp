// quarve-grab: saves the picture of one X window as PNG (a developer tool of
// scripts/screenshots). Usage: quarve-grab WINDOW-ID OUT.png, the id as xwininfo shows it.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quarve-grab WINDOW-ID OUT.png\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long id = std::strtoul(argv[1], &end, 0);
  if (!end || *end != '\0' || id == 0) {
    std::fprintf(stderr, "quarve-grab: not a window id: %s\n", argv[1]);
    return 2;
  }
  QGuiApplication app(argc, argv);
  QScreen* screen = QGuiApplication::primaryScreen();
  const QPixmap shot = screen ? screen->grabWindow(WId(id)) : QPixmap();
  if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "quarve-grab: could not grab window %s into %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
