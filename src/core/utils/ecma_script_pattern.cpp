/*
 * Translates an ECMAScript regular expression into a PCRE2 pattern string that keeps its meaning,
 * or gives none when the pattern is refused. A recursive-descent translator first scans the whole
 * pattern for capture groups and their names. It then parses disjunctions, terms, atoms,
 * quantifiers, escapes and classes, appending PCRE2 text to a single output string as it goes.
 * Every syntax error throws a private exception from wherever it is found, and the public function
 * turns that into none. Literals are emitted as escapes, and constructs whose meaning differs
 * between the two dialects (^, $, \s, \S inside classes, back-references and property names) are
 * spelt out explicitly.
 */
#include "core/utils/ecma_script_pattern.h"

#include <QChar>
#include <QHash>
#include <QStringView>

#include <algorithm>
#include <iterator>
#include <string_view>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

// Carries no data; it exists only to unwind the parse to translateEcmaScriptPattern.
struct PatternSyntaxError
{};

[[noreturn]] void refusePattern()
{
    throw PatternSyntaxError{};
}

// peek returns this past the end of the pattern; it lies outside every code point and code unit,
// so it never equals a real character.
constexpr char32_t endOfPattern = 0xFFFFFFFF;

// ECMAScript's line terminators, as the body of a PCRE2 class.
const QString lineTerminators = u"\\n\\r\\x{2028}\\x{2029}"_s;
// ECMAScript's \s: its white space (TAB, VT, FF, ZWNBSP and every space separator) and its line
// terminators, as the body of a PCRE2 class.
const QString whiteSpace = u"\\t\\n\\x{b}\\f\\r\\x{20}\\x{a0}\\x{1680}\\x{2000}-\\x{200a}"
                           u"\\x{2028}\\x{2029}\\x{202f}\\x{205f}\\x{3000}\\x{feff}"_s;
// The lookbehind matches at the text start or just after a line terminator, whatever multiline
// setting PCRE2 uses; lineEnd is its mirror before a terminator or at the end.
const QString lineStart = u"(?<![^"_s + lineTerminators + u"])"_s;
const QString lineEnd = u"(?![^"_s + lineTerminators + u"])"_s;

struct PropertyAlias
{
    QStringView name;
    QStringView pcreName;
};

// Every name and alias of a general category that ECMAScript accepts, with PCRE2's name for it.
constexpr PropertyAlias generalCategories[] = {
    {u"C", u"C"},
    {u"Other", u"C"},
    {u"Cc", u"Cc"},
    {u"Control", u"Cc"},
    {u"cntrl", u"Cc"},
    {u"Cf", u"Cf"},
    {u"Format", u"Cf"},
    {u"Cn", u"Cn"},
    {u"Unassigned", u"Cn"},
    {u"Co", u"Co"},
    {u"Private_Use", u"Co"},
    {u"Cs", u"Cs"},
    {u"Surrogate", u"Cs"},
    {u"L", u"L"},
    {u"Letter", u"L"},
    {u"LC", u"L&"},
    {u"Cased_Letter", u"L&"},
    {u"Ll", u"Ll"},
    {u"Lowercase_Letter", u"Ll"},
    {u"Lm", u"Lm"},
    {u"Modifier_Letter", u"Lm"},
    {u"Lo", u"Lo"},
    {u"Other_Letter", u"Lo"},
    {u"Lt", u"Lt"},
    {u"Titlecase_Letter", u"Lt"},
    {u"Lu", u"Lu"},
    {u"Uppercase_Letter", u"Lu"},
    {u"M", u"M"},
    {u"Mark", u"M"},
    {u"Combining_Mark", u"M"},
    {u"Mc", u"Mc"},
    {u"Spacing_Mark", u"Mc"},
    {u"Me", u"Me"},
    {u"Enclosing_Mark", u"Me"},
    {u"Mn", u"Mn"},
    {u"Nonspacing_Mark", u"Mn"},
    {u"N", u"N"},
    {u"Number", u"N"},
    {u"Nd", u"Nd"},
    {u"Decimal_Number", u"Nd"},
    {u"digit", u"Nd"},
    {u"Nl", u"Nl"},
    {u"Letter_Number", u"Nl"},
    {u"No", u"No"},
    {u"Other_Number", u"No"},
    {u"P", u"P"},
    {u"Punctuation", u"P"},
    {u"punct", u"P"},
    {u"Pc", u"Pc"},
    {u"Connector_Punctuation", u"Pc"},
    {u"Pd", u"Pd"},
    {u"Dash_Punctuation", u"Pd"},
    {u"Pe", u"Pe"},
    {u"Close_Punctuation", u"Pe"},
    {u"Pf", u"Pf"},
    {u"Final_Punctuation", u"Pf"},
    {u"Pi", u"Pi"},
    {u"Initial_Punctuation", u"Pi"},
    {u"Po", u"Po"},
    {u"Other_Punctuation", u"Po"},
    {u"Ps", u"Ps"},
    {u"Open_Punctuation", u"Ps"},
    {u"S", u"S"},
    {u"Symbol", u"S"},
    {u"Sc", u"Sc"},
    {u"Currency_Symbol", u"Sc"},
    {u"Sk", u"Sk"},
    {u"Modifier_Symbol", u"Sk"},
    {u"Sm", u"Sm"},
    {u"Math_Symbol", u"Sm"},
    {u"So", u"So"},
    {u"Other_Symbol", u"So"},
    {u"Z", u"Z"},
    {u"Separator", u"Z"},
    {u"Zl", u"Zl"},
    {u"Line_Separator", u"Zl"},
    {u"Zp", u"Zp"},
    {u"Paragraph_Separator", u"Zp"},
    {u"Zs", u"Zs"},
    {u"Space_Separator", u"Zs"},
};

// ECMAScript's binary properties, spelt as ECMAScript requires; PCRE2 knows them by the same
// names, except Changes_When_NFKC_Casefolded, which it refuses (such a pattern is invalid), and
// Assigned, which is read as the complement of Cn.
constexpr QStringView binaryProperties[] = {
    u"Any",
    u"ASCII",
    u"ASCII_Hex_Digit",
    u"AHex",
    u"Alphabetic",
    u"Alpha",
    u"Bidi_Control",
    u"Bidi_C",
    u"Bidi_Mirrored",
    u"Bidi_M",
    u"Case_Ignorable",
    u"CI",
    u"Cased",
    u"Changes_When_Casefolded",
    u"CWCF",
    u"Changes_When_Casemapped",
    u"CWCM",
    u"Changes_When_Lowercased",
    u"CWL",
    u"Changes_When_NFKC_Casefolded",
    u"CWKCF",
    u"Changes_When_Titlecased",
    u"CWT",
    u"Changes_When_Uppercased",
    u"CWU",
    u"Dash",
    u"Default_Ignorable_Code_Point",
    u"DI",
    u"Deprecated",
    u"Dep",
    u"Diacritic",
    u"Dia",
    u"Emoji",
    u"Emoji_Component",
    u"EComp",
    u"Emoji_Modifier",
    u"EMod",
    u"Emoji_Modifier_Base",
    u"EBase",
    u"Emoji_Presentation",
    u"EPres",
    u"Extended_Pictographic",
    u"ExtPict",
    u"Extender",
    u"Ext",
    u"Grapheme_Base",
    u"Gr_Base",
    u"Grapheme_Extend",
    u"Gr_Ext",
    u"Hex_Digit",
    u"Hex",
    u"IDS_Binary_Operator",
    u"IDSB",
    u"IDS_Trinary_Operator",
    u"IDST",
    u"ID_Continue",
    u"IDC",
    u"ID_Start",
    u"IDS",
    u"Ideographic",
    u"Ideo",
    u"Join_Control",
    u"Join_C",
    u"Logical_Order_Exception",
    u"LOE",
    u"Lowercase",
    u"Lower",
    u"Math",
    u"Noncharacter_Code_Point",
    u"NChar",
    u"Pattern_Syntax",
    u"Pat_Syn",
    u"Pattern_White_Space",
    u"Pat_WS",
    u"Quotation_Mark",
    u"QMark",
    u"Radical",
    u"Regional_Indicator",
    u"RI",
    u"Sentence_Terminal",
    u"STerm",
    u"Soft_Dotted",
    u"SD",
    u"Terminal_Punctuation",
    u"Term",
    u"Unified_Ideograph",
    u"UIdeo",
    u"Uppercase",
    u"Upper",
    u"Variation_Selector",
    u"VS",
    u"White_Space",
    u"space",
    u"XID_Continue",
    u"XIDC",
    u"XID_Start",
    u"XIDS",
};

bool isAsciiDigit(char32_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isAsciiLetter(char32_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Returns -1 for a non-hex character; the hex loops treat any negative value as the end of the
// digits.
int hexValue(char32_t c)
{
    if (isAsciiDigit(c))
        return int(c - u'0');
    if (c >= u'a' && c <= u'f')
        return int(c - u'a') + 10;
    if (c >= u'A' && c <= u'F')
        return int(c - u'A') + 10;
    return -1;
}

bool isSyntaxCharacter(char32_t c)
{
    // The c < 0x80 test keeps a code point above U+FFFF from being cut by the char16_t cast into
    // an ASCII syntax character.
    return c < 0x80 &&
           std::u16string_view(u"^$\\.*+?()[]{}|").find(char16_t(c)) != std::u16string_view::npos;
}

QString hexEscape(char32_t codePoint)
{
    // Lower-case hex, for example U+2028 becomes "\x{2028}".
    return u"\\x{"_s + QString::number(uint(codePoint), 16) + u'}';
}

// One code point as a PCRE2 atom that means that code point and nothing else.
QString literalText(char32_t codePoint)
{
    // ASCII letters and digits pass as they are. Printable ASCII from 0x21 to 0x7E gets a
    // backslash, so "." becomes "\.". Space, controls and all non-ASCII become hex escapes.
    if (codePoint < 0x80 && (isAsciiLetter(codePoint) || isAsciiDigit(codePoint)))
        return QString(QChar(char16_t(codePoint)));
    if (codePoint > 0x20 && codePoint < 0x7F)
        return u'\\' + QString(QChar(char16_t(codePoint)));
    return hexEscape(codePoint);
}

bool isGroupNameStart(char32_t c)
{
    return c == u'$' || c == u'_' || QChar::isLetter(c) ||
           QChar::category(c) == QChar::Number_Letter;
}

// Besides the start characters, a name part also accepts ZWNJ, ZWJ, combining marks, decimal
// digits and connector punctuation.
bool isGroupNamePart(char32_t c)
{
    if (isGroupNameStart(c) || c == 0x200C || c == 0x200D)
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Number_DecimalDigit:
    case QChar::Punctuation_Connector:
        return true;
    default:
        return false;
    }
}

// Compares two runs of decimal digits as numbers, whatever their length.
int compareDecimal(QStringView a, QStringView b)
{
    // Strips leading zeros but keeps one digit; after that, the longer run is larger, and equal
    // lengths compare lexically, which is the numeric order. Example: "007" against "10" compares
    // "7" with "10" and gives -1. No integer conversion is needed, so huge counts cannot overflow.
    while (a.size() > 1 && a.front() == u'0')
        a = a.sliced(1);
    while (b.size() > 1 && b.front() == u'0')
        b = b.sliced(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

// A set of characters that a class escape (\d, \s, \p{...}, ...) stands for: either the body of
// a PCRE2 class, or ECMAScript's \S, which PCRE2 cannot put inside a class once \s is spelt out.
struct CharacterSet
{
    QString classBody;
    bool isNonSpace = false;
};

struct ClassAtom
{
    // Used only when set is empty; a class escape leaves it at 0.
    char32_t codePoint = 0;
    std::optional<CharacterSet> set;
};

class EcmaScriptTranslator
{
public:
    explicit EcmaScriptTranslator(const QString& pattern)
        : m_pattern(pattern)
    {}

    QString translate()
    {
        // Groups are counted first because references may point forward; then any unconsumed text
        // can only be a ")" that parseAlternative stopped at.
        countGroups();
        parseDisjunction();
        if (!atEnd()) // a ")" without its "("
            refusePattern();
        return m_out;
    }

private:
    bool atEnd() const { return m_pos >= m_pattern.size(); }

    // Gives one UTF-16 unit, not a code point; takeCodePoint joins surrogate pairs.
    char32_t peek(qsizetype ahead = 0) const
    {
        const qsizetype at = m_pos + ahead;
        return at < m_pattern.size() ? char32_t(m_pattern[at].unicode()) : endOfPattern;
    }

    bool lookingAt(QStringView text) const
    {
        return QStringView(m_pattern).sliced(m_pos).startsWith(text);
    }

    void expect(char16_t unit)
    {
        if (peek() != unit)
            refusePattern();
        ++m_pos;
    }

    // The code point at the current position; a surrogate pair is one, a lone half is itself.
    char32_t takeCodePoint()
    {
        const char32_t unit = peek();
        ++m_pos;
        // A high half followed by a low half becomes one code point; any other unit, lone
        // surrogates included, is returned alone.
        if (QChar::isHighSurrogate(unit) && QChar::isLowSurrogate(peek())) {
            const char32_t low = peek();
            ++m_pos;
            return QChar::surrogateToUcs4(char16_t(unit), char16_t(low));
        }
        return unit;
    }

    QString takeDigits()
    {
        // May return an empty string; callers decide whether digits were required.
        const qsizetype start = m_pos;
        while (isAsciiDigit(peek()))
            ++m_pos;
        return m_pattern.sliced(start, m_pos - start);
    }

    // Back-references may point forward, so the groups and their names are known first.
    void countGroups()
    {
        bool inClass = false;
        for (qsizetype i = 0; i < m_pattern.size(); ++i) {
            const QChar c = m_pattern[i];
            // Skips the character after a backslash, so escaped brackets and parentheses neither
            // open nor close anything.
            if (c == u'\\') {
                ++i;
            } else if (inClass) {
                // Only an unescaped "]" ends a class, so "(" inside a class is never counted.
                inClass = c != u']';
            } else if (c == u'[') {
                inClass = true;
            } else if (c == u'(') {
                // Counts "(" without "?" and "(?<" that is not a lookbehind, in order of their
                // openings, which is also how PCRE2 numbers the plain "(" the parse writes for
                // both. The name runs to the first ">" and is only checked for shape later, in
                // takeGroupName; a duplicate name is refused here.
                const QStringView rest = QStringView(m_pattern).sliced(i + 1);
                if (!rest.startsWith(u'?')) {
                    ++m_groupCount;
                } else if (rest.startsWith(u"?<") && !rest.startsWith(u"?<=") &&
                           !rest.startsWith(u"?<!")) {
                    ++m_groupCount;
                    const qsizetype close = rest.indexOf(u'>');
                    if (close < 0)
                        refusePattern();
                    const QString name = rest.sliced(2, close - 2).toString();
                    if (m_groupNumbers.contains(name))
                        refusePattern();
                    m_groupNumbers.insert(name, m_groupCount);
                }
            }
        }
    }

    void parseDisjunction()
    {
        parseAlternative();
        while (peek() == u'|') {
            ++m_pos;
            m_out += u'|';
            parseAlternative();
        }
    }

    void parseAlternative()
    {
        // Stops at "|", ")" or the end. Whether a ")" is allowed there is up to the caller:
        // parseGroup expects it, and translate refuses it.
        while (!atEnd() && peek() != u'|' && peek() != u')')
            parseTerm();
    }

    void parseTerm()
    {
        // ^ and $ become the lookaround forms above, and any quantifier after them is refused.
        if (peek() == u'^' || peek() == u'$') {
            m_out += peek() == u'^' ? lineStart : lineEnd;
            ++m_pos;
            refuseQuantifier();
            return;
        }
        if (lookingAt(u"\\b") || lookingAt(u"\\B")) {
            m_out += m_pattern.sliced(m_pos, 2);
            m_pos += 2;
            refuseQuantifier();
            return;
        }
        // "(?=" is not a prefix of "(?<=", so the order of the openers does not matter. The inner
        // disjunction must be closed by ")", and the lookaround it forms cannot be quantified.
        for (const QStringView opener : {u"(?=", u"(?!", u"(?<=", u"(?<!"}) {
            if (lookingAt(opener)) {
                m_pos += opener.size();
                m_out += opener;
                parseDisjunction();
                expect(u')');
                m_out += u')';
                refuseQuantifier();
                return;
            }
        }
        parseAtom();
        parseQuantifier();
    }

    // Assertions cannot be repeated in Unicode mode.
    void refuseQuantifier() const
    {
        const char32_t c = peek();
        if (c == u'*' || c == u'+' || c == u'?' || c == u'{')
            refusePattern();
    }

    void parseAtom()
    {
        // Reached only after assertions and lookarounds are handled, so "(" here opens a group.
        switch (peek()) {
        case u'.':
            ++m_pos;
            m_out += u'.';
            return;
        case u'[':
            parseClass();
            return;
        case u'(':
            parseGroup();
            return;
        case u'\\':
            ++m_pos;
            parseAtomEscape();
            return;
        case u'*':
        case u'+':
        case u'?':
        case u'{': // nothing to repeat, or a lone brace
        case u'}':
        case u']':
        case u')':
            // refusePattern never returns, so these cases never fall into the literal branch.
            refusePattern();
        default:
            // A surrogate pair becomes a single hex escape of its code point.
            m_out += literalText(takeCodePoint());
        }
    }

    void parseGroup()
    {
        ++m_pos;
        // Lookbehinds were already taken in parseTerm, so "(?<" here can only start a named group;
        // any other "(?" form is refused.
        if (lookingAt(u"?:")) {
            m_pos += 2;
            m_out += u"(?:"_s;
        } else if (lookingAt(u"?<")) {
            m_pos += 2;
            takeGroupName();
            // Named groups are numbered like the others, so references use the numbers.
            m_out += u'(';
        } else if (peek() == u'?') {
            refusePattern();
        } else {
            m_out += u'(';
        }
        parseDisjunction();
        expect(u')');
        m_out += u')';
    }

    void takeGroupName()
    {
        bool first = true;
        // The atEnd test is needed because peek gives endOfPattern, not ">", past the end. The
        // name must be non-empty and must start with a start character, and its ">" is consumed.
        while (peek() != u'>') {
            if (atEnd())
                refusePattern();
            const char32_t c = takeCodePoint();
            if (!(first ? isGroupNameStart(c) : isGroupNamePart(c)))
                refusePattern();
            first = false;
        }
        if (first)
            refusePattern();
        ++m_pos;
    }

    void parseQuantifier()
    {
        const char32_t c = peek();
        // Accepts "*", "+", "?", "{n}", "{n,}" and "{n,m}". The digits are copied as written,
        // leading zeros included; "{,m}", "{}" and an unclosed brace are refused.
        if (c == u'*' || c == u'+' || c == u'?') {
            m_out += QChar(char16_t(c));
            ++m_pos;
        } else if (c == u'{') {
            ++m_pos;
            const QString min = takeDigits();
            if (min.isEmpty())
                refusePattern();
            m_out += u'{' + min;
            if (peek() == u',') {
                ++m_pos;
                const QString max = takeDigits();
                // A maximum below the minimum is refused, for example "{3,2}" or "{0010,9}".
                if (!max.isEmpty() && compareDecimal(min, max) > 0)
                    refusePattern();
                m_out += u',' + max;
            }
            expect(u'}');
            m_out += u'}';
        } else {
            return;
        }
        // A trailing "?" makes any of these quantifiers lazy and is copied through.
        if (peek() == u'?') {
            ++m_pos;
            m_out += u'?';
        }
    }

    void parseAtomEscape()
    {
        const char32_t c = peek();
        if (c >= u'1' && c <= u'9') {
            // Digits are read greedily, and one that is too large for int fails toInt. Example:
            // "\12" is group 12 when at least 12 groups exist and is refused otherwise; the digits
            // are never reread as an octal escape.
            const QString digits = takeDigits();
            bool fits = false;
            const int group = digits.toInt(&fits);
            if (!fits || group > m_groupCount)
                refusePattern();
            appendBackReference(group);
            return;
        }
        if (c == u'k') {
            ++m_pos;
            expect(u'<');
            // The name runs to the next ">" and must be one that countGroups recorded, so
            // references may point forward.
            const qsizetype close = m_pattern.indexOf(u'>', m_pos);
            if (close < 0)
                refusePattern();
            const auto found = m_groupNumbers.constFind(m_pattern.sliced(m_pos, close - m_pos));
            if (found == m_groupNumbers.cend())
                refusePattern();
            m_pos = close + 1;
            appendBackReference(*found);
            return;
        }
        if (const std::optional<CharacterSet> set = takeCharacterSet()) {
            // Outside a class, \S becomes the negated white space class, and every other set is
            // wrapped in brackets, for example \d becomes "[\d]".
            m_out += set->isNonSpace ? QString(u"[^"_s + whiteSpace + u']')
                                     : QString(u'[' + set->classBody + u']');
            return;
        }
        // Anything that is not a reference or a set must be a character escape, which becomes a
        // literal.
        m_out += literalText(takeCharacterEscape());
    }

    // A reference to a group that has not taken part matches the empty text, as in ECMAScript.
    void appendBackReference(int group) { m_out += u"(?(%1)\\g{%1}|)"_s.arg(group); }

    std::optional<CharacterSet> takeCharacterSet()
    {
        const char32_t c = peek();
        // Consumes the letter only for a set escape; for any other character it returns none with
        // the position unchanged.
        switch (c) {
        case u'd':
        case u'D':
        case u'w':
        case u'W':
            // Without Unicode properties these are ASCII in PCRE2, as in ECMAScript.
            ++m_pos;
            return CharacterSet{u'\\' + QString(QChar(char16_t(c))), false};
        case u's':
            ++m_pos;
            return CharacterSet{whiteSpace, false};
        case u'S':
            ++m_pos;
            return CharacterSet{QString(), true};
        case u'p':
        case u'P':
            ++m_pos;
            return CharacterSet{takeProperty(c == u'P'), false};
        default:
            return std::nullopt;
        }
    }

    QString takeProperty(bool negated)
    {
        expect(u'{');
        // The name runs to the first "}". The forms "gc=", "sc=" and "scx=" (or their long keys)
        // are mapped, "Assigned" becomes a flipped Cn, and a listed binary name is copied. Any
        // other name must be a general category. Examples: \p{Assigned} becomes "\P{Cn}",
        // \P{gc=Letter} becomes "\P{L}", and \p{sc=Greek} becomes "\p{sc:Greek}".
        const qsizetype close = m_pattern.indexOf(u'}', m_pos);
        if (close < 0)
            refusePattern();
        const QString name = m_pattern.sliced(m_pos, close - m_pos);
        m_pos = close + 1;

        QString pcreName;
        const qsizetype equals = name.indexOf(u'=');
        if (equals >= 0) {
            const QString key = name.left(equals);
            const QString value = name.sliced(equals + 1);
            if (key == u"General_Category" || key == u"gc")
                pcreName = generalCategory(value);
            else if (key == u"Script" || key == u"sc")
                pcreName = u"sc:"_s + scriptName(value);
            else if (key == u"Script_Extensions" || key == u"scx")
                pcreName = u"scx:"_s + scriptName(value);
            else
                refusePattern();
        } else if (name == u"Assigned") {
            pcreName = u"Cn"_s;
            negated = !negated;
        } else if (std::find(std::begin(binaryProperties), std::end(binaryProperties),
                             QStringView(name)) != std::end(binaryProperties)) {
            pcreName = name;
        } else {
            pcreName = generalCategory(name);
        }
        return (negated ? u"\\P{"_s : u"\\p{"_s) + pcreName + u'}';
    }

    static QString generalCategory(const QString& name)
    {
        // A linear, case-sensitive search of the alias table; an unknown name refuses the pattern.
        for (const PropertyAlias& alias : generalCategories) {
            if (alias.name == name)
                return alias.pcreName.toString();
        }
        refusePattern();
    }

    // PCRE2 judges whether the script exists; only the shape of its name is checked here.
    static QString scriptName(const QString& value)
    {
        // The name must be non-empty and use only ASCII letters and underscores.
        if (value.isEmpty() || !std::all_of(value.cbegin(), value.cend(), [](QChar c) {
                return isAsciiLetter(c.unicode()) || c == u'_';
            }))
            refusePattern();
        return value;
    }

    char32_t takeCharacterEscape()
    {
        const char32_t c = peek();
        // peek is called before the atEnd test, which is harmless because the position only
        // advances after the test.
        if (atEnd())
            refusePattern();
        ++m_pos;
        switch (c) {
        case u'f':
            return 0x0C;
        case u'n':
            return 0x0A;
        case u'r':
            return 0x0D;
        case u't':
            return 0x09;
        case u'v':
            return 0x0B;
        case u'c': {
            const char32_t letter = peek();
            if (!isAsciiLetter(letter))
                refusePattern();
            ++m_pos;
            // Upper and lower case give the same control, for example "J" (74) and "j" (106) both
            // give 10, LF.
            return letter % 32;
        }
        case u'0':
            // "\0" is NUL only when no digit follows it; "\01" is refused.
            if (isAsciiDigit(peek()))
                refusePattern();
            return 0;
        case u'x': {
            const int high = hexValue(peek());
            const int low = hexValue(peek(1));
            if (high < 0 || low < 0)
                refusePattern();
            m_pos += 2;
            return char32_t(high * 16 + low);
        }
        case u'u':
            return takeUnicodeEscape();
        default:
            // Only syntax characters and "/" may be escaped as themselves, so escapes such as "\a"
            // or, outside a class, "\-" are refused.
            if (isSyntaxCharacter(c) || c == u'/')
                return c;
            refusePattern();
        }
    }

    // After "\u": "{X...}" up to U+10FFFF, or four hex digits, two of which may form a pair.
    char32_t takeUnicodeEscape()
    {
        if (peek() == u'{') {
            ++m_pos;
            char32_t value = 0;
            qsizetype digits = 0;
            for (int digit = hexValue(peek()); digit >= 0; digit = hexValue(peek())) {
                value = value * 16 + char32_t(digit);
                if (value > 0x10FFFF)
                    refusePattern();
                ++digits;
                ++m_pos;
            }
            if (digits == 0)
                refusePattern();
            expect(u'}');
            return value;
        }
        const std::optional<char32_t> unit = takeFourHexDigits();
        if (!unit)
            refusePattern();
        if (QChar::isHighSurrogate(*unit) && lookingAt(u"\\u")) {
            const qsizetype resume = m_pos;
            m_pos += 2;
            const std::optional<char32_t> low = takeFourHexDigits();
            if (low && QChar::isLowSurrogate(*low))
                return QChar::surrogateToUcs4(char16_t(*unit), char16_t(*low));
            m_pos = resume;
        }
        return *unit;
    }

    std::optional<char32_t> takeFourHexDigits()
    {
        // All four digits are checked before any is consumed, so a failure leaves the position
        // unchanged; past the end, hexValue of endOfPattern is -1.
        char32_t value = 0;
        for (qsizetype k = 0; k < 4; ++k) {
            const int digit = hexValue(peek(k));
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + char32_t(digit);
        }
        m_pos += 4;
        return value;
    }

    void parseClass()
    {
        ++m_pos;
        const bool negated = peek() == u'^';
        if (negated)
            ++m_pos;
        QString body;
        bool nonSpace = false;
        while (peek() != u']') {
            if (atEnd())
                refusePattern();
            const ClassAtom first = takeClassAtom();
            // A "-" just before "]" is not a range; it is taken as a literal atom on the next
            // pass, so "[a-]" holds "a" and "-". A range of a set, or a reversed range, is
            // refused.
            if (peek() == u'-' && peek(1) != u']' && peek(1) != endOfPattern) {
                ++m_pos;
                const ClassAtom last = takeClassAtom();
                if (first.set || last.set || first.codePoint > last.codePoint)
                    refusePattern();
                // Every code point is written as a hex escape, so no character keeps a special
                // meaning inside the PCRE2 class.
                body += hexEscape(first.codePoint) + u'-' + hexEscape(last.codePoint);
            } else if (first.set) {
                nonSpace = nonSpace || first.set->isNonSpace;
                body += first.set->classBody;
            } else {
                body += hexEscape(first.codePoint);
            }
        }
        ++m_pos;
        m_out += classText(body, negated, nonSpace);
    }

    ClassAtom takeClassAtom()
    {
        if (peek() != u'\\')
            return {takeCodePoint(), std::nullopt};
        ++m_pos;
        // Inside a class, "\b" is backspace and "\-" is a hyphen. Every other escape is a set or a
        // character escape, so "\B" is refused here.
        if (peek() == u'b') {
            ++m_pos;
            return {0x08, std::nullopt};
        }
        if (peek() == u'-') {
            ++m_pos;
            return {u'-', std::nullopt};
        }
        if (std::optional<CharacterSet> set = takeCharacterSet())
            return {0, std::move(set)};
        return {takeCharacterEscape(), std::nullopt};
    }

    static QString classText(const QString& body, bool negated, bool nonSpace)
    {
        static const QString anything = u"[\\x{0}-\\x{10ffff}]"_s;
        static const QString nothing = u"[^\\x{0}-\\x{10ffff}]"_s;
        if (!nonSpace) {
            // An empty body matches nothing, as in "[]", or with negation any code point, as in
            // "[^]", spelt as explicit ranges.
            if (body.isEmpty())
                return negated ? anything : nothing;
            return (negated ? u"[^"_s : u"["_s) + body + u']';
        }
        // [x\S] is x or a non-space; [^x\S] is a space other than x.
        const QString space = u'[' + whiteSpace + u']';
        const QString notSpace = u"[^"_s + whiteSpace + u']';
        if (!negated)
            return body.isEmpty() ? notSpace
                                  : QString(u"(?:["_s + body + u"]|"_s + notSpace + u')');
        return body.isEmpty() ? space : QString(u"(?:(?!["_s + body + u"])"_s + space + u')');
    }

    // Holds a reference, so the translator must not outlive the pattern;
    // translateEcmaScriptPattern uses it only within one expression.
    const QString& m_pattern;
    qsizetype m_pos = 0;
    QString m_out;
    // Set by countGroups and not changed during the parse; references are checked against it.
    int m_groupCount = 0;
    QHash<QString, int> m_groupNumbers;
};

} // namespace

std::optional<QString> translateEcmaScriptPattern(const QString& pattern)
{
    try {
        // Only PatternSyntaxError is turned into none; any other exception passes to the caller.
        return EcmaScriptTranslator(pattern).translate();
    } catch (const PatternSyntaxError&) {
        return std::nullopt;
    }
}

} // namespace vellora
