#pragma once

#include <QFuture>
#include <QString>
#include <QStringList>

#include <vector>

namespace vellora {

// One paragraph of a licence notice; `indent` counts levels, and `centredIndent` marks a centred
// paragraph (a heading), written without any indent.
struct LicenseParagraph
{
    static constexpr int centredIndent = -1;

    QString text;
    int indent = 0;
    bool operator==(const LicenseParagraph&) const = default;
};

// One notice of the libraries built into the program: the packages it covers and its text.
struct LicenseEntry
{
    QStringList packages;
    std::vector<LicenseParagraph> paragraphs;
    bool operator==(const LicenseEntry&) const = default;
};

// Every notice of one package, in the order the registry gave them, and their text as shown.
struct OpenSourcePackageNotice
{
    QString packageName;
    std::vector<LicenseEntry> entries;
    QString licenseText;

    int licenseCount() const { return static_cast<int>(entries.size()); }
};

// Where the notices come from. The answer may fail; the screen then shows the failure's text.
class LicenseNoticeRegistry
{
public:
    virtual ~LicenseNoticeRegistry() = default;
    virtual QFuture<std::vector<LicenseEntry>> entries() const = 0;
};

namespace license_notices {

// One notice per package named by any entry (an entry naming two packages counts for both),
// sorted by package name in character-code order, so "Zeta" comes before "alpha".
std::vector<OpenSourcePackageNotice> groupByPackage(const std::vector<LicenseEntry>& entries);
// Paragraphs on their own lines, two spaces per indent level before every line of a paragraph,
// an empty line after each; entries apart by an empty line, "---" and an empty line; no trailing
// white space.
QString formatLicenseText(const std::vector<LicenseEntry>& entries);
// "1 license." or "<n> licenses.".
QString licenseCountText(int count);
// The paragraphs of a plain notice text: split at empty lines (and at lines of a lone "." after
// blanks, the Debian copyright files' empty line), each indented by the leading spaces of its
// first line, which every line loses.
std::vector<LicenseParagraph> parseParagraphs(const QString& text);

} // namespace license_notices

} // namespace vellora
