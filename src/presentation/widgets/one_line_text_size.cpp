#include "presentation/widgets/one_line_text_size.h"

#include "presentation/theme/app_typography.h"
#include "presentation/widgets/text_measurement.h"

#include <QGuiApplication>
#include <QHash>

namespace vellora {

namespace {

// What makes the font and line height of a measured text.
struct StyleKey
{
    double size = 0;
    int weight = 0;
    double letterSpacing = 0;
    double height = -1;
    qreal textScale = 1;

    StyleKey(const AppTextStyle& style, qreal scale)
        : size(style.size)
        , weight(style.weight)
        , letterSpacing(style.letterSpacing)
        , height(style.height.value_or(-1))
        , textScale(scale)
    {}

    bool operator==(const StyleKey&) const = default;
    friend size_t qHash(const StyleKey& key, size_t seed = 0)
    {
        return qHashMulti(seed, key.size, key.weight, key.letterSpacing, key.height, key.textScale);
    }
};

struct SizeKey
{
    StyleKey style;
    QString text;

    bool operator==(const SizeKey&) const = default;
    friend size_t qHash(const SizeKey& key, size_t seed = 0)
    {
        return qHashMulti(seed, key.style, key.text);
    }
};

class OneLineSizeCache
{
public:
    QSizeF sizeOf(const AppTextStyle& style, const QString& text, qreal textScale)
    {
        const QFont base = QGuiApplication::font();
        // Sizes belong to the application font they were measured on.
        if (base != m_base) {
            m_base = base;
            m_fonts.clear();
            m_sizes.clear();
        }
        SizeKey key{StyleKey(style, textScale), text};
        if (const auto found = m_sizes.constFind(key); found != m_sizes.cend())
            return *found;
        if (m_sizes.size() >= maxEntries)
            m_sizes.clear();
        const Font& font = fontFor(key.style, style);
        // One layout gives both numbers, on a font made once per style.
        const LaidOutText laidOut(text, font.font, font.lineHeight, TextLayoutLimits{1, false});
        const QSizeF size(laidOut.width(), laidOut.height());
        m_sizes.insert(std::move(key), size);
        return size;
    }

private:
    struct Font
    {
        QFont font;
        qreal lineHeight = 0;
    };

    const Font& fontFor(const StyleKey& key, const AppTextStyle& style)
    {
        auto found = m_fonts.find(key);
        if (found == m_fonts.end()) {
            QFont font = scaledTextFont(m_base, style, key.textScale);
            const qreal lineHeight = scaledLineHeight(style, font, key.textScale);
            found = m_fonts.insert(key, Font{std::move(font), lineHeight});
        }
        return *found;
    }

    // Room for the titles of a large task list with their ages and labels: a smaller cache
    // cleared itself on every build of a 10,000-task list and measured every title again.
    static constexpr qsizetype maxEntries = 32768;
    QFont m_base;
    QHash<StyleKey, Font> m_fonts;
    QHash<SizeKey, QSizeF> m_sizes;
};

} // namespace

QSizeF oneLineTextSize(const AppTextStyle& style, const QString& text, qreal textScale)
{
    thread_local OneLineSizeCache cache;
    return cache.sizeOf(style, text, textScale);
}

} // namespace vellora
