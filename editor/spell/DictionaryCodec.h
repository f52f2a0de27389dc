// A Hunspell dictionary's own character encoding, named by the SET line of
// its .aff file: words go to the dictionary in it and suggestions come back
// from it. The editor's text is Unicode; a dictionary may be UTF-8, KOI8-R,
// an ISO 8859 code page or a Windows one.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

class DictionaryCodec {
public:
    // `name` as Hunspell reports it: "UTF-8", "KOI8-R", "ISO8859-1",
    // "microsoft-cp1251"...
    explicit DictionaryCodec(const QString& name);
    ~DictionaryCodec();
    DictionaryCodec(const DictionaryCodec&) = delete;
    DictionaryCodec& operator=(const DictionaryCodec&) = delete;

    // False when the C library's iconv does not know the encoding.
    bool isValid() const;

    // Nothing when the encoding has no byte for one of the word's characters:
    // the dictionary cannot know such a word.
    std::optional<std::string> encode(const QString& word);
    QString decode(const std::string& bytes);

private:
    // UTF-8 is the editor's own; the others go through the C library's iconv,
    // which knows every encoding Hunspell does and says so when a character
    // has no byte.
    bool utf8_ = false;
    void* toDictionary_ = nullptr;    // iconv_t
    void* fromDictionary_ = nullptr;  // iconv_t
};
