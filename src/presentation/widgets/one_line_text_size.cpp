#include "presentation/widgets/one_line_text_size.h"

#include "presentation/theme/app_typography.h"
#include "presentation/widgets/text_measurement.h"

#include <QHash>

namespace vellora {

namespace {

class OneLineSizeCache
{
public:
    QSizeF sizeOf(const AppTextStyle& style, const QString& text, qreal textScale)
    {
        QString key = QString::number(style.size) + u'|' + QString::number(style.weight) + u'|' +
                      QString::number(style.letterSpacing) + u'|' +
                      QString::number(style.height.value_or(-1)) + u'|' +
                      QString::number(textScale) + u'|' + text;
        if (const auto found = m_sizes.constFind(key); found != m_sizes.cend())
            return *found;
        if (m_sizes.size() >= maxEntries)
            m_sizes.clear();
        const QSizeF size(text_measurement::width(style, text, textScale, 1),
                          text_measurement::height(style, text, textScale, {1, false}));
        m_sizes.insert(std::move(key), size);
        return size;
    }

private:
    // Room for the titles of a large task list with their ages and labels: a smaller cache
    // cleared itself on every build of a 10,000-task list and measured every title again.
    static constexpr qsizetype maxEntries = 32768;
    QHash<QString, QSizeF> m_sizes;
};

} // namespace

QSizeF oneLineTextSize(const AppTextStyle& style, const QString& text, qreal textScale)
{
    thread_local OneLineSizeCache cache;
    return cache.sizeOf(style, text, textScale);
}

} // namespace vellora
