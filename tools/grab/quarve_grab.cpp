// quarve-grab: saves the picture of one X window as PNG (a developer tool of
// scripts/screenshots). Usage: quarve-grab WINDOW-ID OUT.png, the id as xwininfo shows it.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: quarve-grab WINDOW-ID OUT.png\n");
    return 2;
  }
  // strtoul takes a sign and negates, and saturates out of range: neither is an id.
  char* end = nullptr;
  errno = 0;
  const unsigned long id = std::strtoul(argv[1], &end, 0);
  const bool signed_text = std::strpbrk(argv[1], "+-") != nullptr;
  if (!end || *end != '\0' || id == 0 || errno == ERANGE || signed_text) {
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
