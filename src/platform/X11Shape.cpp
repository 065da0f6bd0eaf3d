#include "X11Shape.h"

#include "X11Connection.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace X11Shape {

namespace {

xcb_connection_t* shapeConnection()
{
    xcb_connection_t* c = X11Connection::get();
    if (!c)
        return nullptr;
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c, &xcb_shape_id);
    return shape && shape->present ? c : nullptr;
}

} // namespace

void set(WId window, const QList<QRect>& rectangles)
{
    xcb_connection_t* c = shapeConnection();
    if (!c || !window)
        return;
    QList<xcb_rectangle_t> list;
    list.reserve(rectangles.size());
    for (const QRect& r : rectangles) {
        list.append({static_cast<int16_t>(r.x()), static_cast<int16_t>(r.y()),
                     static_cast<uint16_t>(r.width()), static_cast<uint16_t>(r.height())});
    }
    // Bands of one rectangle each, top to bottom: the server may take them as they come.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED,
                         static_cast<xcb_window_t>(window), 0, 0, static_cast<uint32_t>(list.size()),
                         list.constData());
    xcb_flush(c);
}

void clear(WId window)
{
    xcb_connection_t* c = shapeConnection();
    if (!c || !window)
        return;
    xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, static_cast<xcb_window_t>(window), 0, 0,
                   XCB_PIXMAP_NONE);
    xcb_flush(c);
}

} // namespace X11Shape
