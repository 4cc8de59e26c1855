// Pictures and cursors of the Qt backend: the program's pictures (0xAARRGGBB surfaces) as
// pixmaps, and the cursors by their handles, the standard ones by their shapes.
#include <QImage>
#include <map>

#include "platform/pictures.h"
#include "platform/qt/qt_internal.h"

namespace {

// The program's cursors by resource id, made once each.
std::map<int, QCursor> g_cursors;

}  // namespace

// A deep copy of a picture of 0xAARRGGBB pixels; a null pixmap for a broken surface.
QPixmap pixmap_of(const Surface& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() < size_t(picture.width) * size_t(picture.height))
    return QPixmap();
  const QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width,
                     picture.height, qsizetype(picture.width) * 4, QImage::Format_ARGB32);
  return QPixmap::fromImage(image.copy());
}

// The standard cursors by their shapes; the program's own by their pictures (a cross for
// one without a picture).
QCursor cursor_of(void* cursor) {
  const int id = cursor ? *static_cast<int*>(cursor) : IDC_ARROW;
  switch (id) {
    case IDC_ARROW: return Qt::ArrowCursor;
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    default: break;
  }
  auto it = g_cursors.find(id);
  if (it != g_cursors.end()) return it->second;
  const CursorPicture* picture = find_cursor_picture(id);
  const QPixmap pixmap = picture ? pixmap_of(picture->picture) : QPixmap();
  const QCursor made = pixmap.isNull() ? QCursor(Qt::CrossCursor)
                                       : QCursor(pixmap, picture->hot_x, picture->hot_y);
  return g_cursors.emplace(id, made).first->second;
}

void forget_cursors() { g_cursors.clear(); }
