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
