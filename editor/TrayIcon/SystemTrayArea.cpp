/*
 * Carries the notification area's calls over to one QSystemTrayIcon and turns its activation
 * reasons back into mouse message numbers. Presses reach the handler last set, through
 * onActivated.
 */
#include "TrayIcon/SystemTrayArea.h"

SystemTrayArea::SystemTrayArea(QObject* parent) : QObject(parent) {
    connect(&icon_, &QSystemTrayIcon::activated, this, &SystemTrayArea::onActivated);
}

bool SystemTrayArea::IsAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void SystemTrayArea::Add(const QIcon& icon, const QString& tip) {
    icon_.setIcon(icon);
    icon_.setToolTip(tip);
    icon_.show();
}

// Does not show the icon: after Delete it stays hidden until Add.
void SystemTrayArea::Modify(const QIcon& icon, const QString& tip) {
    icon_.setIcon(icon);
    icon_.setToolTip(tip);
}

// Only hides; the QSystemTrayIcon lives on, so Add can follow again.
void SystemTrayArea::Delete() {
    icon_.hide();
}

void SystemTrayArea::SetMessageHandler(MessageHandler handler) {
    handler_ = std::move(handler);
}

unsigned SystemTrayArea::MouseMessageFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Trigger:
            return traymessage::kLeftButtonDown;
        case QSystemTrayIcon::Context:
            return traymessage::kRightButtonDown;
        case QSystemTrayIcon::DoubleClick:
            return traymessage::kLeftButtonDoubleClick;
        case QSystemTrayIcon::MiddleClick:
            return traymessage::kMiddleButtonDown;
        // Listed without a default, so a compiler can warn about a reason not handled here.
        case QSystemTrayIcon::Unknown:
            break;
    }
    return 0;
}

void SystemTrayArea::onActivated(QSystemTrayIcon::ActivationReason reason) {
    const unsigned mouseMessage = MouseMessageFor(reason);
    // A double click arrives as (1025, 515). The handler is tested because calling an empty
    // std::function throws.
    if (mouseMessage != 0 && handler_)
        handler_(traymessage::kIconCallback, mouseMessage);
}
