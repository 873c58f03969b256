#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace vellora {

// A small spinning arc: work is under way.
class AppLoadingIndicator final : public QWidget
{
    Q_OBJECT

public:
    explicit AppLoadingIndicator(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* m_spin = nullptr;
};

// A page with one small centred progress indicator.
class AppLoadingScreen final : public QWidget
{
    Q_OBJECT

public:
    explicit AppLoadingScreen(QWidget* parent = nullptr);
};

// "Vellora could not open its local storage." with the error's text below it, when there is one.
class AppBootstrapErrorScreen final : public QWidget
{
    Q_OBJECT

public:
    static QString headline();

    explicit AppBootstrapErrorScreen(const std::optional<QString>& error,
                                     QWidget* parent = nullptr);
};

} // namespace vellora
