#pragma once
// Hands one message to the desktop's mail program through xdg-email, which
// shows it to the user for sending.

#include <QStringList>

// The fields are "name=value" lines (names ignore case): "to" (one address),
// "subject", "body" and "attachment0", "attachment1", ... counted up to the
// first number whose field is missing or empty.
// Answers 0 when the message was handed over, 1 when there is no mail
// program to hand it to (nothing is sent then).
int ySendMail(const QStringList &fields);

// The xdg-email arguments for these fields (exposed for tests).
QStringList ySendMailArguments(const QStringList &fields);
