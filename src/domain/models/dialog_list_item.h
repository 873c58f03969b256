#pragma once

#include "infrastructure/database/tables/dialogs_table.h"

#include <QString>
#include <QStringList>

namespace vellora {

// One prompt of the selected task's timeline with what the timeline shows beside it.
struct DialogListItem
{
    Dialog dialog;
    // Ordered by name in SQLite's NOCASE collation.
    QStringList tagNames;
    // The text of the highest saved version; empty when none is saved.
    QString latestSavedText;
    int attachmentCount = 0;

    // The tag names from the query's "||"-joined text: pieces that trim to nothing are dropped,
    // the others are kept as they stand.
    static QStringList splitTagNames(const QString& joinedTagNames);

    bool operator==(const DialogListItem& other) const = default;
};

} // namespace vellora
