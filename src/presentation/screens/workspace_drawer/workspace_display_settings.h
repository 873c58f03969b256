#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <iterator>
#include <optional>

namespace vellora {

class PreferenceStore;

// Where a task's notes card stands on its timeline.
enum class DisplayNotesPlacement
{
    first,
    last,
};

// The sidebar widths of the wide layout.
enum class DesktopLeftPaneWidth
{
    normal,
    wide,
    wider,
};

// The drawer's choice for the left pane: hidden for this session, or one of the widths.
enum class DesktopLeftPaneOption
{
    hide,
    normal,
    wide,
    wider,
};

// The eight on/off display settings, in the drawer's order.
enum class DisplaySwitch
{
    showConversationDescriptions,
    showFullPromptByDefault,
    rememberComposerSize,
    bumpAutosaveActivity,
    setExecutingOnCopyWhenOpen,
    pinSidebarHeader,
    statusSeparatorVisibility,
    prioritySeparatorVisibility,
};

inline constexpr DisplaySwitch allDisplaySwitches[] = {
    DisplaySwitch::showConversationDescriptions, DisplaySwitch::showFullPromptByDefault,
    DisplaySwitch::rememberComposerSize,         DisplaySwitch::bumpAutosaveActivity,
    DisplaySwitch::setExecutingOnCopyWhenOpen,   DisplaySwitch::pinSidebarHeader,
    DisplaySwitch::statusSeparatorVisibility,    DisplaySwitch::prioritySeparatorVisibility,
};

namespace display_preferences {
inline const QString taskNotesPlacementKey = QStringLiteral("workspace.taskNotesPlacement");
inline const QString desktopLeftPaneWidthKey = QStringLiteral("workspace.desktopLeftPaneWidth");
} // namespace display_preferences

// The preference key a switch is stored under, and its value when the key is absent.
QString preferenceKey(DisplaySwitch setting);
bool defaultValue(DisplaySwitch setting);

// The value whose name equals the text exactly; none for a missing or unknown text.
std::optional<DisplayNotesPlacement>
notesPlacementFromPreference(const std::optional<QString>& text);
std::optional<DesktopLeftPaneWidth>
desktopLeftPaneWidthFromPreference(const std::optional<QString>& text);
QString toStorageName(DisplayNotesPlacement placement);
QString toStorageName(DesktopLeftPaneWidth width);

// 286, 336 or 384 logical pixels.
int sidebarWidthFor(DesktopLeftPaneWidth width);
// The label of the option's segment and the sentence the drawer shows while it is chosen.
QString buttonLabel(DesktopLeftPaneOption option);
QString subtitle(DesktopLeftPaneOption option);

// The display settings of the workspace, as the user left them in the drawer. They are read
// from the preference store when the object is made (so the first frame already shows them and
// no later read can overwrite a change), and every change is shown at once and then written.
// The left pane's collapse lives only as long as the object.
class WorkspaceDisplaySettings final : public QObject
{
    Q_OBJECT

public:
    // `applyBumpAutosaveActivity` hands the autosave bump to the editor: once with the value
    // read, then with every change before it is written.
    WorkspaceDisplaySettings(PreferenceStore& preferences,
                             std::function<void(bool)> applyBumpAutosaveActivity,
                             QObject* parent = nullptr);

    bool value(DisplaySwitch setting) const;
    DisplayNotesPlacement notesPlacement() const { return m_notesPlacement; }
    DesktopLeftPaneWidth leftPaneWidth() const { return m_leftPaneWidth; }
    bool isLeftPaneCollapsed() const { return m_leftPaneCollapsed; }
    // `hide` while the pane is collapsed, else the option named as the width.
    DesktopLeftPaneOption leftPaneOption() const;

    void setValue(DisplaySwitch setting, bool value);
    void setNotesPlacement(DisplayNotesPlacement placement);
    // Also shows a collapsed pane again.
    void setLeftPaneWidth(DesktopLeftPaneWidth width);
    // `hide` collapses the pane and stores nothing; a width is setLeftPaneWidth.
    void setLeftPaneOption(DesktopLeftPaneOption option);
    void setLeftPaneCollapsed(bool collapsed);

signals:
    void changed();

private:
    void store(bool written, const QString& key);

    PreferenceStore& m_preferences;
    std::function<void(bool)> m_applyBumpAutosaveActivity;
    bool m_values[std::size(allDisplaySwitches)] = {};
    DisplayNotesPlacement m_notesPlacement = DisplayNotesPlacement::last;
    DesktopLeftPaneWidth m_leftPaneWidth = DesktopLeftPaneWidth::normal;
    bool m_leftPaneCollapsed = false;
};

} // namespace vellora
