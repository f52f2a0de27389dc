#include "platform/IniFile.h"

#include "platform/Cp1251.h"
#include "platform/FileError.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

namespace {

constexpr qsizetype kMaxStringLength = 2047;
constexpr qint64 kMaxFileSize = 1024 * 1024;

QList<QByteArray> SplitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.append(bytes.mid(start, i - start));
            i += (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

// The file as raw lines, so that a write leaves every line it does not
// touch byte for byte as it was.
// Reading never fails: a file that is missing or cannot be read has no keys.
// A write must not take an unreadable file for an empty one and overwrite it,
// so it asks for the reason.
std::optional<QList<QByteArray>> LoadLines(const QString& fileName, QString* failure) {
    // Only a missing file (or a link to one) is an empty one: a link that
    // leads round in a loop is there, and a write would replace it.
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0) {
        if (errno == ENOENT)
            return QList<QByteArray>();
        if (failure)
            *failure = QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    // Every read reads the whole file: a settings file is a few kilobytes,
    // and one of 100 MB held the start up for minutes. Taken for unreadable.
    if (const qint64 size = QFileInfo(fileName).size(); size > kMaxFileSize) {
        if (failure)
            *failure = u"Файл настроек слишком велик: %1 КБ, наибольший размер — %2 КБ."_qs
                           .arg(size / 1024)
                           .arg(kMaxFileSize / 1024);
        return std::nullopt;
    }
    try {
        const QByteArray bytes = wholefile::Read(fileName);
        // A settings file is text; one with zero bytes is something else
        // (a UTF-16 file, a file the disk lost to zeros) that a write would
        // spoil by rewriting its lines.
        if (bytes.contains('\0')) {
            if (failure)
                *failure =
                    u"Это не текстовый файл настроек. Переименуйте или удалите его, "
                    u"и программа создаст новый."_qs;
            return std::nullopt;
        }
        return SplitLines(bytes);
    } catch (const FileError& error) {
        if (failure)
            *failure = error.reason();
        return std::nullopt;
    }
}

std::optional<QString> SectionName(const QByteArray& line) {
    const QString text = cp1251::Decode(line).trimmed();
    if (!text.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = text.indexOf(u']');
    return text.mid(1, close < 0 ? -1 : close - 1).trimmed();
}

struct KeyLine {
    QString key;
    QString value;
};

std::optional<KeyLine> SplitKeyLine(const QByteArray& line) {
    const QString text = cp1251::Decode(line);
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0 || text.trimmed().startsWith(u'['))
        return std::nullopt;
    return KeyLine{text.left(eq).trimmed(), text.mid(eq + 1)};
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a section is: the index of its header line and one past its last line.
struct SectionSpan {
    qsizetype header = -1;
    qsizetype end = -1;
};

std::optional<SectionSpan> FindSection(const QList<QByteArray>& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = SectionName(lines[i]);
        if (!name || !SameName(*name, section))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && !SectionName(lines[end]))
            ++end;
        return SectionSpan{i, end};
    }
    return std::nullopt;
}

qsizetype FindKey(const QList<QByteArray>& lines, const SectionSpan& span, const QString& key) {
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const auto entry = SplitKeyLine(lines[i]);
        if (entry && SameName(entry->key, key))
            return i;
    }
    return -1;
}

std::optional<QString> RawValue(const QString& fileName, const QString& section,
                                const QString& key) {
    const auto loaded = LoadLines(fileName, nullptr);
    if (!loaded)
        return std::nullopt;
    const auto span = FindSection(*loaded, section);
    if (!span)
        return std::nullopt;
    const qsizetype index = FindKey(*loaded, *span, key);
    if (index < 0)
        return std::nullopt;
    return SplitKeyLine((*loaded)[index])->value;
}

QString Unquote(const QString& value) {
    QString text = value.trimmed();
    if (text.size() >= 2) {
        const QChar first = text.front();
        if ((first == u'"' || first == u'\'') && text.back() == first)
            text = text.mid(1, text.size() - 2);
    }
    return text;
}

int DigitValue(char16_t ch) {
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    return -1;
}

// Decimal with an optional sign, or 0x hexadecimal of up to 32 bits taken as
// a signed number (so 0xFF000008 reads as the colour -16777208).
std::optional<int> ParseInteger(QStringView text) {
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'-' || text.front() == u'+')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    const bool hex = text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
    if (hex)
        text = text.mid(2);
    if (text.isEmpty())
        return std::nullopt;
    const int base = hex ? 16 : 10;
    qint64 magnitude = 0;
    for (QChar ch : text) {
        const int digit = DigitValue(ch.unicode());
        if (digit < 0 || digit >= base)
            return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > 0xFFFFFFFFLL)
            return std::nullopt;
    }
    if (hex) {
        const auto bits = static_cast<qint32>(static_cast<quint32>(magnitude));
        return negative ? static_cast<int>(-static_cast<qint64>(bits)) : bits;
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

// A line break inside a name or value would split its line in two.
QString OneLine(const QString& text) {
    QString result = text;
    result.remove(u'\r');
    result.remove(u'\n');
    return result;
}

void SaveLines(const QString& fileName, const QList<QByteArray>& lines) {
    QByteArray bytes;
    for (const QByteArray& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    wholefile::Write(fileName, bytes);
}

}  // namespace

IniFile::IniFile(const QString& fileName) : fileName_(fileName) {}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    const auto value = RawValue(fileName_, section, key);
    if (!value)
        return defaultValue;
    return ParseInteger(Unquote(*value)).value_or(defaultValue);
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const auto value = RawValue(fileName_, section, key);
    if (!value)
        return defaultValue;
    return Unquote(*value).left(kMaxStringLength);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    QString failure;
    auto loaded = LoadLines(fileName_, &failure);
    if (!loaded)
        throw FileError(FileError::Operation::Write, fileName_, failure);
    QList<QByteArray>& lines = *loaded;

    const QString sectionText = OneLine(section);
    const QString keyText = OneLine(key);
    const QByteArray valueBytes = cp1251::EncodeLossy(OneLine(value));

    if (const auto span = FindSection(lines, sectionText)) {
        const qsizetype index = FindKey(lines, *span, keyText);
        if (index >= 0) {
            // Keep the key as the file spells it; only the value changes.
            const QByteArray& old = lines[index];
            lines[index] = old.left(old.indexOf('=') + 1) + valueBytes;
        } else {
            // After the section's last non-blank line, so that blank lines
            // before the next section stay where they are.
            qsizetype at = span->end;
            while (at > span->header + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, cp1251::EncodeLossy(keyText) + '=' + valueBytes);
        }
    } else {
        lines.append('[' + cp1251::EncodeLossy(sectionText) + ']');
        lines.append(cp1251::EncodeLossy(keyText) + '=' + valueBytes);
    }
    SaveLines(fileName_, lines);
}
