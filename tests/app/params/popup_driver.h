// Drives the next popup menu or modal dialog that a call opens: a zero-interval
// timer finds it once it runs, lets the test look at it and closes it.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

class PopupDriver {
public:
    // Calls handle with the next menu; handle returns the action to activate, or null to dismiss it.
    explicit PopupDriver(std::function<QAction*(QMenu*)> handle) {
        QObject::connect(&poll_, &QTimer::timeout, [this, handle] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            poll_.stop();
            opened_ = true;
            QAction* chosen = handle(menu);
            if (chosen != nullptr) {
                menu->setActiveAction(chosen);
                QTest::keyClick(menu, Qt::Key_Return);
            }
            menu->close();
        });
        poll_.start(0);
    }
    // Calls handle with the next modal dialog of type Dialog, which must close it.
    template <typename Dialog>
    static std::unique_ptr<PopupDriver> forDialog(std::function<void(Dialog*)> handle) {
        std::unique_ptr<PopupDriver> driver(new PopupDriver);
        QObject::connect(&driver->poll_, &QTimer::timeout, [raw = driver.get(), handle] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) {
                return;
            }
            raw->poll_.stop();
            raw->opened_ = true;
            handle(dialog);
        });
        driver->poll_.start(0);
        return driver;
    }
    bool opened() const { return opened_; }

private:
    PopupDriver() = default;
    QTimer poll_;
    bool opened_ = false;
};
