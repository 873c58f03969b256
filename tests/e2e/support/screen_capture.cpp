#include "screen_capture.h"

#include <QImage>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace vellora::e2e {

namespace {

struct DisplayCloser
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

[[noreturn]] void failToCapture(const std::string& message)
{
    throw std::runtime_error(message);
}

// The bits per pixel of the server's images of that depth: 32 for Xvfb's 24-bit screens.
int bitsPerPixel(const xcb_setup_t* setup, uint8_t depth)
{
    for (xcb_format_iterator_t format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format)) {
        if (format.data->depth == depth)
            return format.data->bits_per_pixel;
    }
    return 0;
}

// Qt's quality for zlib's fastest level (1): the screenshots are for a person to look at, not
// to keep small.
constexpr int pngQuality = 85;

} // namespace

ScreenCapture::ScreenCapture(const QString& display)
    : m_display(display)
{}

void ScreenCapture::saveAs(const QString& path) const
{
    const std::unique_ptr<xcb_connection_t, DisplayCloser> connection(
        xcb_connect(m_display.toLocal8Bit().constData(), nullptr));
    if (xcb_connection_has_error(connection.get()))
        failToCapture("cannot connect to the display " + m_display.toStdString());
    const xcb_setup_t* setup = xcb_get_setup(connection.get());
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    // Read as 0xXXRRGGBB words in the machine's order, which is QImage's RGB32.
    if (screen->root_depth != 24 || bitsPerPixel(setup, screen->root_depth) != 32 ||
        setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        failToCapture("the display's pixels are not 24-bit colour in 32-bit words");
    const xcb_get_image_cookie_t cookie =
        xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                      screen->width_in_pixels, screen->height_in_pixels, ~0u);
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(connection.get(), cookie, nullptr), &std::free);
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    if (!reply || xcb_get_image_data_length(reply.get()) < width * height * 4)
        failToCapture("cannot read the screen of " + m_display.toStdString());
    const QImage image(xcb_get_image_data(reply.get()), width, height, width * 4,
                       QImage::Format_RGB32);
    if (!image.save(path, "PNG", pngQuality))
        failToCapture("cannot write " + path.toStdString());
}

} // namespace vellora::e2e
