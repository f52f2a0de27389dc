// The notification area of the desktop, through QSystemTrayIcon.
#pragma once

#include "TrayIcon/NotificationArea.h"

#include <QObject>
#include <QSystemTrayIcon>

class SystemTrayArea : public QObject, public NotificationArea {
    Q_OBJECT

public:
    explicit SystemTrayArea(QObject* parent = nullptr);

    bool IsAvailable() const override;
    void Add(const QIcon& icon, const QString& tip) override;
    void Modify(const QIcon& icon, const QString& tip) override;
    void Delete() override;
    void SetMessageHandler(MessageHandler handler) override;

    // The mouse message a press on the icon stands for: a click is a left
    // press, a context request a right press. 0 for anything else.
    static unsigned MouseMessageFor(QSystemTrayIcon::ActivationReason reason);

private:
    void onActivated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon icon_;
    MessageHandler handler_;
};
