// How much more memory this process can have, asked before a large text
// goes where an allocation failure cannot be survived: Qt's text engine
// goes on with what it could not get and crashes, so a text too large for
// the memory there is must be refused before it goes in, not caught after.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace memoryroom {

// The bytes still to be had: the least of the address space left under the
// process's limit (RLIMIT_AS less what is mapped now) and the memory the
// system has available (MemAvailable). nullopt when neither is known.
std::optional<qint64> Available();

// Whether `bytes` more fit into what is available; true when that is not known.
bool Fits(qint64 bytes);

// A size as the messages give it: "850 КБ", "10,5 МБ", "1,2 ГБ".
QString SizeCaption(qint64 bytes);

// Tests: the bytes Available() reports in place of the process's own
// figures; std::nullopt goes back to them.
void OverrideAvailableForTesting(std::optional<qint64> bytes);

}  // namespace memoryroom
