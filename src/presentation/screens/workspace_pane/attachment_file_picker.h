#pragma once

#include "domain/models/attachment_import_source.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

class QFileDialog;
class QWidget;

namespace vellora {

// A file a picker handed back: a path on disk, or (where the platform gives no path) its bytes.
struct PickedAttachmentFile
{
    QString path = {};
    // The name the picker shows; may be empty.
    QString name = {};
    std::optional<QByteArray> bytes = std::nullopt;
    std::optional<QString> mimeType = std::nullopt;
};

// The platform has a picker but could not open it.
class AttachmentPickerUnavailableError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The import source of a picked file: its own name (else the last segment of its path), its path,
// its bytes only when it has no path, and the MIME type the picker reported.
AttachmentImportSource attachmentImportSourceForFile(const PickedAttachmentFile& file,
                                                     const QString& sourceType);

// The native dialog for choosing several existing files to attach.
class AttachmentFilePicker
{
public:
    using Done = std::function<void(const QList<PickedAttachmentFile>&)>;

    virtual ~AttachmentFilePicker() = default;
    // Calls `done` once with the chosen files in the dialog's order (empty when cancelled). May
    // throw AttachmentPickerUnavailableError before anything opens.
    virtual void pickFiles(QWidget* parent, Done done) = 0;
};

// QFileDialog opened window-modal: existing files, several at once, no filter, no start
// folder, confirmed with "Attach".
class QtAttachmentFilePicker final : public AttachmentFilePicker
{
public:
    ~QtAttachmentFilePicker() override;
    void pickFiles(QWidget* parent, Done done) override;

private:
    QPointer<QFileDialog> m_dialog;
};

} // namespace vellora
