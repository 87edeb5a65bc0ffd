#include "shared/ySendMail.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString fieldValue(const QStringList &fields, const QString &name)
{
    for (const QString &line : fields) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QStringView key = eq < 0 ? QStringView(line) : QStringView(line).first(eq);
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : line.mid(eq + 1);
    }
    return {};
}

} // namespace

QStringList ySendMailArguments(const QStringList &fields)
{
    QStringList args{QStringLiteral("--utf8")};
    const QString subject = fieldValue(fields, QStringLiteral("subject"));
    if (!subject.isEmpty())
        args << QStringLiteral("--subject") << subject;
    const QString body = fieldValue(fields, QStringLiteral("body"));
    if (!body.isEmpty())
        args << QStringLiteral("--body") << body;
    for (int i = 0;; ++i) {
        const QString file = fieldValue(fields, QStringLiteral("attachment%1").arg(i));
        if (file.isEmpty())
            break;
        args << QStringLiteral("--attach") << file;
    }
    // The recipient goes in as a mailto: address with everything but the
    // plain address characters percent-encoded, so it can neither read as an
    // option nor add header fields ("?cc=", "&attach=") of its own.
    const QString to = fieldValue(fields, QStringLiteral("to"));
    if (!to.isEmpty())
        args << QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(to, "@+"));
    return args;
}

int ySendMail(const QStringList &fields)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty())
        return 1;
    return QProcess::startDetached(program, ySendMailArguments(fields)) ? 0 : 1;
}
