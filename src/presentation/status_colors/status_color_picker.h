#pragma once

#include <QWidget>

namespace vellora {

// A hue-saturation-value picker: a saturation-value square over a hue bar. A press or a drag
// moves the colour (`colorChanged` on every movement); releasing ends the change
// (`changeEnded`), which is when the caller saves.
class StatusColorPicker final : public QWidget
{
    Q_OBJECT

public:
    explicit StatusColorPicker(QWidget* parent = nullptr);

    // Hue 0 to 360, saturation and value 0 to 1.
    void setColor(double hue, double saturation, double value);
    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    double value() const { return m_value; }

    QWidget* spectrum() const { return m_spectrum; }
    QWidget* hueSlider() const { return m_hueSlider; }

signals:
    void colorChanged(quint32 argb);
    void changeEnded();

private:
    friend class StatusColorSpectrum;
    friend class StatusHueSlider;
    void moveTo(double hue, double saturation, double value);

    QWidget* m_spectrum = nullptr;
    QWidget* m_hueSlider = nullptr;
    double m_hue = 0;
    double m_saturation = 0;
    double m_value = 0;
};

} // namespace vellora
