/*
 * Judges words and proposes replacements by asking several Hunspell dictionaries. A word first
 * gets the plain apostrophe, then each dictionary's codec turns it into the bytes that dictionary
 * reads; suggestions come back through the same codec. Accepted words and remembered answers
 * outlive a call, and accepting a word drops the answers.
 */
#include "spell/SpellChecker.h"

#include "spell/DictionaryCodec.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <hunspell/hunspell.hxx>

struct SpellChecker::Dictionary {
    std::unique_ptr<Hunspell> hunspell;
    std::unique_ptr<DictionaryCodec> codec;
};

namespace {

// The dictionaries know the typewriter apostrophe.
QString Normalized(const QString& word) {
    QString normal = word;
    normal.replace(u'\u2019', u'\'');
    return normal;
}

// The first letter decides: "e-почта" counts as Latin, and digits or punctuation before that
// letter are passed over.
QChar::Script ScriptOf(const QString& word) {
    for (QChar c : word) {
        if (c.isLetter())
            return c.script();
    }
    return QChar::Script_Unknown;
}

}  // namespace

SpellChecker::SpellChecker(const QList<DictionaryFiles>& files) {
    for (const DictionaryFiles& file : files) {
        // Hunspell reports nothing for a file it cannot open: it just knows no words.
        if (!QFileInfo::exists(file.aff) || !QFileInfo::exists(file.dic))
            continue;
        auto dictionary = std::make_unique<Dictionary>();
        dictionary->hunspell = std::make_unique<Hunspell>(QFile::encodeName(file.aff).constData(),
                                                          QFile::encodeName(file.dic).constData());
        dictionary->codec = std::make_unique<DictionaryCodec>(
            QString::fromStdString(dictionary->hunspell->get_dict_encoding()));
        if (dictionary->codec->isValid())
            dictionaries_.push_back(std::move(dictionary));
    }
}

// Defined here because deleting a Dictionary needs its whole type, which the header only declares.
SpellChecker::~SpellChecker() = default;

bool SpellChecker::knownToDictionaries(const QString& word) {
    for (const auto& dictionary : dictionaries_) {
        // Without bytes the word counts as unknown to this dictionary, and the next one is asked.
        const std::optional<std::string> bytes = dictionary->codec->encode(word);
        if (bytes && dictionary->hunspell->spell(*bytes))
            return true;
    }
    return false;
}

bool SpellChecker::isCorrect(const QString& word) {
    const auto cached = known_.constFind(word);
    if (cached != known_.constEnd())
        return *cached;
    const QString normal = Normalized(word);
    // An accepted "слово" also covers "Слово", but an accepted "Слово" does not cover "слово".
    bool correct = accepted_.contains(normal) || accepted_.contains(normal.toLower()) ||
                   knownToDictionaries(normal);
    // A compound that no dictionary lists as a whole ("интернет-магазин",
    // "well-known") is right when each of its parts is.
    if (!correct && normal.contains(u'-')) {
        // One unknown part fails the word; the parts may be known to different dictionaries.
        correct = true;
        for (const QString& part : normal.split(u'-', Qt::SkipEmptyParts))
            correct = correct && (accepted_.contains(part) || knownToDictionaries(part));
    }
    known_.insert(word, correct);
    return correct;
}

QStringList SpellChecker::suggestions(const QString& word, int limit) {
    const QString normal = Normalized(word);
    std::vector<QStringList> lists;
    for (const auto& dictionary : dictionaries_) {
        QStringList list;
        if (const std::optional<std::string> bytes = dictionary->codec->encode(normal)) {
            for (const std::string& suggestion : dictionary->hunspell->suggest(*bytes))
                list.append(dictionary->codec->decode(suggestion));
        }
        lists.push_back(list);
    }
    // Each dictionary's best first, in turns, then the word's own alphabet
    // ahead of the others: "ошибка" for "ошипка" before an English guess.
    QStringList merged;
    // Lists {a, b, c} and {d} merge to a, d, b, c; the first rank that no list reaches ends the
    // loop.
    for (qsizetype rank = 0;; ++rank) {
        bool any = false;
        for (const QStringList& list : lists) {
            if (rank < list.size()) {
                any = true;
                if (!list[rank].isEmpty() && !merged.contains(list[rank]))
                    merged.append(list[rank]);
            }
        }
        if (!any)
            break;
    }
    const QChar::Script script = ScriptOf(normal);
    // The partition is stable, so both groups keep the order of turns. The cut to the limit comes
    // after it, or suggestions in the word's own alphabet could be lost to others.
    std::stable_partition(merged.begin(), merged.end(),
                          [script](const QString& s) { return ScriptOf(s) == script; });
    return merged.mid(0, limit);
}

void SpellChecker::accept(const QString& word) {
    accepted_.insert(Normalized(word));
    // All answers go, not just this word's: a compound such as "foo-bar" may have been judged
    // wrong because of it.
    known_.clear();
}
