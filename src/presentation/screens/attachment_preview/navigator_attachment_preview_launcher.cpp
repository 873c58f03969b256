/*
 * Opens an attachment preview by loading its bytes, finding the page navigator of the requesting
 * object's window and pushing a new AttachmentPreviewScreen on it. Each failure returns not opened
 * with a message for the user; the screen's closeRequested pops it from that same navigator.
 */
#include "presentation/screens/attachment_preview/navigator_attachment_preview_launcher.h"

#include "presentation/widgets/app_page_navigator.h"

using namespace Qt::StringLiterals;

namespace vellora {

NavigatorAttachmentPreviewLauncher::NavigatorAttachmentPreviewLauncher(
    const AttachmentPreviewPayloadLoader& loader,
    AttachmentPreviewScreen::LocalFileResolver resolveLocalFile)
    : m_loader(loader)
    , m_resolveLocalFile(std::move(resolveLocalFile))
{}

AttachmentPreviewLaunchResult NavigatorAttachmentPreviewLauncher::openPreview(
    QObject* context, const AttachmentDescriptor& descriptor, AttachmentPreviewType previewType)
{
    const std::optional<QByteArray> bytes = m_loader.loadBytes(descriptor);
    // Missing or empty bytes give not opened, with a message that the file went to the default app
    // instead.
    if (!bytes || bytes->isEmpty()) {
        return {false, u"No in-app preview is available for "_s + descriptor.fileName +
                           u". Opened it in your default app instead."_s};
    }
    AppPageNavigator* navigator = AppPageNavigator::of(context);
    if (!navigator)
        return {false, u"Could not preview "_s + descriptor.fileName + u"."_s};
    // The screen has no parent here; push hands it to the navigator.
    auto* screen = new AttachmentPreviewScreen(descriptor, previewType, *bytes, navigator->theme(),
                                               m_resolveLocalFile);
    QObject::connect(screen, &AttachmentPreviewScreen::closeRequested, navigator,
                     [navigator, screen] { navigator->maybePop(screen); });
    navigator->push(screen);
    // Opened, with no message for the user.
    return {true, std::nullopt};
}

} // namespace vellora
