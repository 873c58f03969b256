/*
 * Converts notice text into display form. parseParagraphs splits a raw notice into indented
 * paragraphs when the notices are read; groupByPackage later files each entry under every package
 * it names, builds each package's text with formatLicenseText, and sorts the packages by name.
 */
#include "presentation/screens/legal_documents/license_notices.h"

#include <algorithm>
#include <map>

namespace vellora::license_notices {

namespace {

// Counts only space characters; a leading tab counts as no indent.
int leadingSpaces(const QString& line)
{
    int count = 0;
    while (count < line.size() && line.at(count) == u' ')
        ++count;
    return count;
}

bool isParagraphBreak(const QString& line)
{
    const QString trimmed = line.trimmed();
    // A blank line always breaks; a lone "." breaks only when the line starts with a space, so "
    // ." is a break and "." is text.
    return trimmed.isEmpty() || (trimmed == u"." && line.startsWith(u' '));
}

} // namespace

std::vector<OpenSourcePackageNotice> groupByPackage(const std::vector<LicenseEntry>& entries)
{
    std::vector<OpenSourcePackageNotice> notices;
    std::map<QString, std::size_t> indexOfPackage;
    for (const LicenseEntry& entry : entries) {
        for (const QString& package : entry.packages) {
            // Maps each name to the index of its first appearance; with entries A{p, q} and B{q},
            // p gets [A] and q gets [A, B].
            auto [position, added] = indexOfPackage.try_emplace(package, notices.size());
            if (added)
                notices.push_back({.packageName = package, .entries = {}, .licenseText = {}});
            notices[position->second].entries.push_back(entry);
        }
    }
    // The texts are built before sorting, so each one travels with its notice through the sort.
    for (OpenSourcePackageNotice& notice : notices)
        notice.licenseText = formatLicenseText(notice.entries);
    std::stable_sort(notices.begin(), notices.end(), [](const auto& left, const auto& right) {
        return QString::compare(left.packageName, right.packageName, Qt::CaseSensitive) < 0;
    });
    return notices;
}

QString formatLicenseText(const std::vector<LicenseEntry>& entries)
{
    QString text;
    bool first = true;
    for (const LicenseEntry& entry : entries) {
        if (!first)
            text += QStringLiteral("\n---\n\n");
        first = false;
        for (const LicenseParagraph& paragraph : entry.paragraphs) {
            // The max turns centredIndent (-1) into no indent; indent 2 gives four spaces before
            // every line.
            const QString prefix(std::max(0, paragraph.indent) * 2, u' ');
            const QStringList lines = paragraph.text.split(u'\n');
            for (const QString& line : lines)
                text += prefix + line + u'\n';
            text += u'\n';
        }
    }
    // Drops trailing white space, including the newline and empty line left after the last
    // paragraph.
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}

QString licenseCountText(int count)
{
    return count == 1 ? QStringLiteral("1 license.")
                      : QString::number(count) + QStringLiteral(" licenses.");
}

std::vector<LicenseParagraph> parseParagraphs(const QString& text)
{
    std::vector<LicenseParagraph> paragraphs;
    QStringList lines;
    int indent = 0;
    // Emits the gathered lines as one paragraph; consecutive breaks produce no empty paragraphs
    // because lines is empty.
    const auto flush = [&] {
        if (!lines.isEmpty())
            paragraphs.push_back({.text = lines.join(u'\n'), .indent = indent});
        lines.clear();
    };
    for (QString line : text.split(u'\n')) {
        // Strips a trailing carriage return so CRLF text splits like LF text.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (isParagraphBreak(line)) {
            flush();
            continue;
        }
        if (lines.isEmpty())
            indent = leadingSpaces(line);
        lines.append(line.mid(std::min(indent, leadingSpaces(line))));
    }
    flush();
    return paragraphs;
}

} // namespace vellora::license_notices
