// The program speaks Russian whatever the desktop's language. Qt's own texts
// (the file, font and colour dialogs, standard buttons, the editor's
// built-in menus) come from Qt's Russian translations, which Debian ships in
// qt6-translations-l10n.
#pragma once

class QCoreApplication;

// Makes Russian the default locale and installs Qt's Russian translations
// from Qt's translations folder. Returns false when they are not installed;
// Qt's texts then stay in English.
bool UseRussianQt(QCoreApplication& app);

// The file dialog writes dates in the system locale, not the default one, and
// Qt reads the system locale from the environment once. Called before the
// application object exists, this makes that read see Russian dates; the
// environment is put back at once, so programs started from here (the
// browser) keep the desktop's own.
void ReadSystemDatesAsRussian();
