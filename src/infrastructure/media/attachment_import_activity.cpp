/*
 * Keeps a per-dialog count of pending imports, changed only by adjust, which emits changed() on
 * every call; hold ties a raise of the count to the life of a returned token.
 */
#include "infrastructure/media/attachment_import_activity.h"

#include <QPointer>

namespace vellora {

std::shared_ptr<const void> AttachmentImportActivity::hold(const QString& dialogId, int count)
{
    if (dialogId.isEmpty() || count < 1)
        return nullptr;
    adjust(dialogId, count);
    // The activity may be gone first when its scope closes while an import still waits.
    return std::shared_ptr<const void>(nullptr,
                                       [activity = QPointer(this), dialogId, count](const void*) {
                                           if (activity)
                                               activity->adjust(dialogId, -count);
                                       });
}

int AttachmentImportActivity::pendingImportCountForDialog(const QString& dialogId) const
{
    return m_pendingByDialog.value(dialogId, 0);
}

bool AttachmentImportActivity::isLoadingForDialog(const QString& dialogId) const
{
    return pendingImportCountForDialog(dialogId) > 0;
}

void AttachmentImportActivity::adjust(const QString& dialogId, int delta)
{
    const int count = m_pendingByDialog.value(dialogId, 0) + delta;
    // A dialog at zero is dropped from the hash, so it reads as 0.
    if (count < 1)
        m_pendingByDialog.remove(dialogId);
    else
        m_pendingByDialog.insert(dialogId, count);
    emit changed();
}

} // namespace vellora

#include "moc_attachment_import_activity.cpp"
