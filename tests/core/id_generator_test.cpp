/*
 * Draws 1000 identifiers from one generator and checks that each is a 36-character lowercase
 * version 4 UUID and that none repeats.
 */
#include "core/utils/id_generator.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace vellora {
namespace {

TEST(IdGeneratorTest, IdsAreCanonicalVersion4UuidsAndDistinct)
{
    // The third group starts with version digit 4 and the fourth with 8, 9, a or b, the RFC 4122
    // variant.
    const QRegularExpression shape(
        u"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"_s);
    const IdGenerator generator;
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString id = generator.newId();
        ASSERT_EQ(id.size(), 36);
        ASSERT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000);
}

} // namespace
} // namespace vellora
