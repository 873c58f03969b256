/*
 * Shows the top bar's task picker as a dropdown. showNotepadConversationPicker builds a
 * NotepadPickerList source from the records, the project names and the selected id, wraps it in a
 * NotepadPickerView holding an ExactExtentListView, and hands that view to an
 * AnchoredDropdownSurface placed under the anchor. The list binds a NotepadPickerRow for each
 * shown record. A left-button release on a row calls the source's chosen callback with that row's
 * index, which closes the surface with the index. Rows and list share the caller's
 * NotepadTaskBarLook by reference, so the look must outlive the surface.
 */
#include "presentation/screens/notepad_mode/notepad_conversation_picker.h"

#include "presentation/screens/notepad_mode/notepad_task_bar_views.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/widgets/anchored_dropdown_menu.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/exact_extent_list_view.h"

#include <QApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace vellora {

namespace {

// This is each row's extent in the list and also the unit of the picker's height: rows times this,
// plus 12 for the list's 6 px top and bottom padding.
constexpr int pickerRowHeight = 42;

// One task of the picker: status dot, title, project, and a check mark for the selected one.
class NotepadPickerRow final : public QWidget
{
public:
    NotepadPickerRow(const NotepadTaskBarLook& look, QWidget* parent = nullptr)
        : QWidget(parent)
        , m_look(look)
    {
        setCursor(Qt::PointingHandCursor);
        // Hover makes the row repaint as the pointer enters and leaves, which the underMouse tint
        // in paintEvent needs.
        setAttribute(Qt::WA_Hover);
    }
    std::function<void()> onPressed;
    // This is called on every bind, so a reused row takes the new record, project and check state.
    void set(const ConversationListOrderRecord& record, const QString& projectName, bool selected)
    {
        m_record = record;
        m_project = projectName;
        m_selected = selected;
        setObjectName(u"notepadConversationPickerItem-"_s + record.id);
        setAccessibleName(record.derivedTitle);
        setAccessibleDescription(projectName);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const MaterialColorScheme& scheme = m_look.theme.colorScheme;
        if (underMouse())
            painter.fillRect(rect(), notepadArgb(scheme.onSurface, 0.05));
        // Lays the row out from both edges with 12 px margins. The 8 px dot is centred at x 16 and
        // the title starts at 29. From the right, the check mark (16 px plus an 8 px gap, only
        // when selected) and the project label take their room first, and the title gets what is
        // left.
        qreal x = 12;
        paintNotepadStatusDot(painter, QPointF(x + 4, height() / 2.0), 8, m_record.status,
                              m_record.openDialogCount, m_look.colors);
        x += 8 + 9;
        qreal right = width() - 12;
        if (m_selected) {
            app_icon::paint(painter, QRectF(right - 16, (height() - 16) / 2.0, 16, 16), u"check",
                            notepadArgb(scheme.primary));
            right -= 16 + 8;
        }
        AppTextStyle small = m_look.theme.textTheme.labelSmall;
        const QFont projectFont = appTextFont(QApplication::font(), small);
        const QFontMetricsF projectMetrics(projectFont);
        // The project label is at most 130 px wide and elided beyond that. For example, a long
        // name in a 400 px row without a check mark fills 258 to 388, and the title then ends at
        // 250.
        const qreal projectWidth =
            std::min<qreal>(130, projectMetrics.horizontalAdvance(m_project));
        painter.setFont(projectFont);
        painter.setPen(notepadArgb(m_look.theme.hintColor));
        painter.drawText(QRectF(right - projectWidth, 0, projectWidth, height()),
                         Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine,
                         projectMetrics.elidedText(m_project, Qt::ElideRight, projectWidth));
        right -= projectWidth + 8;
        AppTextStyle titleStyle = m_look.theme.textTheme.bodyMedium;
        titleStyle.weight = m_selected ? 700 : 500;
        const QFont titleFont = appTextFont(QApplication::font(), titleStyle);
        painter.setFont(titleFont);
        painter.setPen(notepadArgb(scheme.onSurface));
        // The width is clamped at 0 so a cramped row draws no title instead of using a negative
        // width.
        painter.drawText(QRectF(x, 0, std::max(0.0, right - x), height()),
                         Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                         QFontMetricsF(titleFont).elidedText(m_record.derivedTitle, Qt::ElideRight,
                                                             std::max(0.0, right - x)));
    }
    // The choice fires on release, and only when the release lands inside the row, so pressing and
    // then dragging off the row chooses nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
            onPressed) {
            onPressed();
        }
    }

private:
    const NotepadTaskBarLook& m_look;
    ConversationListOrderRecord m_record;
    QString m_project;
    bool m_selected = false;
};

class NotepadPickerList final : public ExactExtentListSource
{
public:
    NotepadPickerList(const NotepadTaskBarLook& look,
                      std::vector<ConversationListOrderRecord> records,
                      QHash<QString, QString> projectNames, std::optional<QString> selected,
                      std::function<void(int)> onChosen)
        : m_look(look)
        , m_records(std::move(records))
        , m_projectNames(std::move(projectNames))
        , m_selected(std::move(selected))
        , m_onChosen(std::move(onChosen))
    {}
    int childCount() const override { return static_cast<int>(m_records.size()); }
    qreal childExtent(int, qreal) const override { return pickerRowHeight; }
    std::unique_ptr<QWidget> createRow(int) override
    {
        return std::make_unique<NotepadPickerRow>(m_look);
    }
    // Every row is the same kind and height; binding is the only per-record step.
    void bindRow(QWidget& row, int index) override
    {
        auto& picker = static_cast<NotepadPickerRow&>(row);
        const ConversationListOrderRecord& record = m_records[index];
        // A null name is passed when the record's project is not among the given projects.
        const QString* name = m_projectNames.contains(record.projectId)
                                  ? &*m_projectNames.constFind(record.projectId)
                                  : nullptr;
        picker.set(record, NotepadProjectTabGroupOrganizer::labelFor(record.projectId, name),
                   m_selected == record.id);
        // The callback is replaced on each bind, so a reused row reports the index it shows now.
        picker.onPressed = [this, index] {
            m_onChosen(index);
        };
    }

private:
    const NotepadTaskBarLook& m_look;
    std::vector<ConversationListOrderRecord> m_records;
    QHash<QString, QString> m_projectNames;
    std::optional<QString> m_selected;
    std::function<void(int)> m_onChosen;
};

// The picker's list: owns its source, so it lives as long as the surface shows it.
class NotepadPickerView final : public QWidget
{
public:
    NotepadPickerView(Clock& clock, std::unique_ptr<NotepadPickerList> source, int width,
                      int height)
        : m_source(std::move(source))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* list = new ExactExtentListView(clock, this);
        list->setObjectName(u"notepadConversationPickerList"_s);
        list->setFrameShape(QFrame::NoFrame);
        list->setPadding(QMargins(0, 6, 0, 6));
        list->setSource(m_source.get());
        m_list = list;
        layout->addWidget(list);
        setFixedSize(width, height);
    }
    // Detaches the source first. m_source is freed right after this body, while the child list
    // lives until QWidget's destructor, so without this the list would keep pointing at the freed
    // source.
    ~NotepadPickerView() override { m_list->setSource(nullptr); }

private:
    std::unique_ptr<NotepadPickerList> m_source;
    ExactExtentListView* m_list = nullptr;
};

} // namespace

AnchoredDropdownSurface*
showNotepadConversationPicker(const NotepadTaskBarLook& look, const QWidget& anchor,
                              std::vector<ConversationListOrderRecord> records,
                              const std::vector<Project>& projects,
                              std::optional<QString> selectedId)
{
    QWidget* window = anchor.window();
    if (!window)
        return nullptr;
    QHash<QString, QString> names;
    for (const Project& project : projects)
        names.insert(project.id, project.name);
    // The width is capped at 440 px and kept 16 px narrower than the window.
    const int width = std::min(window->width() - 16, 440);
    // The height is all rows plus 12 px of padding; for example, 5 records give 5 * 42 + 12 = 222.
    // The content view is also limited to 16 px less than the window's height.
    const int height = pickerRowHeight * static_cast<int>(records.size()) + 12;
    const QRectF anchorRect(anchor.mapTo(window, QPoint(0, 0)), anchor.size());
    // The chosen callback is created before the surface it closes, so it reaches the surface
    // through this shared slot, which is filled in after construction. Because the slot is a
    // QPointer, it is null once the surface is gone, and a late choice then does nothing.
    auto surfaceSlot = std::make_shared<QPointer<AnchoredDropdownSurface>>();
    auto source = std::make_unique<NotepadPickerList>(
        look, std::move(records), names, std::move(selectedId), [surfaceSlot](int index) {
            if (*surfaceSlot)
                (*surfaceSlot)->close(index);
        });
    auto* content = new NotepadPickerView(look.clock, std::move(source), width,
                                          std::min(height, window->height() - 16));
    auto* surface =
        new AnchoredDropdownSurface(window, anchorRect, u"Close task list"_s, content,
                                    u"notepadConversationPicker"_s, width, height, true);
    *surfaceSlot = surface;
    return surface;
}

} // namespace vellora
