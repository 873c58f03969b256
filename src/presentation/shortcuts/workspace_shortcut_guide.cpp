/*
 * Turns a binding list into the shortcut guide's sections and rows. buildShortcutGuideSections
 * walks the bindings in list order. It files each binding under its section title and guide id
 * through SectionBuilder and ItemBuilder, picks one key combination per binding and renders it as
 * key-cap tokens. Chords that render to identical tokens are kept once per row.
 * shortcutGuideTriggerToken supplies the text of the trigger key cap.
 */
#include "presentation/shortcuts/workspace_shortcut_guide.h"

#include "presentation/shortcuts/shortcut_key_names.h"

#include <QRegularExpression>
#include <QSet>

namespace vellora {

namespace {

using namespace Qt::StringLiterals;

// Which key combination of a binding the guide shows: the platform's primary modifier first.
std::optional<KeyCombination> preferredGuideActivator(const WorkspaceShortcutBinding& binding,
                                                      TargetPlatform platform)
{
    if (binding.activators.isEmpty())
        return std::nullopt;
    // On Apple platforms the first activator flagged Meta wins, elsewhere the first flagged
    // Control, otherwise the first activator. Example: controlOrMetaActivators(K) yields Ctrl+K
    // then Meta+K, so macOS shows "⌘ K" and other platforms show "Ctrl K".
    const bool apple = isApplePlatform(platform);
    for (const KeyCombination& activator : binding.activators) {
        if (apple ? activator.meta : activator.control)
            return activator;
    }
    return binding.activators.first();
}

QStringList guideTokensForActivator(const KeyCombination& activator, TargetPlatform platform)
{
    const bool apple = isApplePlatform(platform);
    // Tokens always come in the order Control, Meta, Alt, Shift, then the trigger, so equal
    // combinations give equal token lists and deduplicate below.
    QStringList tokens;
    if (activator.control)
        tokens << (apple ? u"⌃"_s : u"Ctrl"_s);
    if (activator.meta)
        tokens << (apple ? u"⌘"_s : u"Meta"_s);
    if (activator.alt)
        tokens << (apple ? u"⌥"_s : u"Alt"_s);
    if (activator.shift)
        tokens << (apple ? u"⇧"_s : u"Shift"_s);
    tokens << shortcutGuideTriggerToken(activator.trigger, platform);
    return tokens;
}

// An item being collected: the chords already added, by their joined tokens.
struct ItemBuilder
{
    WorkspaceShortcutGuideItem item;
    QSet<QString> chordKeys;
};

struct SectionBuilder
{
    QString title;
    std::vector<ItemBuilder> items;

    // Linear search by guide id within this section. A new row starts disabled and without chords,
    // and takes the label of the first binding with that id; later bindings' labels are ignored.
    ItemBuilder& item(const WorkspaceShortcutGuideMetadata& metadata)
    {
        for (ItemBuilder& existing : items) {
            if (existing.item.guideId == metadata.guideId)
                return existing;
        }
        items.push_back(
            {WorkspaceShortcutGuideItem{metadata.guideId, metadata.label, {}, false}, {}});
        return items.back();
    }
};

// Sections keep the order in which their titles first appear in the binding list.
SectionBuilder& sectionNamed(std::vector<SectionBuilder>& sections, const QString& title)
{
    for (SectionBuilder& section : sections) {
        if (section.title == title)
            return section;
    }
    sections.push_back({title, {}});
    return sections.back();
}

} // namespace

QString shortcutGuideTriggerToken(Qt::Key key, TargetPlatform platform)
{
    switch (key) {
    case Qt::Key_Up:
        return u"↑"_s;
    case Qt::Key_Down:
        return u"↓"_s;
    case Qt::Key_Left:
        return u"←"_s;
    case Qt::Key_Right:
        return u"→"_s;
    case Qt::Key_Backspace:
        return isApplePlatform(platform) ? u"⌫"_s : u"Backspace"_s;
    case Qt::Key_Escape:
        return u"Esc"_s;
    default:
        break;
    }
    // Keys without a dedicated symbol use their name: empty gives "KEY", one character is
    // uppercased ("k" to "K"), and longer names get each word capitalised ("page down" to "Page
    // Down"). SkipEmptyParts guarantees word[0] exists.
    const QString label = shortcutKeyLabel(key);
    if (label.isEmpty())
        return u"KEY"_s;
    if (label.size() == 1)
        return label.toUpper();
    static const QRegularExpression whiteSpace(u"\\s+"_s);
    QStringList words = label.split(whiteSpace, Qt::SkipEmptyParts);
    for (QString& word : words)
        word[0] = word[0].toUpper();
    return words.join(u' ');
}

QList<WorkspaceShortcutGuideSection>
buildShortcutGuideSections(const WorkspaceShortcutBindings& bindings, TargetPlatform platform)
{
    std::vector<SectionBuilder> sections;
    for (const WorkspaceShortcutBinding& binding : bindings) {
        if (!binding.guideMetadata)
            continue;
        // A hidden binding contributes nothing, not even its enabled state.
        if (binding.isGuideVisible && !binding.isGuideVisible())
            continue;
        const WorkspaceShortcutGuideMetadata& metadata = *binding.guideMetadata;
        ItemBuilder& builder = sectionNamed(sections, metadata.sectionTitle).item(metadata);
        // A row is enabled when any of its bindings is; once true, later bindings' isEnabled
        // predicates are not called.
        if (!builder.item.enabled)
            builder.item.enabled = !binding.isEnabled || binding.isEnabled();
        // A binding with no activators, such as one matched only by its extra matcher, still
        // creates or enables its row but adds no chord.
        const std::optional<KeyCombination> activator = preferredGuideActivator(binding, platform);
        if (!activator)
            continue;
        WorkspaceShortcutGuideChord chord{guideTokensForActivator(*activator, platform)};
        // The tokens joined by '|' key the dedupe, so two bindings that both show Ctrl+K add one
        // chord.
        const QString chordKey = chord.tokens.join(u'|');
        if (builder.chordKeys.contains(chordKey))
            continue;
        builder.chordKeys.insert(chordKey);
        builder.item.chords.append(std::move(chord));
    }

    QList<WorkspaceShortcutGuideSection> result;
    for (SectionBuilder& section : sections) {
        WorkspaceShortcutGuideSection built{section.title, {}};
        for (ItemBuilder& item : section.items)
            built.items.append(std::move(item.item));
        result.append(std::move(built));
    }
    return result;
}

} // namespace vellora
