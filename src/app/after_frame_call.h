#pragma once

#include <functional>

class QObject;
class QWidget;

namespace vellora {

// Calls `call` once `page` has shown a frame: on the next turn of the event loop when the page
// is showing already, else on the turn after it is first shown. Nothing is called once
// `context` is gone (nor once `page` is, when it never showed).
void callAfterFrame(QWidget& page, QObject& context, std::function<void()> call);

} // namespace vellora
