/*
 * Defines HttpResponse's header lookup and HttpException, which keeps its kind beside the message.
 */
#include "http_client.h"

namespace vellora {

std::optional<QByteArray> HttpResponse::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        // On duplicates, the earliest entry in the list wins.
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

HttpException::HttpException(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_kind(kind)
{}

} // namespace vellora
