/*
 * Writes to the system clipboard through Qt, which can only be reached when the application object
 * is a QGuiApplication. Plain text goes through QClipboard::setText. A bundle is built into one
 * QMimeData and handed over in a single setMimeData call after every path has been checked, so a
 * bundle that fails a check leaves the clipboard as it was.
 */
#include "infrastructure/clipboard/qt_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

QClipboard* systemClipboard()
{
    // qobject_cast yields null for a plain QCoreApplication or for no application, so console runs
    // get null and never call QGuiApplication::clipboard without a GUI.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
               ? QGuiApplication::clipboard()
               : nullptr;
}

} // namespace

void QtPlainTextClipboard::setText(const QString& text)
{
    QClipboard* clipboard = systemClipboard();
    if (clipboard == nullptr)
        throw std::runtime_error("There is no system clipboard.");
    clipboard->setText(text);
}

void QtClipboardBundleWriter::writeBundle(const ClipboardBundle& bundle)
{
    QClipboard* clipboard = systemClipboard();
    if (clipboard == nullptr)
        throw ClipboardBundleError(ClipboardBundleError::Kind::NoHandler,
                                   u"There is no system clipboard."_s);

    QList<QUrl> urls;
    for (const QStringList* paths : {&bundle.imagePaths, &bundle.filePaths}) {
        for (const QString& path : *paths) {
            // All paths are checked before anything is written; one missing file fails the whole
            // bundle.
            if (!QFileInfo(path).isFile())
                throw ClipboardBundleError(ClipboardBundleError::Kind::NativeError,
                                           u"The file %1 could not be found."_s.arg(path));
            urls.append(QUrl::fromLocalFile(path));
        }
    }

    // The unique_ptr frees the data if a later check throws; setMimeData takes ownership on
    // success.
    auto data = std::make_unique<QMimeData>();
    if (!bundle.text.isEmpty())
        data->setText(bundle.text);
    if (!urls.isEmpty()) {
        data->setUrls(urls);
        QByteArray copiedFiles = "copy";
        for (const QUrl& url : urls)
            copiedFiles += '\n' + url.toEncoded();
        data->setData(u"x-special/gnome-copied-files"_s, copiedFiles);
    }
    // With two or more images, none is sent as image/png; they are offered only as URLs.
    if (bundle.imagePaths.size() == 1) {
        const QImage image(bundle.imagePaths.front());
        if (image.isNull())
            throw ClipboardBundleError(
                ClipboardBundleError::Kind::NativeError,
                u"The image %1 could not be read."_s.arg(bundle.imagePaths.front()));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The image is re-encoded as PNG, whatever format the file had.
        image.save(&buffer, "PNG");
        data->setData(u"image/png"_s, png);
    }
    clipboard->setMimeData(data.release());
}

} // namespace vellora
