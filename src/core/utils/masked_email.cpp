/*
 * Masks an address by keeping a short head of the local part, a short head of the domain's first
 * label, and the domain from its first dot on.
 */
#include "core/utils/masked_email.h"

namespace vellora {

std::optional<QString> maskedEmail(const std::optional<QString>& email)
{
    if (!email)
        return std::nullopt;
    const QString trimmed = email->trimmed();
    const qsizetype at = trimmed.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == trimmed.size() - 1)
        return std::nullopt;

    const QString local = trimmed.left(at);
    const QString domain = trimmed.mid(at + 1);
    // A local part of one or two units keeps only its first unit, so "ab" becomes "a***".
    const QString head = local.left(local.size() > 2 ? 2 : 1);
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    const QString domainHead = dot >= 2 ? domain.left(1) : domain;
    const QString tail = dot >= 0 ? domain.mid(dot) : QString();
    return head + QStringLiteral("***@") + domainHead + QStringLiteral("***") + tail;
}

} // namespace vellora
