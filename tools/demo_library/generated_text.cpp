/*
 * Produces word-like filler text from a fixed vocabulary. generatedText draws a target length,
 * then appends random words separated by spaces or occasional line breaks until the text reaches
 * that length. generateTexts runs it repeatedly on one generator seeded once, so the output
 * depends only on its arguments.
 */
#include "generated_text.h"

using namespace Qt::StringLiterals;

namespace vellora::demo {

namespace {

const QStringList& words()
{
    static const QStringList list = {
        u"refactor"_s,  u"the"_s,    u"parser"_s,  u"so"_s,      u"that"_s,  u"errors"_s,
        u"carry"_s,     u"line"_s,   u"numbers"_s, u"and"_s,     u"add"_s,   u"tests"_s,
        u"for"_s,       u"edge"_s,   u"cases"_s,   u"explain"_s, u"why"_s,   u"login"_s,
        u"fails"_s,     u"when"_s,   u"token"_s,   u"expires"_s, u"write"_s, u"a"_s,
        u"migration"_s, u"keeps"_s,  u"old"_s,     u"rows"_s,    u"API"_s,   u"client"_s,
        u"retry"_s,     u"with"_s,   u"backoff"_s, u"in"_s,      u"Rust"_s,  u"TypeScript"_s,
        u"component"_s, u"render"_s, u"list"_s,    u"of"_s,      u"items"_s, u"quickly"_s,
    };
    return list;
}

} // namespace

QString generatedText(std::mt19937& random, int minLength, int maxLength)
{
    std::uniform_int_distribution<int> length(minLength, maxLength);
    std::uniform_int_distribution<int> word(0, int(words().size()) - 1);
    // Each separator has a 1 in 12 chance of being a line break.
    std::uniform_int_distribution<int> breakLine(0, 11);
    const int target = length(random);
    QString result;
    // The loop stops only after a word crosses `target`, so the text can run past it by one
    // separator and one word. The extra 16 leave room for that.
    result.reserve(target + 16);
    while (result.size() < target) {
        // The first word has no separator in front of it.
        if (!result.isEmpty())
            result += breakLine(random) == 0 ? u'\n' : u' ';
        result += words().at(word(random));
    }
    return result;
}

QStringList generateTexts(int count, int minLength, int maxLength, std::uint32_t seed)
{
    // One generator is shared by all texts, so each text continues the sequence left by the one
    // before it.
    std::mt19937 random(seed);
    QStringList texts;
    texts.reserve(count);
    for (int index = 0; index < count; ++index)
        texts.append(generatedText(random, minLength, maxLength));
    return texts;
}

} // namespace vellora::demo
