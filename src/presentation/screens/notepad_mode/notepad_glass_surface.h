#pragma once

#include <QWidget>

namespace vellora {

struct NotepadTaskBarLook;

// A translucent surface the bars stand on: the surface colour at 74 % and a faint outline.
class NotepadGlassSurface final : public QWidget
{
public:
    // `look` outlives the surface. A radius of 0 draws a flat bar with a line under it.
    NotepadGlassSurface(const NotepadTaskBarLook& look, qreal radius, bool roundLeft,
                        QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const NotepadTaskBarLook& m_look;
    qreal m_radius;
    bool m_roundLeft;
};

} // namespace vellora
