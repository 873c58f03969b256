#pragma once

#include <QString>

#include <optional>

namespace vellora {

// The title rules shared by the task records.
class ConversationTitle
{
public:
    ConversationTitle() = delete;

    // "Untitled task".
    static const QString& untitled();
    // The stored title, or "Untitled task" when it is absent or empty (the title lists show).
    static QString derived(const std::optional<QString>& storedTitle);
    // The stored title trimmed, or "Untitled task" when that leaves nothing.
    static QString explicitOrFallback(const std::optional<QString>& storedTitle);
};

} // namespace vellora
