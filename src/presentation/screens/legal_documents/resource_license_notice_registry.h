#pragma once

#include "presentation/screens/legal_documents/license_notices.h"

namespace vellora {

// The notices the build embedded: an index of "<file>\t<package>[\t<package>...]" lines beside
// the files, each read as paragraphs. Read on a worker thread at each call.
class ResourceLicenseNoticeRegistry final : public LicenseNoticeRegistry
{
public:
    static inline const QString defaultFolder = QStringLiteral(":/licenses");

    explicit ResourceLicenseNoticeRegistry(QString folder = defaultFolder);

    QFuture<std::vector<LicenseEntry>> entries() const override;

    // The same reading, at once; fails with a message naming what is missing.
    static std::vector<LicenseEntry> read(const QString& folder);

private:
    QString m_folder;
};

} // namespace vellora
