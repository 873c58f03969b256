#pragma once

#include "core/prompt_target.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace vellora {

// One paste of text, images and files together ("copyPromptBundle").
struct ClipboardBundle
{
    QString text;
    QStringList imagePaths; // absolute local paths
    QStringList filePaths;  // absolute local paths
    PromptTarget target = PromptTarget::codexCli;

    bool operator==(const ClipboardBundle& other) const = default;
};

// The two failures of the bundle channel after which a copy falls back to plain text.
class ClipboardBundleError : public std::runtime_error
{
public:
    enum class Kind
    {
        NoHandler,   // nothing on this platform can take a bundle
        NativeError, // the platform side took it and failed
    };

    ClipboardBundleError(Kind kind, const QString& message)
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
    {}

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Puts a bundle on the system clipboard as one paste. Throws ClipboardBundleError for the two
// failures above; anything else it throws is a fault of its own.
class ClipboardBundleWriter
{
public:
    virtual ~ClipboardBundleWriter() = default;
    virtual void writeBundle(const ClipboardBundle& bundle) = 0;
};

// The system clipboard's plain-text write.
class PlainTextClipboard
{
public:
    virtual ~PlainTextClipboard() = default;
    virtual void setText(const QString& text) = 0;
};

} // namespace vellora
