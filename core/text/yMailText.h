#pragma once
// Pulling a mail address out of a free text, as the mail procedures do.

#include <QString>

// Plausibility test: an "@" that is not only the first character, and a ".".
bool yIsMailText(const QString &text);

// Scans text for one address. Strict mode restarts the local part after a
// character that cannot belong to it; lenient mode drops such characters.
// The address must end in a known top-level domain; "" when none is found.
QString ExtractMail(const QString &text, bool lenient);
