#pragma once

#include <QString>
#include <QStringList>

namespace vellora {

// The five prompt statuses. A status is plain text compared exactly; any other text is an
// "other" status, which ranks, cycles and colours like OPEN and never fails.
class DialogStatus
{
public:
    DialogStatus() = delete;

    static inline const QString draft = QStringLiteral("DRAFT");
    static inline const QString open = QStringLiteral("OPEN");
    static inline const QString executing = QStringLiteral("EXECUTING");
    static inline const QString done = QStringLiteral("DONE");
    static inline const QString rejected = QStringLiteral("REJECTED");

    // The five statuses in canonical order (the order of every list, filter, palette and menu).
    static const QStringList& all();
    static bool isKnown(const QString& status);

    // The status a task shows for its prompts: the first of strictly lowest rank in the order
    // EXECUTING, OPEN (and other statuses), DRAFT, DONE, REJECTED; DRAFT when there are none.
    static QString summarize(const QStringList& statuses);
    // The following status in canonical order, REJECTED wrapping to DRAFT; OPEN for others.
    static QString next(const QString& status);
    // "Draft" etc.; other texts split at underscores and white space and capitalised per word.
    static QString displayLabel(const QString& status);
    // The default ARGB colour; other statuses take OPEN's.
    static quint32 colorOf(const QString& status);
};

} // namespace vellora
