#pragma once

#include "core/utils/text_range.h"

#include <QList>

namespace vellora {

struct SearchTextEditDelta;

// A match range in the composer and whether an edit has touched it since it was found.
struct TrackedComposerRange
{
    TextRange range;
    bool isModified = false;

    bool operator==(const TrackedComposerRange& other) const = default;
};

// Carries the composer's match ranges across one edit instead of searching again: a range the
// user has already edited grows with a pure insertion at its start or end, every other range
// moves with the edit, and ranges the edit swallowed drop out. A range is marked modified once an
// edit inserted inside it or replaced or deleted part of it.
QList<TrackedComposerRange> followComposerEdit(const QList<TrackedComposerRange>& ranges,
                                               const SearchTextEditDelta& edit);

} // namespace vellora
