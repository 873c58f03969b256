#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>

namespace vellora {

// Counts the attachment imports running per prompt, so the composer and the prompt cards can
// show that files are still arriving.
class AttachmentImportActivity : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Runs the action with the prompt's count raised by `count` (also when it throws).
    template<typename Action>
    auto track(const QString& dialogId, int count, Action&& action) -> decltype(action())
    {
        if (dialogId.isEmpty() || count < 1)
            return action();
        adjust(dialogId, count);
        struct Lowering
        {
            AttachmentImportActivity* activity;
            const QString& dialogId;
            int count;
            ~Lowering() { activity->adjust(dialogId, -count); }
        } lowering{this, dialogId, count};
        return action();
    }

    // Counts `count` imports for the prompt until the last copy of the result is gone: for an
    // import that waits on the event loop between its steps. None for no id or a count below 1.
    [[nodiscard]] std::shared_ptr<const void> hold(const QString& dialogId, int count);

    int pendingImportCountForDialog(const QString& dialogId) const;
    bool isLoadingForDialog(const QString& dialogId) const;

signals:
    void changed();

private:
    void adjust(const QString& dialogId, int delta);

    QHash<QString, int> m_pendingByDialog;
};

} // namespace vellora
