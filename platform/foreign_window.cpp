/*
 * Asks the X server for the geometry of a window owned by another program, through the xcb
 * connection Qt already holds. This works only when the application runs on Qt's xcb platform;
 * anywhere else every query gives nothing.
 */
#include "platform/foreign_window.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace tracemont {
namespace {

xcb_connection_t* Connection() {
  // On platforms other than X11 there is no connection, so callers get nothing.
  if (!CanEmbedInForeignWindows()) return nullptr;
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

bool CanEmbedInForeignWindows() {
  return qGuiApp != nullptr && QGuiApplication::platformName() == QLatin1String("xcb");
}

std::optional<QSize> ForeignWindowSize(unsigned long long id) {
  xcb_connection_t* connection = Connection();
  // X window ids are 32-bit, so larger values are refused before the cast.
  if (connection == nullptr || id == 0 || id > 0xFFFFFFFFull) return std::nullopt;
  // A window that does not exist is an error reply here, never a fatal X error.
  xcb_generic_error_t* error = nullptr;
  // xcb allocates both the reply and the error with malloc, so both are released with free.
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
      xcb_get_geometry_reply(connection,
                             xcb_get_geometry(connection, static_cast<xcb_drawable_t>(id)), &error),
      &std::free);
  std::free(error);
  if (!reply) return std::nullopt;
  // The X geometry reply's width and height, which do not include the border.
  return QSize(reply->width, reply->height);
}

}  // namespace tracemont
