// The external browser: the Браузер command chooses the program and keeps
// its path in the settings file; the speed bar's browser button starts it
// on the forum's home page.
#pragma once

class QWidget;
class Settings;

// Asks for the program (parent: the chooser's window); a failed write of the
// settings file is reported in a box.
void ChooseBrowser(QWidget* parent, Settings& settings);

// Read on every press, so a browser just chosen starts at once. The path is
// one program name and the address one argument: nothing goes through a
// shell. A failed start ("nil" before any choice) says nothing.
void StartBrowser(const Settings& settings);
