#include "core/utils/id_generator.h"

#include <QUuid>

namespace vellora {

IdGenerator::~IdGenerator() = default;

QString IdGenerator::newId() const
{
    // createUuid draws from the system's cryptographically strong random source.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace vellora
