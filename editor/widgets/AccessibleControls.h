// What a screen reader is told beyond Qt's own accessible objects: the
// items of an HTML viewer (smileys, swatches, links) as its children, the
// clickable labels as links that can be pressed, and announcements of the
// messages the program shows in passing.
#pragma once

#include <QString>

class QWidget;

// Once per process, before the first accessible object is asked for; the
// viewer and the label call it themselves.
void InstallAccessibleControls();

// Drops the accessible object made for widget so far; the next one asked
// for is made anew, by the factories as they now decide.
void RenewAccessibleObject(QWidget* widget);

// Says message to a screen reader on behalf of source (the status bar or
// the label that shows it): an alert is raised, and source, unless it is a
// label (named by its text), takes the message as its name.
void Announce(QWidget* source, const QString& message);
