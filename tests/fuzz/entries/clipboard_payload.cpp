#include "fuzz_entries.h"
#include "fuzz_input.h"

#include "application/services/composer_text_controller.h"
#include "presentation/screens/workspace_pane/desktop_attachment_drop_target.h"
#include "presentation/widgets/composer_text_editor.h"

#include <QFileInfo>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace vellora::fuzz {

namespace {

// The composer as a paste reaches it (Ctrl+V and the context menu's Paste alike).
class PastingComposer final : public ComposerTextEditor
{
public:
    using ComposerTextEditor::ComposerTextEditor;

    void paste(const QMimeData& payload) { insertFromMimeData(&payload); }
};

} // namespace

void clipboardPayload(QByteArrayView bytes)
{
    const FuzzInput input = FuzzInput::split(bytes);
    QMimeData payload;
    if (input.reader == "drop") {
        // A file drop on the workspace pane: only local files become attachments.
        payload.setData(u"text/uri-list"_s, input.payload);
        for (const QString& path : DesktopAttachmentDropTarget::localFilePaths(payload))
            require(!path.isEmpty() && QFileInfo(path).isAbsolute(),
                    "a dropped file path that is not absolute", path);
    } else if (input.reader == "paste") {
        // Pasted text goes into the prompt exactly as it came.
        payload.setData(u"text/plain"_s, input.payload);
        ComposerTextController controller;
        PastingComposer composer(controller);
        composer.paste(payload);
        require(controller.value().text == payload.text(), "the pasted text changed on its way in");
    } else if (input.reader == "paste-html") {
        // Rich text alone, as a browser may offer it: the editor keeps it plain.
        payload.setHtml(textOf(input.payload));
        ComposerTextController controller;
        PastingComposer composer(controller);
        composer.paste(payload);
    }
}

} // namespace vellora::fuzz
