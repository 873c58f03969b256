#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace vellora {

namespace sql {
class Connection;
}

// The columns of a task derived from its prompts for the lists: preview text and prompt counts.
struct ConversationSummaryColumns
{
    QString previewText;
    qint64 dialogCount = 0;
    qint64 openDialogCount = 0;

    bool operator==(const ConversationSummaryColumns& other) const = default;
};

// Reads and writes a task's derived summary columns on one connection (the UI's, or a worker's
// during a sync run); inside the caller's transaction when there is one.
class ConversationSummaryRepository
{
public:
    explicit ConversationSummaryRepository(sql::Connection& connection);

    // The stored columns, then those the task's prompts give now (pending deletes left out; the
    // preview of the latest prompt, space-trimmed, else its attachment names). None without the
    // task.
    std::optional<std::pair<ConversationSummaryColumns, ConversationSummaryColumns>>
    readStoredAndDerived(const QString& conversationId) const;
    void writeSummary(const QString& conversationId,
                      const ConversationSummaryColumns& columns) const;

    // A prompt's attachment names joined by ", ", cut to the preview length; empty without any.
    QString attachmentNamesPreview(const QString& dialogId) const;
    std::optional<QString> storedPreview(const QString& conversationId) const;
    // Writes the preview when given, and both activity times when given.
    void writePreviewAndActivity(const QString& conversationId,
                                 const std::optional<QString>& preview,
                                 std::optional<qint64> activityAt) const;

private:
    sql::Connection& m_connection;
};

} // namespace vellora
