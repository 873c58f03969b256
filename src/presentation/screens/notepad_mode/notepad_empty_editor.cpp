/*
 * Builds the placeholder that notepad mode shows with no task open: an icon, a title, a "New task"
 * button and a group of shortcut hints, stacked in a centred column. The constructor lays out the
 * fixed parts and keeps only the bindings for toggling notepad mode and for moving its task bar.
 * present then applies the theme, enables or disables the button, and rebuilds the hint group.
 * Clicking the button emits createTaskRequested.
 */
#include "presentation/screens/notepad_mode/notepad_empty_editor.h"

#include "core/target_platform.h"
#include "presentation/shortcuts/workspace_shortcut_guide.h"
#include "presentation/shortcuts/workspace_shortcut_guide_row.h"
#include "presentation/theme/app_style_classes.h"
#include "presentation/theme/argb_color.h"
#include "presentation/widgets/app_icon.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

constexpr int emptyIconSize = 34;

const auto toggleModeId = u"global.toggleNotepadMode"_s;
const auto togglePlacementId = u"global.toggleNotepadTaskBarPlacement"_s;

} // namespace

NotepadEmptyEditor::NotepadEmptyEditor(const WorkspaceShortcutBindings& bindings, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(key);
    // Only these two bindings are kept, so the hints that present builds come from them alone.
    std::ranges::copy_if(bindings, std::back_inserter(m_bindings),
                         [](const WorkspaceShortcutBinding& b) {
                             return b.id == toggleModeId || b.id == togglePlacementId;
                         });
    auto* outer = new QVBoxLayout(this);
    // Equal stretches above and below centre the column vertically; it is also centred
    // horizontally when added.
    outer->addStretch(1);
    auto* content = new QWidget(this);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    auto* icon = new QLabel(content);
    icon->setAlignment(Qt::AlignHCenter);
    m_icon = icon;
    m_column->addWidget(icon);
    m_column->addSpacing(10);
    auto* titleLabel = new QLabel(title, content);
    titleLabel->setObjectName(u"notepadEmptyEditorTitle"_s);
    titleLabel->setAlignment(Qt::AlignHCenter);
    setAppStyleClass(titleLabel, AppStyleClass::textStyleProperty, "titleSmall");
    m_titleLabel = titleLabel;
    m_column->addWidget(titleLabel);
    m_column->addSpacing(12);
    m_newTask = new QPushButton(u"New task"_s, content);
    m_newTask->setObjectName(u"notepadEmptyNewTaskButton"_s);
    m_newTask->setAutoDefault(false);
    setAppStyleClass(m_newTask, AppStyleClass::buttonProperty, AppStyleClass::filledButton);
    connect(m_newTask, &QPushButton::clicked, this, &NotepadEmptyEditor::createTaskRequested);
    m_column->addWidget(m_newTask, 0, Qt::AlignHCenter);
    m_column->addSpacing(18);
    outer->addWidget(content, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

void NotepadEmptyEditor::present(const QString& returnLabel, NotepadTaskBarPlacement placement,
                                 bool canCreate, const AppThemeData& theme)
{
    const MaterialColorScheme& colors = theme.colorScheme;
    // The cast holds because m_icon was created as a QLabel. The icon is the primary colour at 72
    // % opacity, 34 px.
    static_cast<QLabel*>(m_icon)->setPixmap(
        app_icon::icon(u"edit_note",
                       QColor::fromRgba(argb::withAlphaFraction(colors.primary, 0.72)),
                       emptyIconSize)
            .pixmap(emptyIconSize, emptyIconSize));
    m_newTask->setIcon(app_icon::icon(u"add", QColor::fromRgba(colors.onPrimary), 17));
    m_newTask->setEnabled(canCreate);

    QList<WorkspaceShortcutGuideRow*> rows;
    const WorkspaceShortcutGuideStyle style = WorkspaceShortcutGuideStyle::forThemeSurface(theme);
    for (const WorkspaceShortcutGuideSection& section :
         buildShortcutGuideSections(m_bindings, currentTargetPlatform())) {
        for (const WorkspaceShortcutGuideItem& item : section.items) {
            // Every hint shows `returnLabel` except the placement toggle, which names the bar it
            // switches to: with the bar at the top it reads "Vertical bar".
            QString label = returnLabel;
            if (item.guideId == togglePlacementId)
                label = placement == NotepadTaskBarPlacement::top ? u"Vertical bar"_s
                                                                  : u"Horizontal bar"_s;
            auto* row = new WorkspaceShortcutGuideRow(
                label, item.chords, item.enabled, WorkspaceShortcutGuideRowLayout::wrapping, style);
            row->setObjectName(u"notepadEmptyShortcutHint-"_s + item.guideId);
            row->setTextTheme(theme.textTheme);
            rows.append(row);
        }
    }
    // Each call replaces the previous hint group, so repeated presents do not stack groups. On the
    // first call the pointer is null and the delete does nothing.
    delete m_guide;
    m_guide = new WorkspaceShortcutGuideGroup(rows);
    m_guide->setObjectName(u"notepadEmptyShortcutHints"_s);
    // The hint group is added last, below the button and its 18 px spacing.
    m_column->addWidget(m_guide, 0, Qt::AlignHCenter);
}

} // namespace vellora

#include "moc_notepad_empty_editor.cpp"
