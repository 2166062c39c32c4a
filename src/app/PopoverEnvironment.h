#pragma once

#include <QObject>

#include <functional>

namespace kelo::app {

// What the popover's QML views reach by name: `dismissPopover()` closes the
// popover. Outside the popover the engine's default environment answers it
// with an action that does nothing.
class PopoverEnvironment : public QObject {
    Q_OBJECT
public:
    explicit PopoverEnvironment(std::function<void()> dismiss = {}, QObject* parent = nullptr)
        : QObject(parent), dismiss_(std::move(dismiss)) {}

    Q_INVOKABLE void dismissPopover() {
        if (dismiss_)
            dismiss_();
    }

private:
    std::function<void()> dismiss_;
};

} // namespace kelo::app
