#include "infrastructure/media/attachment_import_activity.h"

namespace vellora {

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
    if (count < 1)
        m_pendingByDialog.remove(dialogId);
    else
        m_pendingByDialog.insert(dialogId, count);
    emit changed();
}

} // namespace vellora

#include "moc_attachment_import_activity.cpp"
