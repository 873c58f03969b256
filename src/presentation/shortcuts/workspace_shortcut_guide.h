#pragma once

#include "core/target_platform.h"
#include "presentation/shortcuts/workspace_app_shortcuts.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vellora {

// The key-cap texts of one key combination, modifiers first and the trigger last.
struct WorkspaceShortcutGuideChord
{
    QStringList tokens;

    bool operator==(const WorkspaceShortcutGuideChord&) const = default;
};

// One guide row: a label and its chords; enabled when any of its bindings is.
struct WorkspaceShortcutGuideItem
{
    QString guideId;
    QString label;
    QList<WorkspaceShortcutGuideChord> chords;
    bool enabled = false;

    bool operator==(const WorkspaceShortcutGuideItem&) const = default;
};

struct WorkspaceShortcutGuideSection
{
    QString title;
    QList<WorkspaceShortcutGuideItem> items;

    bool operator==(const WorkspaceShortcutGuideSection&) const = default;
};

// The guide of a binding list: sections and items in the order they first appear, bindings
// without guide metadata or hidden from the guide left out, each chord listed once.
QList<WorkspaceShortcutGuideSection>
buildShortcutGuideSections(const WorkspaceShortcutBindings& bindings, TargetPlatform platform);

// The key-cap text of a trigger key ("↑", "Esc", "Backspace" or "⌫", "K", "Page Down").
QString shortcutGuideTriggerToken(Qt::Key key, TargetPlatform platform);

} // namespace vellora
