/*
 * Converts words between Unicode and a dictionary's encoding. The constructor opens one converter
 * for each direction, or none for UTF-8, where the strings convert directly. Both directions share
 * one helper that uses UTF-8 bytes on the Unicode side and gives all of the text or nothing.
 */
#include "spell/DictionaryCodec.h"

#include <iconv.h>

namespace {

// Hunspell's names as Qt and iconv spell them.
QByteArray CommonName(const QString& name) {
    QString common = name.trimmed();
    if (common.startsWith(u"microsoft-", Qt::CaseInsensitive))
        common = common.mid(10);  // "microsoft-cp1251" is "cp1251"
    if (common.isEmpty())
        common = u"ISO8859-1"_qs;  // Hunspell's own default
    return common.toLatin1();
}

const iconv_t kNoIconv = reinterpret_cast<iconv_t>(-1);

// Turns iconv's failure value, which is -1 and not null, into null, so that the rest of the class
// needs only null checks.
void* OpenIconv(const QByteArray& to, const QByteArray& from) {
    iconv_t cd = iconv_open(to.constData(), from.constData());
    return cd == kNoIconv ? nullptr : cd;
}

// Every character converted, or nothing.
std::optional<QByteArray> RunIconv(void* handle, QByteArrayView in) {
    auto cd = static_cast<iconv_t>(handle);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh start for each word
    // "да" is 4 bytes in UTF-8, so the buffer gets 24. In KOI8-R it fills 2, which leaves 22 in
    // outLeft, and the result is cut to 2. Should the room ever run out, iconv fails and nothing
    // is returned.
    QByteArray out(in.size() * 4 + 8, Qt::Uninitialized);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = size_t(in.size());
    char* outPtr = out.data();
    size_t outLeft = size_t(out.size());
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
        return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

}  // namespace

DictionaryCodec::DictionaryCodec(const QString& name) {
    const QByteArray common = CommonName(name);
    const QString upper = QString::fromLatin1(common).toUpper();
    if (upper == "UTF-8" || upper == "UTF8") {
        utf8_ = true;
        return;
    }
    // iconv_open takes the target encoding first, then the source.
    toDictionary_ = OpenIconv(common, "UTF-8");
    fromDictionary_ = OpenIconv("UTF-8", common);
}

DictionaryCodec::~DictionaryCodec() {
    // Either handle may be null: both for UTF-8, or one whose opening failed.
    for (void* handle : {toDictionary_, fromDictionary_}) {
        if (handle != nullptr)
            iconv_close(static_cast<iconv_t>(handle));
    }
}

bool DictionaryCodec::isValid() const {
    return utf8_ || (toDictionary_ != nullptr && fromDictionary_ != nullptr);
}

std::optional<std::string> DictionaryCodec::encode(const QString& word) {
    if (utf8_)
        return word.toStdString();
    if (toDictionary_ == nullptr)
        return std::nullopt;
    const std::optional<QByteArray> bytes = RunIconv(toDictionary_, word.toUtf8());
    if (!bytes)
        return std::nullopt;
    return bytes->toStdString();
}

QString DictionaryCodec::decode(const std::string& bytes) {
    if (utf8_)
        return QString::fromStdString(bytes);
    if (fromDictionary_ == nullptr)
        return {};
    const std::optional<QByteArray> utf8 =
        RunIconv(fromDictionary_, QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    // A failed conversion gives an empty string, the same as empty input does.
    return utf8 ? QString::fromUtf8(*utf8) : QString();
}
