/*
 * Checks the sync account form validators against tables of inputs, each row pairing an input with
 * the exact error text expected, or with no error when the input is accepted. Every row carries a
 * name that is streamed into the failure message, so a failing row can be told apart from the
 * others in the same loop. Email, password, code, new-password and confirmation checks are each
 * tested on their own, and codeDigits is tested for how it filters what the user types into a code
 * field.
 */
#include "presentation/screens/sync_account/sync_account_validation.h"

#include <gtest/gtest.h>

namespace vellora {
namespace {

namespace validation = sync_account_validation;

// Shared expected messages; EXPECT_EQ compares whole strings, so any change to the validator's
// wording must be made here too.
const QString invalidEmail = QStringLiteral("Use a valid email address.");
const QString tooShort = QStringLiteral("Use at least 8 characters.");
const QString tooLong = QStringLiteral("Use 128 characters or fewer.");
const QString badCode = QStringLiteral("Enter the 6-digit code.");

// One email row: a name for failure output, the input, and the expected error, where nullopt means
// the address is accepted.
struct EmailCase
{
    const char* name;
    QString email;
    std::optional<QString> error;
};

TEST(SyncAccountValidationTest, emailAddressesPassOrFailAsTheServiceExpects)
{
    // Outer blanks are trimmed but an inner blank is rejected, the part before the at sign is
    // ASCII only, the domain needs a dot, no label may start or end with a hyphen, and a label may
    // hold at most 63 units: 63 x's pass and 64 fail. A blank-only input gives the required
    // message rather than invalidEmail.
    const EmailCase cases[] = {
        {"blank", QStringLiteral("   "), QStringLiteral("Email is required")},
        {"single letters around one dot", QStringLiteral("a@b.c"), std::nullopt},
        {"blanks around are ignored", QStringLiteral("  a@b.c \t"), std::nullopt},
        {"upper case", QStringLiteral("Ann.Lee+x@Mail.Example.COM"), std::nullopt},
        {"marks before the at sign", QStringLiteral("a!#$%&'*/=?^_`{|}~-@b.c"), std::nullopt},
        {"no dot after the at sign", QStringLiteral("ann@localhost"), invalidEmail},
        {"label starting with a hyphen", QStringLiteral("ann@-mail.com"), invalidEmail},
        {"label ending with a hyphen", QStringLiteral("ann@mail-.com"), invalidEmail},
        {"last label ending with a hyphen", QStringLiteral("ann@mail.co-"), invalidEmail},
        {"hyphen inside a label", QStringLiteral("ann@my-mail.com"), std::nullopt},
        {"empty label", QStringLiteral("ann@mail..com"), invalidEmail},
        {"nothing before the at sign", QStringLiteral("@mail.com"), invalidEmail},
        {"two at signs", QStringLiteral("a@b@mail.com"), invalidEmail},
        {"blank inside", QStringLiteral("a nn@mail.com"), invalidEmail},
        {"non-ASCII letter", QStringLiteral("j\u00F6rg@mail.com"), invalidEmail},
        {"63-letter label", QStringLiteral("a@") + QString(63, u'x') + QStringLiteral(".com"),
         std::nullopt},
        {"64-letter label", QStringLiteral("a@") + QString(64, u'x') + QStringLiteral(".com"),
         invalidEmail},
    };
    // The row name is printed on failure because every row runs inside one test.
    for (const EmailCase& test : cases)
        EXPECT_EQ(validation::emailError(test.email), test.error) << test.name;
}

// Each password is checked in both form modes, so a row carries one expected result for each mode.
struct PasswordCase
{
    const char* name;
    QString password;
    std::optional<QString> loginError;
    std::optional<QString> registrationError;
};

TEST(SyncAccountValidationTest, passwordsAreCheckedForLengthOnlyWhenRegistering)
{
    const QString required = QStringLiteral("Password is required");
    // Blank-only input counts as empty in both modes; otherwise length is counted on the untrimmed
    // string in UTF-16 units. So " abcdef " is 8 units and passes, four emoji are 8 units, and 128
    // passes while 129 fails. Length limits apply only when registering; login accepts any
    // non-blank password.
    const PasswordCase cases[] = {
        {"empty", QString(), required, required},
        {"eight blanks", QString(8, u' '), required, required},
        {"seven letters", QStringLiteral("abcdefg"), std::nullopt, tooShort},
        {"eight letters", QStringLiteral("abcdefgh"), std::nullopt, std::nullopt},
        {"blanks count towards the length", QStringLiteral(" abcdef "), std::nullopt, std::nullopt},
        {"128 units", QString(128, u'p'), std::nullopt, std::nullopt},
        {"129 units", QString(129, u'p'), std::nullopt, tooLong},
        // A character outside the basic plane is two units.
        {"four emoji are eight units", QStringLiteral("\U0001F600\U0001F600\U0001F600\U0001F600"),
         std::nullopt, std::nullopt},
    };
    // Both calls run for every row, so a single row proves the difference between the two modes.
    for (const PasswordCase& test : cases) {
        EXPECT_EQ(validation::passwordError(SyncAccountFormMode::login, test.password),
                  test.loginError)
            << test.name;
        EXPECT_EQ(validation::passwordError(SyncAccountFormMode::registration, test.password),
                  test.registrationError)
            << test.name;
    }
}

// wellFormed is turned into the expected result below, because both code validators share one
// format message.
struct CodeCase
{
    const char* name;
    QString code;
    bool wellFormed;
};

TEST(SyncAccountValidationTest, codesAreSixDecimalDigits)
{
    // Outer blanks are trimmed, exactly six digits are needed, and only ASCII 0 to 9 count, so six
    // Arabic-Indic digits are rejected.
    const CodeCase cases[] = {
        {"six digits", QStringLiteral("012345"), true},
        {"six digits in blanks", QStringLiteral(" 012345 "), true},
        {"five digits", QStringLiteral("01234"), false},
        {"seven digits", QStringLiteral("0123456"), false},
        {"a letter", QStringLiteral("01234a"), false},
        {"digits of another script", QStringLiteral("\u0661\u0662\u0663\u0664\u0665\u0666"), false},
    };
    for (const CodeCase& test : cases) {
        // nullopt for a well-formed code, otherwise badCode, reused for both the verification and
        // reset validators.
        const std::optional<QString> expected =
            test.wellFormed ? std::nullopt : std::optional<QString>(badCode);
        EXPECT_EQ(validation::verificationCodeError(test.code), expected) << test.name;
        EXPECT_EQ(validation::resetCodeError(test.code), expected) << test.name;
    }
    // Only the required messages differ between the two code fields, and blank input reaches them
    // instead of badCode.
    EXPECT_EQ(validation::verificationCodeError(QStringLiteral("  ")),
              QStringLiteral("Verification code is required"));
    EXPECT_EQ(validation::resetCodeError(QString()), QStringLiteral("Reset code is required"));
}

TEST(SyncAccountValidationTest, newPasswordAndItsRepeat)
{
    // The new password trims for emptiness and then applies the same 8 to 128 unit bounds as
    // registration.
    EXPECT_EQ(validation::newPasswordError(QString(3, u' ')),
              QStringLiteral("New password is required"));
    EXPECT_EQ(validation::newPasswordError(QStringLiteral("short")), tooShort);
    EXPECT_EQ(validation::newPasswordError(QString(128, u'n')), std::nullopt);
    EXPECT_EQ(validation::newPasswordError(QString(129, u'n')), tooLong);

    // Confirmation is compared exactly: a trailing blank or a change of case is a mismatch. A
    // blank confirmation gives its own prompt instead of the mismatch message.
    const QString mismatch = QStringLiteral("Passwords do not match.");
    EXPECT_EQ(validation::confirmPasswordError(QStringLiteral("secret123"), QStringLiteral(" ")),
              QStringLiteral("Confirm your new password"));
    EXPECT_EQ(
        validation::confirmPasswordError(QStringLiteral("secret123 "), QStringLiteral("secret123")),
        mismatch);
    EXPECT_EQ(
        validation::confirmPasswordError(QStringLiteral("Secret123"), QStringLiteral("secret123")),
        mismatch);
    EXPECT_EQ(
        validation::confirmPasswordError(QStringLiteral("secret123"), QStringLiteral("secret123")),
        std::nullopt);
}

TEST(SyncAccountValidationTest, codeFieldsKeepTheFirstSixDigits)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("12 34 56"), QStringLiteral("123456")},
        {QStringLiteral("12 34 56 78"), QStringLiteral("123456")},
        {QStringLiteral("12345678"), QStringLiteral("123456")},
        {QStringLiteral("a1-b2\t3"), QStringLiteral("123")},
        {QStringLiteral("\u0661\u0662 7"), QStringLiteral("7")},
        {QString(), QString()},
    };
    // The typed text is the failure label, since these rows carry no name.
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(validation::codeDigits(typed), kept) << typed.toStdString();
}

} // namespace
} // namespace vellora
