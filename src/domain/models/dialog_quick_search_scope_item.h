#pragma once

#include <QString>

namespace vellora {

// One visible prompt of the selected task as in-view find sees it, in timeline order.
struct DialogQuickSearchScopeItem
{
    QString dialogId;
    // The draft text when not empty, else the latest saved version's text, else empty.
    QString sourceText;

    bool operator==(const DialogQuickSearchScopeItem& other) const = default;
};

size_t qHash(const DialogQuickSearchScopeItem& item, size_t seed = 0);

} // namespace vellora
