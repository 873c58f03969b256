/*
 * Builds the project picker, a split button whose label and chevron both open one anchored
 * dropdown. The setters store the projects, the selected value, the counts and the theme, then
 * redraw the label or restyle the parts. showMenu builds the entries with projectMenuEntries,
 * opens the dropdown under the picker and turns the chevron up; when the dropdown finishes,
 * menuFinished maps the chosen row's value to a create or a select request. A controller link lets
 * outside code open or close the menu through the ProjectPickerMenuHost calls, and showEvent tells
 * it the picker is shown.
 */
#include "presentation/screens/workspace_sidebar/sidebar_project_picker.h"

#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/app_split_button_surface.h"
#include "presentation/widgets/text_measurement.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace vellora {

namespace {

// The label's insets: left, top, right, bottom.
constexpr QMargins labelInsets(10, 8, 8, 8);
constexpr int iconGap = 8;

// Before a theme is set, bodySmall comes from a text theme built for opaque black; either way the
// label is drawn at weight 600.
AppTextStyle labelStyle(const AppThemeData& theme, bool hasTheme)
{
    AppTextStyle style =
        hasTheme ? theme.textTheme.bodySmall : buildAppTextTheme(0xFF000000).bodySmall;
    style.weight = 600;
    return style;
}

} // namespace

// The label's two colours: hint for the folder icon, text for the selection.
struct ProjectPickerColors
{
    QColor hint;
    QColor text;
};

// The primary part: a folder icon and the selection, cut off with an ellipsis.
class ProjectPickerLabel final : public QAbstractButton
{
public:
    explicit ProjectPickerLabel(QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName(project_picker::primaryButtonKey);
        // Reachable with Tab (Space opens the menu); a click leaves the focus where it was.
        setFocusPolicy(Qt::TabFocus);
        // Expanding lets the label fill the header's width beside the chevron; its height stays at
        // the hint.
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setLabel(const QString& label)
    {
        // The label is library text: kept out of QAbstractButton's text, which reads "&" as a
        // mnemonic.
        m_label = label;
        setAccessibleName(label);
        update();
    }
    const QString& label() const { return m_label; }
    void setLook(const AppTextStyle& style, const ProjectPickerColors& colors)
    {
        m_style = style;
        m_colors = colors;
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        // The height is the larger of one text line and the 15 px icon, rounded up, plus 8 above
        // and 8 below; the width holds only the insets, icon and gap (10 + 15 + 8 + 8 = 41), so a
        // long name never widens the button and is cut off instead.
        const QFont font = scaledTextFont(QGuiApplication::font(), m_style, 1);
        const qreal line = scaledLineHeight(m_style, font, 1);
        const int height =
            int(std::ceil(std::max(line, qreal(SidebarProjectPicker::folderIconSize)))) +
            labelInsets.top() + labelInsets.bottom();
        return {labelInsets.left() + SidebarProjectPicker::folderIconSize + iconGap +
                    labelInsets.right(),
                height};
    }
    // The minimum equals the hint, so a layout never squeezes the label below one line.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(labelInsets));
        constexpr qreal icon = SidebarProjectPicker::folderIconSize;
        // The icon sits at the content's left edge, centred vertically.
        app_icon::paint(painter,
                        QRectF(content.left(), content.center().y() - icon / 2, icon, icon),
                        u"folder_open", m_colors.hint);
        const QFont font = scaledTextFont(QGuiApplication::font(), m_style, 1);
        const qreal left = content.left() + icon + iconGap;
        // One line at most, cut off with an ellipsis at the content's right edge, starting after
        // the icon and the 8 px gap.
        const LaidOutText text(m_label, font, scaledLineHeight(m_style, font, 1),
                               TextLayoutLimits{1, true, content.right() - left});
        painter.setPen(m_colors.text);
        // The text block is centred vertically in the content box.
        text.draw(painter, QPointF(left, content.center().y() - text.height() / 2));
    }

private:
    QString m_label;
    AppTextStyle m_style;
    ProjectPickerColors m_colors;
};

// The trailing part: a chevron that points up while the menu is open.
class ProjectPickerChevron final : public QAbstractButton
{
public:
    explicit ProjectPickerChevron(QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName(project_picker::menuButtonKey);
        // Only the label takes Tab focus; the chevron is for the mouse.
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(project_picker::menuLabel);
        // A square of 18 + 2 * 6 = 30 px: fixed width, and at least as tall.
        constexpr int side =
            SidebarProjectPicker::chevronSize + 2 * SidebarProjectPicker::chevronPadding;
        setFixedWidth(side);
        setMinimumHeight(side);
    }

    void setPointsUp(bool up)
    {
        m_up = up;
        update();
    }
    bool pointsUp() const { return m_up; }
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        constexpr qreal side = SidebarProjectPicker::chevronSize;
        // The 18 px icon box is centred in the button, whatever its height.
        const QRectF box(QRectF(rect()).center() - QPointF(side, side) / 2, QSizeF(side, side));
        app_icon::paint(painter, box, m_up ? u"keyboard_arrow_up" : u"keyboard_arrow_down",
                        m_color);
    }

private:
    bool m_up = false;
    QColor m_color;
};

std::vector<AnchoredDropdownMenuEntry<QString>>
projectMenuEntries(const std::vector<Project>& projects, const QString& selectedMenuValue,
                   const ProjectConversationCountsById& counts, const AppThemeData& theme)
{
    // Every row starts from this look and changes only what it needs.
    AnchoredDropdownContentRow look;
    look.textStyle = theme.textTheme.bodySmall;
    look.textStyle.color = theme.colorScheme.onSurface;
    look.accentColor = QColor::fromRgba(theme.colorScheme.primary);

    std::vector<AnchoredDropdownMenuEntry<QString>> entries;
    const auto add = [&](const QString& value, const QString& label, const QString& key,
                         AnchoredDropdownContentRow content) {
        entries.push_back({value, label, key, true, false, std::move(content)});
    };
    AnchoredDropdownContentRow create = look;
    create.iconName = QStringLiteral("add_circle_outline");
    add(project_picker::createProjectValue, project_picker::createProjectLabel,
        project_picker::createItemKey, create);
    AnchoredDropdownContentRow all = look;
    // "All projects" is marked when the selected value is allProjectsValue; the create row is
    // never marked.
    all.selected = selectedMenuValue == project_picker::allProjectsValue;
    add(project_picker::allProjectsValue, project_picker::allProjectsLabel,
        project_picker::allItemKey, all);
    for (const Project& project : projects) {
        AnchoredDropdownContentRow row = look;
        // Project ids and allProjectsValue are compared against the same selected value, so at
        // most one of them matches in the usual case.
        row.selected = project.id == selectedMenuValue;
        // The suffix shows that project's counts.
        row.suffix = project_picker::countSuffix(project_picker::countsFor(project.id, counts));
        add(project.id, project.name, project_picker::projectItemKey(project.id), row);
    }
    return entries;
}

SidebarProjectPicker::SidebarProjectPicker(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(project_picker::pickerKey);
    setToolTip(project_picker::pickerToolTip);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_primary = new ProjectPickerLabel;
    m_chevron = new ProjectPickerChevron;
    // Both parts go into the split surface, which the layout below spreads over the picker's
    // width.
    m_surface = new AppSplitButtonSurface(m_primary, m_chevron, true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_surface);
    // A click while the menu is open does nothing, because showMenu returns early then.
    connect(m_primary, &QAbstractButton::clicked, this, &SidebarProjectPicker::showMenu);
    connect(m_chevron, &QAbstractButton::clicked, this, &SidebarProjectPicker::showMenu);
    // Set once here so the picker draws before any setter is called; applyTheme uses palette
    // colours until a theme arrives.
    refreshLabel();
    applyTheme();
}

SidebarProjectPicker::~SidebarProjectPicker()
{
    // Detaching first stops the controller from reaching this picker while it is being destroyed.
    m_controllerLink.detach();
    if (m_menu)
        m_menu->close(std::nullopt);
}

void SidebarProjectPicker::setProjects(std::vector<Project> projects)
{
    m_projects = std::move(projects);
    refreshLabel();
}

void SidebarProjectPicker::setSelectedMenuValue(const QString& value)
{
    m_selectedMenuValue = value;
    refreshLabel();
}

void SidebarProjectPicker::setConversationCounts(ProjectConversationCountsById counts)
{
    m_counts = std::move(counts);
    refreshLabel();
}

void SidebarProjectPicker::setTheme(const AppThemeData& theme)
{
    m_theme = theme;
    m_hasTheme = true;
    applyTheme();
}

void SidebarProjectPicker::setController(SidebarProjectPickerController* controller)
{
    m_controllerLink.setController(controller);
}

QString SidebarProjectPicker::label() const
{
    return m_primary->label();
}

QAbstractButton* SidebarProjectPicker::primaryButton() const
{
    return m_primary;
}

QAbstractButton* SidebarProjectPicker::menuButton() const
{
    return m_chevron;
}

void SidebarProjectPicker::refreshLabel()
{
    m_primary->setLabel(project_picker::pickerLabel(m_projects, m_selectedMenuValue, m_counts));
}

void SidebarProjectPicker::applyTheme()
{
    // Without a theme the palette's placeholder and button text colours are used.
    const QColor hint = m_hasTheme ? QColor::fromRgba(m_theme.hintColor)
                                   : palette().color(QPalette::PlaceholderText);
    const QColor text = m_hasTheme ? QColor::fromRgba(m_theme.colorScheme.onSurface)
                                   : palette().color(QPalette::ButtonText);
    m_primary->setLook(labelStyle(m_theme, m_hasTheme), {hint, text});
    m_chevron->setColor(hint);
    // Null tells the surface there is no theme yet.
    m_surface->setTheme(m_hasTheme ? &m_theme : nullptr);
}

void SidebarProjectPicker::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the frame: a menu that was waiting opens at the laid-out box.
    m_controllerLink.pickerShown();
}

void SidebarProjectPicker::showMenu()
{
    // Hidden or already open: nothing happens, so repeated requests never stack menus.
    if (!isVisible() || m_menu)
        return;
    QWidget* window = this->window();
    // The anchor is the picker's box in the window's coordinates.
    const QRectF anchor(mapTo(window, QPoint(0, 0)), size());

    AnchoredDropdownOptions options;
    options.menuKey = project_picker::menuKey;
    options.menuWidth = menuWidth;
    options.itemHeight = menuItemHeight;
    // The chord that opens the menu closes it.
    options.dismissShortcutActivators = {QKeyCombination(Qt::ControlModifier, Qt::Key_P),
                                         QKeyCombination(Qt::MetaModifier, Qt::Key_P)};
    // The rows are built from the entries, with the focus starting on the selected value.
    AnchoredDropdownMenuRows<QString> menu = anchoredDropdownMenuRows(
        projectMenuEntries(m_projects, m_selectedMenuValue, m_counts, m_theme),
        std::optional(m_selectedMenuValue));
    m_menu = showAnchoredDropdownIndexMenu(this, anchor, project_picker::menuLabel, menu.rows,
                                           menu.focusedIndex, options);
    // The values move into the handler, so the index the menu returns maps to the entries that
    // were shown even if the project list changes while it is open.
    connect(m_menu, &AnchoredDropdownSurface::finished, this,
            [this, values = std::move(menu.values)](std::optional<int> index) {
                menuFinished(values, index);
            });
    m_chevron->setPointsUp(true);
}

void SidebarProjectPicker::dismissMenu()
{
    if (m_menu)
        m_menu->close(std::nullopt);
}

void SidebarProjectPicker::menuFinished(const std::vector<QString>& values,
                                        std::optional<int> index)
{
    // Cleared first, so isMenuOpen is false and the menu can open again.
    m_menu = nullptr;
    m_chevron->setPointsUp(false);
    // No index means the menu was dismissed without a choice.
    if (!index)
        return;
    // Indexes the values captured when the menu opened.
    const project_picker::MenuChoice choice = project_picker::menuChoiceOf(values[size_t(*index)]);
    if (std::holds_alternative<project_picker::CreateProject>(choice))
        emit createProjectRequested();
    else
        emit selectProjectRequested(std::get<project_picker::SelectProject>(choice).projectId);
}

} // namespace vellora

#include "moc_sidebar_project_picker.cpp"
