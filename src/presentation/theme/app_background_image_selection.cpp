/*
 * Supplies the abstract selection's out-of-line constructor, which passes the parent on to
 * QObject, and its defaulted destructor.
 */
#include "presentation/theme/app_background_image_selection.h"

namespace vellora {

AppBackgroundImageSelection::AppBackgroundImageSelection(QObject* parent)
    : QObject(parent)
{}

AppBackgroundImageSelection::~AppBackgroundImageSelection() = default;

} // namespace vellora

#include "moc_app_background_image_selection.cpp"
