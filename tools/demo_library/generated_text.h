#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <random>

namespace vellora::demo {

// A word-like text of `minLength` to `maxLength` characters (a line break now and then) from
// `random`.
QString generatedText(std::mt19937& random, int minLength, int maxLength);

// `count` such texts from a generator seeded with `seed`: the same every run.
QStringList generateTexts(int count, int minLength, int maxLength, std::uint32_t seed);

} // namespace vellora::demo
