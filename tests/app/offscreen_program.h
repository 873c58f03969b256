#pragma once

#include "app/main_window.h"
#include "app/storage_scope.h"
#include "app/vellora_app_shell.h"
#include "app/vellora_program.h"
#include "app/workspace_scope.h"
#include "app/workspace_screen.h"

#include "application/services/conversation_editor_service.h"
#include "infrastructure/database/app_database.h"
#include "infrastructure/database/sql/connection.h"
#include "support/in_memory_secure_value_store.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>

#include <memory>

namespace vellora::test {

// The whole program without sync, on a manual clock, over a library of two tasks with prompts.
class OffscreenProgram
{
public:
    // `moreSql` runs on the library after its rows are written, before the program opens it.
    explicit OffscreenProgram(const QString& moreSql = {})
    {
        using namespace Qt::StringLiterals;
        // The caret's blinking is the toolkit's own, not a screen's work.
        QGuiApplication::styleHints()->setCursorFlashTime(0);
        QDir().mkpath(m_support);
        QDir().mkpath(m_library);
        {
            AppDatabase database(AppStorageLayout(m_library).databaseFilePath(), m_clock);
            database.waitForOpen();
            database.connection().executeScript(
                u"INSERT INTO projects (id, name, normalized_name, created_at, updated_at)"
                u" VALUES ('p1', 'Work', 'work', 1, 1);"
                u"INSERT INTO conversations (id, project_id, title, created_at, updated_at,"
                u" last_activity_at) VALUES ('c1', 'p1', 'Parser plan', 1, 1, 2),"
                u" ('c2', 'p1', 'Release notes', 1, 1, 1);"
                u"INSERT INTO dialogs (id, conversation_id, draft_text, sort_order, created_at,"
                u" updated_at) VALUES ('d1', 'c1', 'Write the parser', 0, 1, 1),"
                u" ('d2', 'c1', 'Test the parser', 1, 1, 1),"
                u" ('d3', 'c2', 'Collect the notes', 0, 1, 1);"_s);
            if (!moreSql.isEmpty())
                database.connection().executeScript(moreSql);
        }
        VelloraProgramOptions options;
        options.applicationSupportPath = m_support;
        options.storageRoot = {m_library, m_support};
        options.routeErrorsToLog = false;
        options.clock = &m_clock;
        options.secureValues = &m_secureValues;
        m_program = std::make_unique<VelloraProgram>(options);
    }

    ~OffscreenProgram()
    {
        m_program.reset();
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
    }

    // Starts the program with task c1 open in the workspace, its composer shown.
    bool start()
    {
        using namespace Qt::StringLiterals;
        if (!m_program->start())
            return false;
        if (!waitFor([this] { return screen() != nullptr; }))
            return false;
        m_program->window().resize(1400, 900);
        m_program->shell()->workspaceScope()->editor().selectConversation(u"c1"_s);
        return waitFor([this] {
            return m_program->shell()->workspaceScope()->editor().editorContext() &&
                   shown(u"composerTextEditor"_s);
        });
    }

    // Starts the program on the task it chooses itself and waits for its workspace screen.
    bool startOnItsOwnChoice()
    {
        if (!m_program->start())
            return false;
        m_program->window().resize(1400, 900);
        return waitFor([this] { return screen() != nullptr; });
    }

    WorkspaceScreen* screen() const
    {
        return m_program->shell() ? m_program->shell()->workspaceScreen() : nullptr;
    }
    StorageScope& storage() const { return *m_program->shell()->storageScope(); }
    WorkspaceScope& workspace() const { return *m_program->shell()->workspaceScope(); }
    ManualClock& clock() { return m_clock; }
    MainWindow& window() const { return m_program->window(); }
    // Ends the program at once, without another turn of the event loop.
    void quit() { m_program.reset(); }

    // Runs the event loop with the clock moving a frame at a time until `done` holds (false
    // when it does not within a minute of the wall clock).
    template<typename Predicate>
    bool waitFor(const Predicate& done)
    {
        return QTest::qWaitFor(
            [&] {
                m_clock.advance(16);
                return bool(done());
            },
            60'000);
    }

    // A shown widget of the window by key.
    QWidget* shown(const QString& key) const
    {
        for (QWidget* widget : m_program->window().findChildren<QWidget*>(key))
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

private:
    const int m_flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    TempDir m_temp;
    QString m_support = m_temp.filePath(QStringLiteral("support"));
    QString m_library = m_temp.filePath(QStringLiteral("library"));
    ManualClock m_clock;
    InMemorySecureValueStore m_secureValues;
    std::unique_ptr<VelloraProgram> m_program;
};

} // namespace vellora::test
