/*
 * Gathers, as references, the repositories and services the conversation editor reads and writes,
 * so its parts take one bundle; nothing here owns them.
 */
#pragma once

#include "core/logging/app_logger.h"

namespace vellora {

class AppDatabase;
class AttachmentRepository;
class AttachmentStorageService;
class Clock;
class ConversationRepository;
class DialogRepository;
class DialogVersionRepository;
class EntitySyncMetaRepository;
class ForegroundAutoSyncDispatcher;
class IdGenerator;
class LocalDeletePurgeService;
class LocalSyncMutationRecorder;
class PendingMutationRepository;
class ProjectRepository;
class SearchRepository;
class SnippetRepository;
class TagRepository;

// What the editor works with; every reference must outlive it.
struct ConversationEditorDependencies
{
    AttachmentRepository& attachments;
    AttachmentStorageService& attachmentStorage;
    ConversationRepository& conversations;
    AppDatabase& database;
    DialogRepository& dialogs;
    DialogVersionRepository& dialogVersions;
    ForegroundAutoSyncDispatcher& autoSyncDispatcher;
    // Held const, so only const members of the generator, such as newId(), can be called through
    // it.
    const IdGenerator& ids;
    LocalDeletePurgeService& deletePurge;
    ProjectRepository& projects;
    SearchRepository& search;
    SnippetRepository& snippets;
    TagRepository& tags;
    // The outbox, the entities' sync metadata and the recorder that writes both.
    PendingMutationRepository& outbox;
    EntitySyncMetaRepository& syncMeta;
    LocalSyncMutationRecorder& recorder;
    Clock& clock;
    // The only member with a default: an aggregate initialiser that leaves it out gets the
    // process-wide logger, while another logger can be passed in its place.
    AppLogger& logger = AppLogger::instance();
};

} // namespace vellora
