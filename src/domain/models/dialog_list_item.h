#pragma once

#include "domain/models/rows/dialog.h"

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

    // The tag names from the query's JSON array of names (a separator joined into one text
    // would split a name that contains it): names that trim to nothing are dropped, the others
    // are kept as they stand. Anything but an array of texts gives no names.
    static QStringList tagNamesFromJson(const QString& jsonArray);

    bool operator==(const DialogListItem& other) const = default;
};

} // namespace vellora
