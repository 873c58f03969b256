#pragma once

#include "infrastructure/clipboard/clipboard_bundle_writer.h"

namespace vellora {

// The system clipboard through QGuiApplication. Throws std::runtime_error when there is no
// clipboard (no GUI application).
class QtPlainTextClipboard final : public PlainTextClipboard
{
public:
    void setText(const QString& text) override;
};

// Puts a bundle on the system clipboard as one QMimeData: the text as text/plain, every image
// and file as a file URL (text/uri-list, and x-special/gnome-copied-files for file managers),
// and a single image also as image/png so that tools that take pictures can paste it.
// No GUI application is "no handler"; a file that cannot be read is a native error.
class QtClipboardBundleWriter final : public ClipboardBundleWriter
{
public:
    void writeBundle(const ClipboardBundle& bundle) override;
};

} // namespace vellora
