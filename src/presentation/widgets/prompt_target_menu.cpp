#include "presentation/widgets/prompt_target_menu.h"

namespace vellora {

void showPromptTargetMenu(QWidget&, PromptTarget, const AppThemeData&,
                          std::function<void(PromptTarget)>)
{}

} // namespace vellora
