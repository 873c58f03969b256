#include "presentation/screens/legal_documents/license_notices.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

namespace notices = license_notices;

// Builds an entry from package names and ready-made paragraphs.
LicenseEntry entry(QStringList packages, std::vector<LicenseParagraph> paragraphs)
{
    return {.packages = std::move(packages), .paragraphs = std::move(paragraphs)};
}

// Collects package names in the order the grouping returned them.
QStringList namesOf(const std::vector<OpenSourcePackageNotice>& grouped)
{
    QStringList names;
    for (const OpenSourcePackageNotice& notice : grouped)
        names << notice.packageName;
    return names;
}

TEST(LicenseNoticesTest, groupsEntriesByPackageSortedByCharacterCode)
{
    const LicenseEntry shared =
        entry({QStringLiteral("alpha"), QStringLiteral("Zeta")}, {{QStringLiteral("Shared"), 0}});
    const std::vector<LicenseEntry> entries = {
        entry({QStringLiteral("beta")}, {{QStringLiteral("B1"), 0}}),
        entry({QStringLiteral("alpha")}, {{QStringLiteral("A1"), 0}}),
        shared,
        entry({QStringLiteral("alpha")}, {{QStringLiteral("A2"), 0}}),
    };
    // Sorting is by character code, so "Zeta" precedes "alpha" and "beta"; a package listed twice
    // within one entry would not arise here.
    const std::vector<OpenSourcePackageNotice> grouped = notices::groupByPackage(entries);

    EXPECT_EQ(namesOf(grouped), (QStringList{QStringLiteral("Zeta"), QStringLiteral("alpha"),
                                             QStringLiteral("beta")}));
    EXPECT_EQ(grouped[0].licenseCount(), 1);
    EXPECT_EQ(grouped[0].licenseText, QStringLiteral("Shared"));
    // Registry order inside a package, the shared entry in both.
    EXPECT_EQ(grouped[1].licenseCount(), 3);
    // Entries of one package are joined with a separator line, "\n\n\n---\n\n", between them.
    EXPECT_EQ(grouped[1].licenseText, QStringLiteral("A1\n\n\n---\n\nShared\n\n\n---\n\nA2"));
    EXPECT_TRUE(notices::groupByPackage({}).empty());
}

TEST(LicenseNoticesTest, formatsIndentsCentredParagraphsAndSeparators)
{
    const std::vector<LicenseEntry> entries = {
        entry({QStringLiteral("p")}, {{QStringLiteral("TITLE"), LicenseParagraph::centredIndent},
                                      {QStringLiteral("Top"), 0},
                                      {QStringLiteral("Nested\nsecond line"), 2}}),
        entry({QStringLiteral("p")}, {{QStringLiteral("Other  "), 1}}),
    };
    // Traced: the centred title gets no indent, indent 2 becomes four spaces on every line of its
    // paragraph, indent 1 becomes two spaces, and the trailing spaces of "Other  " are trimmed.
    EXPECT_EQ(notices::formatLicenseText(entries),
              QStringLiteral("TITLE\n\nTop\n\n    Nested\n    second line\n\n\n---\n\n  Other"));
}

TEST(LicenseNoticesTest, countTexts)
{
    EXPECT_EQ(notices::licenseCountText(1), QStringLiteral("1 license."));
    EXPECT_EQ(notices::licenseCountText(3), QStringLiteral("3 licenses."));
    EXPECT_EQ(notices::licenseCountText(0), QStringLiteral("0 licenses."));
}

TEST(LicenseNoticesTest, parsesParagraphsOfACopyrightFile)
{
    // CRLF is read as a plain newline, blank and whitespace-only lines split paragraphs, and a "
    // ." line also ends a paragraph. The smallest leading-space count of a paragraph's lines
    // becomes its indent: 3 here, leaving "   misrepresented." with its extra three spaces.
    const QString text = QStringLiteral("Format: dep5\r\nUpstream-Name: zlib\n\n"
                                        "License: Zlib\n"
                                        " This software is provided 'as-is'.\n"
                                        " .\n"
                                        "   1. The origin must not be\n"
                                        "      misrepresented.\n"
                                        "  \n\n\n");
    const std::vector<LicenseParagraph> expected = {
        {QStringLiteral("Format: dep5\nUpstream-Name: zlib"), 0},
        {QStringLiteral("License: Zlib\n This software is provided 'as-is'."), 0},
        {QStringLiteral("1. The origin must not be\n   misrepresented."), 3},
    };
    EXPECT_EQ(notices::parseParagraphs(text), expected);
    // Text made only of whitespace and newlines yields no paragraphs.
    EXPECT_TRUE(notices::parseParagraphs(QStringLiteral("\n \n")).empty());
}

} // namespace
} // namespace vellora
