/*
 * Gives each sync enumeration its own EnumStorage specialization. A column of that type is then
 * written by its storage name, parsed back through the enumeration's own FromStorage function, and
 * shown by its text form. The helper macro is undefined at the end, so it does not leak past this
 * header.
 */
#pragma once

#include "domain/models/sync_vocabulary.h"
#include "infrastructure/database/table/column_codec.h"

// The stored sync enumerations as column values: written by name, read back strictly.
#define VELLORA_STORED_ENUM(Enum)                                                                  \
    template<>                                                                                     \
    struct EnumStorage<::vellora::Enum>                                                            \
    {                                                                                              \
        static QString name(::vellora::Enum value) { return ::vellora::toStorageName(value); }     \
        static ::vellora::Enum parse(const QString& text)                                          \
        {                                                                                          \
            return ::vellora::Enum##FromStorage(text);                                             \
        }                                                                                          \
        static QString text(::vellora::Enum value) { return ::vellora::toTextForm(value); }        \
    };

namespace vellora::table {

// Token pasting builds the name of the parse call: SyncEntityType here calls
// ::vellora::SyncEntityTypeFromStorage. So every listed enumeration needs a function named that
// way, next to its toStorageName and toTextForm overloads.
VELLORA_STORED_ENUM(SyncEntityType)
VELLORA_STORED_ENUM(PendingMutationOperation)
VELLORA_STORED_ENUM(PendingMutationStatus)
VELLORA_STORED_ENUM(SyncBootstrapState)
VELLORA_STORED_ENUM(AttachmentAvailabilityState)
VELLORA_STORED_ENUM(AttachmentTransferDirection)
VELLORA_STORED_ENUM(AttachmentTransferJobStatus)
VELLORA_STORED_ENUM(ConflictKind)
VELLORA_STORED_ENUM(ConflictForkJobStatus)

} // namespace vellora::table

#undef VELLORA_STORED_ENUM
