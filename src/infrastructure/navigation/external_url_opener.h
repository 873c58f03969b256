#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace vellora {

struct ExternalUrlOpenResult
{
    bool opened = false;
    // For the user; present when the link did not open.
    std::optional<QString> message;

    bool operator==(const ExternalUrlOpenResult& other) const = default;
};

// Asks the operating system to open a URL outside the program (the default browser).
class ExternalUrlOpener
{
public:
    virtual ~ExternalUrlOpener() = default;
    virtual ExternalUrlOpenResult open(const QUrl& url) = 0;
};

// Opens links from the library and the update banner; only web links get through, so a link
// in a task's notes cannot start a local program or open a local file. Never throws.
class ExternalUrlOpenService
{
public:
    explicit ExternalUrlOpenService(ExternalUrlOpener& opener);

    ExternalUrlOpenResult open(const QUrl& url);

    // An http or https URL with a host.
    static bool supports(const QUrl& url);

private:
    ExternalUrlOpener& m_opener;
};

} // namespace vellora
