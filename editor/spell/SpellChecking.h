// Spell checking in the editor as the user meets it: the on/off switch of
// the Options menu, the underlines, and the spelling items of the editor's
// context menu (suggestions, "Пропустить", "Добавить в словарь").
//
// Start-up is not held up: the dictionaries are only looked for at once;
// they load on a worker thread once the editor has been drawn, and only when
// checking is wanted. Until they are loaded nothing is underlined.
#pragma once

#include "spell/Dictionaries.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTextCursor>

#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;
class QThread;
class SpellChecker;
class SpellUnderliner;

class SpellChecking : public QObject {
    Q_OBJECT

public:
    struct Places {
        QStringList dictionaryFolders = DefaultDictionaryFolders();
        QStringList dictionaryNames = DefaultDictionaryNames();
        QString personalWords;  // the user's word list
    };

    // `wanted`: the user's choice as the settings file keeps it.
    SpellChecking(QPlainTextEdit* editor, const Places& places, bool wanted,
                  QObject* parent = nullptr);
    ~SpellChecking() override;

    // Makes `toggle` the on/off switch; with no dictionary it is greyed and
    // its hint names the package to install.
    void bindToggle(QAction* toggle);

    // The choice to store: kept as it was while no dictionary is installed,
    // so that installing one brings checking back as the user left it.
    bool wanted() const { return wanted_; }
    bool available() const { return !dictionaries_.isEmpty(); }
    // Dictionaries loaded and checking on.
    bool active() const;
    // The dictionaries are being read on their own thread.
    bool loading() const { return loader_ != nullptr; }
    void setWanted(bool wanted);

    // Puts the spelling items for the misspelt word under a point of the
    // editor's viewport at the top of `menu`, in place of the ones put there
    // for the menu's last showing; puts none elsewhere.
    void addMenuItems(QMenu* menu, const QPoint& viewportPoint);

    SpellUnderliner* underliner() const { return underliner_; }

signals:
    // The dictionaries are loaded.
    void ready();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startLoading();
    void takeLoaded();
    void replaceWord(const QTextCursor& word, const QString& replacement);
    void skipWord(const QString& word);
    void addWord(const QString& word);

    QPlainTextEdit* editor_;
    Places places_;
    QList<DictionaryFiles> dictionaries_;
    bool wanted_;
    QAction* toggle_ = nullptr;
    SpellUnderliner* underliner_;
    std::unique_ptr<SpellChecker> checker_;
    QList<QAction*> menuItems_;

    // Filled by the loading thread; taken over once it has finished.
    QThread* loader_ = nullptr;
    std::unique_ptr<SpellChecker> loaded_;
    QStringList loadedWords_;
    QString loadError_;         // why the word list was not read
    bool outOfMemory_ = false;  // the dictionaries did not fit into memory
};
