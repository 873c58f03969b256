/*
 * Maps icon names to glyphs of an embedded icon font and paints them with QPainter. Names are
 * looked up by binary search in a name-sorted code point table, and the font is registered the
 * first time its family is asked for. codePoint() gates both paint() and icon(), so an unknown
 * name paints nothing and gives a null QIcon. GlyphIconEngine wraps a name and colour in a QIcon
 * and renders every size through paint().
 */
#include "presentation/widgets/app_icon.h"

#include "material_icon_code_points.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

// The font lives in a static library; referencing its initialiser keeps it linked in.
static void registerIconFontResource()
{
    Q_INIT_RESOURCE(material_icons);
}

namespace vellora::app_icon {

namespace {

using generated::CodePointEntry;

// Checked at compile time: with an unsorted table, the lower_bound in codePoint() would miss names
// without any error.
static_assert(std::ranges::is_sorted(generated::codePoints, {}, &CodePointEntry::name),
              "the code point table must be sorted by name for the binary search");

// Material Design dims a disabled icon to 38 %.
constexpr qreal disabledOpacity = 0.38;

const QString& iconFontFamily()
{
    // The resource registration and font loading run once, on the first call; when the database
    // reports no family, the returned string stays empty for the rest of the run.
    static const QString family = [] {
        registerIconFontResource();
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

// Negative, zero or positive, like QString::compare and case-sensitive. Each byte of the table's
// name is read as one Latin-1 character.
int compareName(QStringView name, std::string_view entry)
{
    return name.compare(QLatin1StringView(entry.data(), qsizetype(entry.size())));
}

// Paints one icon at whatever size Qt asks for, so it stays sharp on every screen.
class GlyphIconEngine final : public QIconEngine
{
public:
    GlyphIconEngine(QString name, QColor color, int pixelSize)
        : m_name(std::move(name))
        , m_color(std::move(color))
        , m_size(pixelSize, pixelSize)
    {}

    // Only the alpha is dimmed for disabled icons: an opaque colour drops to 0.38 alpha, and one
    // already at 0.5 drops to 0.19. The icon state is ignored.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * disabledOpacity);
        app_icon::paint(*painter, rect, m_name, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        // The buffer has size × scale device pixels but a matching device pixel ratio, so painting
        // the logical `size` rectangle fills it. For example, 16×16 at scale 2 gives a 32×32
        // pixmap drawn as 16×16.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // The size the icon was made for; any other is painted as sharply.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {m_size}; }

    QIconEngine* clone() const override
    {
        return new GlyphIconEngine(m_name, m_color, m_size.width());
    }
    QString key() const override { return QStringLiteral("vellora.app_icon"); }

private:
    QString m_name;
    QColor m_color;
    QSize m_size;
};

} // namespace

QFont font(qreal pixelSize)
{
    QFont font(iconFontFamily());
    // Rounded and kept at least 1, since a pixel size must be positive: a 0.4 px box becomes a 1
    // px font.
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    // A missing glyph must stay missing rather than come from another font.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

std::optional<char32_t> codePoint(QStringView name)
{
    const auto* begin = std::begin(generated::codePoints);
    const auto* end = std::end(generated::codePoints);
    // The comparator treats an entry as less than the wanted name, so `found` is the first entry
    // not before `name`. The equality test below then tells a hit from an insertion point.
    const auto* found =
        std::lower_bound(begin, end, name, [](const CodePointEntry& entry, QStringView wanted) {
            return compareName(wanted, entry.name) > 0;
        });
    if (found == end || compareName(name, found->name) != 0)
        return std::nullopt;
    return found->codePoint;
}

void paint(QPainter& painter, const QRectF& box, QStringView name, const QColor& color)
{
    const std::optional<char32_t> code = codePoint(name);
    if (!code || box.isEmpty())
        return;
    painter.save();
    painter.setFont(font(box.height()));
    painter.setPen(color);
    // A single code point may need one or two UTF-16 units.
    painter.drawText(box, Qt::AlignCenter, QString::fromUcs4(&*code, 1));
    painter.restore();
}

QIcon icon(QStringView name, const QColor& color, int pixelSize)
{
    if (!codePoint(name))
        return {};
    return QIcon(new GlyphIconEngine(name.toString(), color, pixelSize));
}

} // namespace vellora::app_icon
