// The system's notification area as the tray icon component uses it: one
// icon with a tip, added, changed and deleted, and the presses on it
// reported back as the Windows messages the component was written against.
#pragma once

#include <QIcon>
#include <QString>

#include <functional>

namespace traymessage {

// The icon's callback message (the first user message plus one) and the
// mouse messages it carries.
inline constexpr unsigned kIconCallback = 1025;
inline constexpr unsigned kLeftButtonDown = 513;
inline constexpr unsigned kLeftButtonUp = 514;
inline constexpr unsigned kLeftButtonDoubleClick = 515;
inline constexpr unsigned kRightButtonDown = 516;
inline constexpr unsigned kRightButtonUp = 517;
inline constexpr unsigned kMiddleButtonDown = 519;

}  // namespace traymessage

class NotificationArea {
public:
    using MessageHandler = std::function<void(unsigned message, unsigned mouseMessage)>;

    virtual ~NotificationArea() = default;

    // Whether the desktop has a notification area at all.
    virtual bool IsAvailable() const = 0;

    virtual void Add(const QIcon& icon, const QString& tip) = 0;
    virtual void Modify(const QIcon& icon, const QString& tip) = 0;
    virtual void Delete() = 0;

    // Where presses on the icon go; an empty handler stops them.
    virtual void SetMessageHandler(MessageHandler handler) = 0;
};
