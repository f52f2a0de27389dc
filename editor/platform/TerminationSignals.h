// The signals that end a program without asking it (SIGTERM at a shutdown
// without a session manager, SIGHUP when its terminal closes, SIGINT from
// Ctrl+C), turned into a Qt signal on the event loop, so that the program
// can save and close as it does when its window is closed. The handler only
// writes the signal's number into a pipe; everything else happens later, on
// the user-interface thread.
#pragma once

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object at a time.
    explicit TerminationSignals(QObject* parent = nullptr);
    // Gives the signals back their default action.
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};
