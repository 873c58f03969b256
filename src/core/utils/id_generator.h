#pragma once

#include <QString>

namespace vellora {

// Makes the id of every new row. Stateless; a variant may override newId to refuse.
class IdGenerator
{
public:
    IdGenerator() = default;
    IdGenerator(const IdGenerator&) = default;
    IdGenerator& operator=(const IdGenerator&) = default;
    virtual ~IdGenerator();

    // A random version-4 UUID in canonical lower-case form, 36 characters.
    virtual QString newId() const;
};

} // namespace vellora
