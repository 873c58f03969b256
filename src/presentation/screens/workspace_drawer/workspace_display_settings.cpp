/*
 * Maps each display switch to its preference key and default value. It converts the notes
 * placement and the sidebar width to and from their stored names, and gives the drawer's labels
 * for the left-pane options. WorkspaceDisplaySettings reads every value once in its constructor
 * and keeps it in memory; a key that is absent or holds unknown text falls back to the default.
 * Each setter updates the held value, emits changed only when the value differs, and then writes
 * to the preference store. A failed write is logged, and the in-memory value still stands. The
 * collapsed state of the left pane is never written.
 */
#include "presentation/screens/workspace_drawer/workspace_display_settings.h"

#include "core/logging/app_logger.h"
#include "infrastructure/preferences/preference_store.h"

#include <array>
#include <utility>

namespace vellora {

namespace {

// One switch's stored key and the value it takes when that key is missing from the store.
struct SwitchSpec
{
    const char* key;
    bool defaultValue;
};

// In the order of DisplaySwitch.
constexpr std::array<SwitchSpec, std::size(allDisplaySwitches)> switchSpecs{{
    {"workspace.showConversationDescriptions", false},
    {"workspace.showFullPrompt", false},
    {"workspace.rememberComposerSize", false},
    {"workspace.bumpAutosaveActivity", false},
    {"workspace.setExecutingOnCopyWhenOpen", false},
    {"workspace.pinSidebarHeader", true},
    {"workspace.statusSeparatorVisibility", true},
    {"workspace.prioritySeparatorVisibility", true},
}};

// Indexes switchSpecs by the enum's integer value, so the array must keep DisplaySwitch's order:
// bumpAutosaveActivity is the fourth enumerator and reads entry 3.
const SwitchSpec& specOf(DisplaySwitch setting)
{
    return switchSpecs[std::size_t(setting)];
}

// Linear search for the entry whose name equals the text exactly, with case counted. "Wide",
// "huge" or a missing text all give none, which the constructor then turns into the default.
template<typename Enum, std::size_t N>
std::optional<Enum> fromName(const std::optional<QString>& text,
                             const std::array<std::pair<Enum, const char*>, N>& names)
{
    if (!text)
        return std::nullopt;
    for (const auto& [value, name] : names) {
        if (*text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

// The reverse lookup, by enum value. A value absent from the table yields an empty string.
template<typename Enum, std::size_t N>
QString nameOf(Enum value, const std::array<std::pair<Enum, const char*>, N>& names)
{
    for (const auto& [candidate, name] : names) {
        if (candidate == value)
            return QLatin1String(name);
    }
    return {};
}

constexpr std::array<std::pair<DisplayNotesPlacement, const char*>, 2> placementNames{{
    {DisplayNotesPlacement::first, "first"},
    {DisplayNotesPlacement::last, "last"},
}};

constexpr std::array<std::pair<DesktopLeftPaneWidth, const char*>, 3> widthNames{{
    {DesktopLeftPaneWidth::normal, "normal"},
    {DesktopLeftPaneWidth::wide, "wide"},
    {DesktopLeftPaneWidth::wider, "wider"},
}};

} // namespace

QString preferenceKey(DisplaySwitch setting)
{
    return QLatin1String(specOf(setting).key);
}

bool defaultValue(DisplaySwitch setting)
{
    return specOf(setting).defaultValue;
}

std::optional<DisplayNotesPlacement>
notesPlacementFromPreference(const std::optional<QString>& text)
{
    return fromName(text, placementNames);
}

std::optional<DesktopLeftPaneWidth>
desktopLeftPaneWidthFromPreference(const std::optional<QString>& text)
{
    return fromName(text, widthNames);
}

QString toStorageName(DisplayNotesPlacement placement)
{
    return nameOf(placement, placementNames);
}

QString toStorageName(DesktopLeftPaneWidth width)
{
    return nameOf(width, widthNames);
}

// Normal and any unlisted value fall through to 286.
int sidebarWidthFor(DesktopLeftPaneWidth width)
{
    switch (width) {
    case DesktopLeftPaneWidth::wide:
        return 336;
    case DesktopLeftPaneWidth::wider:
        return 384;
    case DesktopLeftPaneWidth::normal:
        break;
    }
    return 286;
}

QString buttonLabel(DesktopLeftPaneOption option)
{
    switch (option) {
    case DesktopLeftPaneOption::hide:
        return QStringLiteral("Hide");
    case DesktopLeftPaneOption::wide:
        return QStringLiteral("Wide");
    case DesktopLeftPaneOption::wider:
        return QStringLiteral("Wider");
    case DesktopLeftPaneOption::normal:
        break;
    }
    return QStringLiteral("Normal");
}

QString subtitle(DesktopLeftPaneOption option)
{
    switch (option) {
    case DesktopLeftPaneOption::hide:
        return QStringLiteral("Hide the task list and app header for this session");
    case DesktopLeftPaneOption::wide:
        return QStringLiteral("Add room for longer task titles and previews");
    case DesktopLeftPaneOption::wider:
        return QStringLiteral("Use the largest fixed sidebar width for desktop");
    case DesktopLeftPaneOption::normal:
        break;
    }
    return QStringLiteral("Keep today's sidebar width");
}

// Reads every switch with its default as the fallback, then the two string preferences, which
// default to notes last and normal width. For example, a stored "wider" becomes
// DesktopLeftPaneWidth::wider, while "huge" leaves normal.
WorkspaceDisplaySettings::WorkspaceDisplaySettings(
    PreferenceStore& preferences, std::function<void(bool)> applyBumpAutosaveActivity,
    QObject* parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_applyBumpAutosaveActivity(std::move(applyBumpAutosaveActivity))
{
    for (const DisplaySwitch setting : allDisplaySwitches) {
        m_values[std::size_t(setting)] =
            preferences.boolean(preferenceKey(setting)).value_or(defaultValue(setting));
    }
    m_notesPlacement =
        notesPlacementFromPreference(preferences.string(display_preferences::taskNotesPlacementKey))
            .value_or(DisplayNotesPlacement::last);
    m_leftPaneWidth = desktopLeftPaneWidthFromPreference(
                          preferences.string(display_preferences::desktopLeftPaneWidthKey))
                          .value_or(DesktopLeftPaneWidth::normal);
    // The callback gets the loaded value once here, so the editor starts with the stored setting
    // before the user changes anything.
    if (m_applyBumpAutosaveActivity)
        m_applyBumpAutosaveActivity(value(DisplaySwitch::bumpAutosaveActivity));
}

bool WorkspaceDisplaySettings::value(DisplaySwitch setting) const
{
    return m_values[std::size_t(setting)];
}

// Collapse wins over width: a collapsed pane reports hide whatever width is stored, so the
// drawer's segment shows Hide.
DesktopLeftPaneOption WorkspaceDisplaySettings::leftPaneOption() const
{
    if (m_leftPaneCollapsed)
        return DesktopLeftPaneOption::hide;
    switch (m_leftPaneWidth) {
    case DesktopLeftPaneWidth::wide:
        return DesktopLeftPaneOption::wide;
    case DesktopLeftPaneWidth::wider:
        return DesktopLeftPaneOption::wider;
    case DesktopLeftPaneWidth::normal:
        break;
    }
    return DesktopLeftPaneOption::normal;
}

void WorkspaceDisplaySettings::setValue(DisplaySwitch setting, bool value)
{
    bool& held = m_values[std::size_t(setting)];
    // Only a real change emits changed. Setting the same value again still reaches the bump
    // callback and the store below.
    if (held != value) {
        held = value;
        emit changed();
    }
    // The editor takes the bump before the write, so the selected task follows it at once.
    if (setting == DisplaySwitch::bumpAutosaveActivity && m_applyBumpAutosaveActivity)
        m_applyBumpAutosaveActivity(value);
    // The value is written even when it did not change; store only logs when the write reports
    // failure.
    store(m_preferences.setBoolean(preferenceKey(setting), value), preferenceKey(setting));
}

void WorkspaceDisplaySettings::setNotesPlacement(DisplayNotesPlacement placement)
{
    if (m_notesPlacement != placement) {
        m_notesPlacement = placement;
        emit changed();
    }
    store(m_preferences.setString(display_preferences::taskNotesPlacementKey,
                                  toStorageName(placement)),
          display_preferences::taskNotesPlacementKey);
}

void WorkspaceDisplaySettings::setLeftPaneWidth(DesktopLeftPaneWidth width)
{
    // A collapsed pane counts as a change even at the same width, because choosing a width also
    // shows the pane again.
    if (m_leftPaneWidth != width || m_leftPaneCollapsed) {
        m_leftPaneWidth = width;
        m_leftPaneCollapsed = false;
        emit changed();
    }
    store(
        m_preferences.setString(display_preferences::desktopLeftPaneWidthKey, toStorageName(width)),
        display_preferences::desktopLeftPaneWidthKey);
}

// Hide only collapses the pane and writes nothing. Each width goes through setLeftPaneWidth, which
// stores it and uncollapses the pane.
void WorkspaceDisplaySettings::setLeftPaneOption(DesktopLeftPaneOption option)
{
    switch (option) {
    case DesktopLeftPaneOption::hide:
        return setLeftPaneCollapsed(true);
    case DesktopLeftPaneOption::normal:
        return setLeftPaneWidth(DesktopLeftPaneWidth::normal);
    case DesktopLeftPaneOption::wide:
        return setLeftPaneWidth(DesktopLeftPaneWidth::wide);
    case DesktopLeftPaneOption::wider:
        return setLeftPaneWidth(DesktopLeftPaneWidth::wider);
    }
}

// Session-only: no preference is written, so the next start shows the pane at its stored width.
void WorkspaceDisplaySettings::setLeftPaneCollapsed(bool collapsed)
{
    if (m_leftPaneCollapsed == collapsed)
        return;
    m_leftPaneCollapsed = collapsed;
    emit changed();
}

void WorkspaceDisplaySettings::store(bool written, const QString& key)
{
    // The new value stays in force for this run; only the next start misses it.
    if (!written) {
        // The failing key travels with the warning as a log field, in the storage category.
        AppLogger::instance().warning(QStringLiteral("display setting could not be saved"),
                                      LogCategory::storage, {{QStringLiteral("key"), key}});
    }
}

} // namespace vellora
