#pragma once

#include <QString>

#include <optional>

namespace vellora {

enum class EditorMode
{
    // A prompt still being written: a new one, or an opened one whose status is not "DONE".
    newDraft,
    // An opened prompt whose status is "DONE"; a row first created in this mode is "DONE".
    editExistingDialog,
};

// The fields EditorContext::copyWith replaces; a field left unset keeps its value. For the
// version number, an engaged outer optional replaces it, even with none:
// copyWith({.originalVersionNumber = std::optional<qint64>()}) clears it.
struct EditorContextChanges
{
    std::optional<bool> hasUnsavedChanges = std::nullopt;
    std::optional<bool> isPersisted = std::nullopt;
    std::optional<std::optional<qint64>> originalVersionNumber = std::nullopt;
};

// What the composer has open. Replaced whole on every change.
struct EditorContext
{
    QString conversationId;
    // For a new prompt an id made in advance, which the row gets when it is first saved.
    QString dialogId;
    EditorMode mode = EditorMode::newDraft;
    // The prompt's current version number when above 0; none for a new prompt or one
    // without saved versions.
    std::optional<qint64> originalVersionNumber;
    bool hasUnsavedChanges = false;
    // A prompt row with dialogId exists in the database.
    bool isPersisted = false;

    static EditorContext forNewDialog(const QString& conversationId, const QString& newDialogId);
    static EditorContext forOpenedDialog(const QString& conversationId, const QString& dialogId,
                                         const QString& status, qint64 currentVersionNumber);

    EditorContext copyWith(const EditorContextChanges& changes) const;

    bool operator==(const EditorContext& other) const = default;
};

} // namespace vellora
