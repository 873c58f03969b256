/*
 * A drawer panel that lists the directories the app uses on this device. The constructor shows a
 * loading card with a spinner and defers the real listing with a zero-delay timer. showListing
 * calls the injected lister and clears the column. It then adds an error card, an empty-state
 * card, or one card per directory with its label, description and a selectable monospaced path.
 * DrawerCard paints the rounded, outlined background of every card, and CardIcon paints a named
 * icon at a fixed 22 by 22 pixels.
 */
#include "presentation/screens/workspace_drawer/app_directories_drawer_content.h"

#include "presentation/screens/workspace_drawer/drawer_rows.h"
#include "presentation/theme/app_text_font.h"
#include "presentation/widgets/app_icon.h"
#include "presentation/widgets/circular_progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace vellora {

namespace {

// A rounded card painted from the theme.
class DrawerCard final : public QWidget
{
public:
    DrawerCard(QColor fill, QColor border, QWidget* parent)
        : QWidget(parent)
        , m_fill(fill)
        , m_border(border)
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_border, 1));
        painter.setBrush(m_fill);
        // The half-pixel inset keeps the one-pixel border inside the widget so its edges are not
        // clipped. Corners use a radius of 14.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }

private:
    QColor m_fill;
    QColor m_border;
};

// The icon of a status card.
class CardIcon final : public QWidget
{
public:
    CardIcon(const QString& name, const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_name(name)
        , m_color(color)
    {
        // Fixed size, so the icon keeps its 22 pixel square in the card's row layout.
        setFixedSize(22, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        app_icon::paint(painter, rect(), m_name, m_color);
    }

private:
    QString m_name;
    QColor m_color;
};

// Rethrows the captured exception to read it. A std::exception gives its what() text; anything
// else gives "Unknown error".
QString directoryFailureText(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(std::move(failure));
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

} // namespace

AppDirectoriesDrawerContent::AppDirectoriesDrawerContent(Lister list, Clock& clock,
                                                         const AppThemeData& theme, QWidget* parent)
    : QWidget(parent)
    , m_list(std::move(list))
    , m_clock(clock)
    , m_theme(theme)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    addStatusCard(loadingKey, QStringLiteral("Loading app directories"),
                  QStringLiteral("Checking the directories Vellora uses on this device."),
                  QStringLiteral("folder"), true);
    // After the frame that shows the loading card.
    QTimer::singleShot(0, this, &AppDirectoriesDrawerContent::showListing);
}

void AppDirectoriesDrawerContent::showListing()
{
    QList<AppDirectoryDescriptor> directories;
    try {
        // A lister that is not set counts as an empty listing, which leads to the empty-state
        // card, not the error card.
        directories = m_list ? m_list() : QList<AppDirectoryDescriptor>();
    } catch (...) {
        // Cleared in both outcomes, so the loading card never stays beside the result.
        clear();
        return addStatusCard(errorKey, QStringLiteral("Unable to load app directories"),
                             directoryFailureText(std::current_exception()),
                             QStringLiteral("error_outline"), false);
    }
    clear();
    if (directories.isEmpty()) {
        return addStatusCard(emptyKey, QStringLiteral("No app directories reported"),
                             QStringLiteral("This platform did not report any app directories "
                                            "for Vellora."),
                             QStringLiteral("folder_off"), false);
    }
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    for (qsizetype index = 0; index < directories.size(); ++index) {
        const AppDirectoryDescriptor& directory = directories[index];
        auto* card = new DrawerCard(drawerColor(scheme.surfaceContainerHighest, 0.58),
                                    drawerColor(scheme.outlineVariant), this);
        // Object names number the cards by position in the listing: the third directory gets index
        // 2.
        card->setObjectName(cardKeyPrefix + QString::number(index));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(2);
        AppTextStyle titleStyle = m_theme.textTheme.titleSmall;
        // Titles use titleSmall made bold, the same as the status card titles.
        titleStyle.weight = 700;
        column->addWidget(drawerTextLabel(directory.label, appTextFont(font(), titleStyle),
                                          drawerColor(scheme.onSurface), card));
        column->addWidget(drawerTextLabel(directory.description,
                                          appTextFont(font(), m_theme.textTheme.bodySmall),
                                          drawerMutedText(m_theme), card));
        column->addSpacing(10);
        QFont mono = appTextFont(font(), m_theme.textTheme.bodySmall);
        // The style hint lets Qt fall back to a fixed-width font when no family named "monospace"
        // is installed.
        mono.setFamilies({QStringLiteral("monospace")});
        mono.setStyleHint(QFont::Monospace);
        QLabel* path = drawerTextLabel(directory.path, mono, drawerColor(scheme.onSurface), card);
        path->setObjectName(QStringLiteral("drawerAppDirectoryPath"));
        // Selectable and copyable; the path is shown, never opened.
        path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        path->setWordWrap(true);
        column->addWidget(path);
        card->setAccessibleName(directory.label);
        m_column->addWidget(card);
    }
}

void AppDirectoriesDrawerContent::clear()
{
    // Takes the first item until the layout is empty, deleting both the widget and its layout
    // item. Every item this class adds to m_column is a card widget.
    while (QLayoutItem* item = m_column->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void AppDirectoriesDrawerContent::addStatusCard(const QString& key, const QString& title,
                                                const QString& message, const QString& iconName,
                                                bool busy)
{
    const MaterialColorScheme& scheme = m_theme.colorScheme;
    auto* card = new DrawerCard(drawerColor(scheme.surfaceContainerLow),
                                drawerColor(scheme.outlineVariant), this);
    card->setObjectName(key);
    card->setAccessibleName(title);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    // A busy card shows a spinner driven by the shared clock; any other card shows its named icon
    // in the muted text colour.
    if (busy) {
        auto* spinner = new CircularProgressIndicator(m_clock, 20, 2.2, card);
        spinner->setColor(drawerColor(scheme.primary));
        row->addWidget(spinner, 0, Qt::AlignTop);
    } else {
        row->addWidget(new CardIcon(iconName, drawerMutedText(m_theme), card), 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    AppTextStyle titleStyle = m_theme.textTheme.titleSmall;
    titleStyle.weight = 700;
    column->addWidget(drawerTextLabel(title, appTextFont(font(), titleStyle),
                                      drawerColor(scheme.onSurface), card));
    column->addWidget(drawerTextLabel(message, appTextFont(font(), m_theme.textTheme.bodySmall),
                                      drawerMutedText(m_theme), card));
    row->addLayout(column, 1);
    m_column->addWidget(card);
}

} // namespace vellora
