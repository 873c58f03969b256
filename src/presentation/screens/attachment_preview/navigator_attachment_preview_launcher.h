#pragma once

#include "infrastructure/media/attachment_open_service.h"
#include "presentation/screens/attachment_preview/attachment_preview_screen.h"

namespace vellora {

// Shows images and PDF documents on a full-window preview screen pushed on the page navigator
// of the window the request came from.
class NavigatorAttachmentPreviewLauncher final : public AttachmentPreviewLauncher
{
public:
    NavigatorAttachmentPreviewLauncher(const AttachmentPreviewPayloadLoader& loader,
                                       AttachmentPreviewScreen::LocalFileResolver resolveLocalFile);

    // Opened as soon as the screen is shown; the screen closes itself on Escape or its back
    // button. Not opened, with the message for the user, when there is nothing to show or no
    // window to show it in.
    AttachmentPreviewLaunchResult openPreview(QObject* context,
                                              const AttachmentDescriptor& descriptor,
                                              AttachmentPreviewType previewType) override;

private:
    const AttachmentPreviewPayloadLoader& m_loader;
    AttachmentPreviewScreen::LocalFileResolver m_resolveLocalFile;
};

} // namespace vellora
