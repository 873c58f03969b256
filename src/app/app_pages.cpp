#include "app_pages.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace vellora {

namespace {

constexpr int errorColumnWidth = 440;

QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

QColor mutedTextColour(const QWidget& widget)
{
    QColor colour = widget.palette().color(QPalette::WindowText);
    colour.setAlphaF(0.68f);
    return colour;
}

// The error icon: a filled circle in the error colour with an exclamation mark.
class ErrorIcon final : public QWidget
{
public:
    explicit ErrorIcon(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor error(0xB3, 0x26, 0x1E);
        QPen pen(error, 3);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawEllipse(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
        const QPointF c = QRectF(rect()).center();
        painter.drawLine(QPointF(c.x(), c.y() - 9), QPointF(c.x(), c.y() + 2));
        painter.drawPoint(QPointF(c.x(), c.y() + 9));
    }
};

} // namespace

AppLoadingIndicator::AppLoadingIndicator(QWidget* parent)
    : QWidget(parent)
    , m_spin(new QVariantAnimation(this))
{
    setFixedSize(sizeHint());
    setAccessibleName(QStringLiteral("Loading"));
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void AppLoadingIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight), 3);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QRectF arc = QRectF(rect()).adjusted(3, 3, -3, -3);
    const double start = m_spin->currentValue().toDouble();
    painter.drawArc(arc, static_cast<int>(-start * 16), 270 * 16);
}

void AppLoadingIndicator::showEvent(QShowEvent*)
{
    m_spin->start();
}

void AppLoadingIndicator::hideEvent(QHideEvent*)
{
    m_spin->stop();
}

AppLoadingScreen::AppLoadingScreen(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appLoadingScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(new AppLoadingIndicator(this), 0, Qt::AlignCenter);
    layout->addStretch();
}

QString AppBootstrapErrorScreen::headline()
{
    return QStringLiteral("Vellora could not open its local storage.");
}

AppBootstrapErrorScreen::AppBootstrapErrorScreen(const std::optional<QString>& error,
                                                 QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("appBootstrapErrorScreen"));
    auto* column = new QWidget(this);
    column->setFixedWidth(errorColumnWidth);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setSpacing(12);
    columnLayout->addWidget(new ErrorIcon(column), 0, Qt::AlignHCenter);

    auto* title = plainLabel(headline(), column);
    title->setObjectName(QStringLiteral("appBootstrapErrorHeadline"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(16);
    title->setFont(titleFont);
    columnLayout->addWidget(title);

    if (error) {
        auto* detail = plainLabel(*error, column);
        detail->setObjectName(QStringLiteral("appBootstrapErrorDetail"));
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
        QFont detailFont = detail->font();
        detailFont.setPixelSize(12);
        detail->setFont(detailFont);
        QPalette muted = detail->palette();
        muted.setColor(QPalette::WindowText, mutedTextColour(*detail));
        detail->setPalette(muted);
        columnLayout->addWidget(detail);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(column, 0, Qt::AlignHCenter);
    layout->addStretch();
}

WorkspacePlaceholderPage::WorkspacePlaceholderPage(const QString& libraryRootPath, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("workspacePlaceholderPage"));
    auto* title = plainLabel(QStringLiteral("Vellora"), this);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(22);
    title->setFont(titleFont);

    auto* status = plainLabel(QStringLiteral("Your library is open."), this);
    auto* path = plainLabel(libraryRootPath, this);
    path->setObjectName(QStringLiteral("workspaceLibraryRoot"));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette muted = path->palette();
    muted.setColor(QPalette::WindowText, mutedTextColour(*path));
    path->setPalette(muted);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(status);
    layout->addWidget(path);
    layout->addStretch();
}

} // namespace vellora

#include "moc_app_pages.cpp"
