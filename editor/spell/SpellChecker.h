// Spelling over Hunspell with several dictionaries at once (Russian and
// English): a word is wrong only when no dictionary knows it. Words the user
// skipped for this run or added to the personal list count as known.
//
// Loading the dictionaries takes a noticeable time, so a checker is built on
// a worker thread and then used from one thread only: it is not safe to use
// from two threads at once.
#pragma once

#include "spell/Dictionaries.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DictionaryCodec;
class Hunspell;

class SpellChecker {
public:
    // Dictionaries whose files Hunspell cannot read or whose encoding is
    // unknown are left out.
    explicit SpellChecker(const QList<DictionaryFiles>& files);
    ~SpellChecker();
    SpellChecker(const SpellChecker&) = delete;
    SpellChecker& operator=(const SpellChecker&) = delete;

    int dictionaryCount() const { return int(dictionaries_.size()); }

    bool isCorrect(const QString& word);

    // Up to `limit` corrections from all dictionaries, those written in the
    // word's own alphabet first, without repeats.
    QStringList suggestions(const QString& word, int limit);

    // From now on the word counts as known (skipped, or in the personal list).
    void accept(const QString& word);

private:
    struct Dictionary;
    bool knownToDictionaries(const QString& word);

    std::vector<std::unique_ptr<Dictionary>> dictionaries_;
    QSet<QString> accepted_;
    // The answers so far: the visible page is checked again after every
    // keystroke, nearly all of it the same words.
    QHash<QString, bool> known_;
};
