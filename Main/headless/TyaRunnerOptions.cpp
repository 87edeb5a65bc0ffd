/*
 * Turns the words of a download command line into a TyaRunnerOptions in one pass.
 * yParseRunnerOptions walks the words by index, readNumber takes whole numbers and yParseRate
 * takes speeds with a unit. A bad word returns at once with Error set and the fields read so far
 * kept, so RunMode may already be Download and Error has to be tested first. What needs the whole
 * line, such as a missing URL, is checked after the loop.
 */
#include "TyaRunnerOptions.h"

namespace {

// Expects i on the option and leaves it on the value, so the caller's loop goes on behind it. On
// failure out is untouched. The minimum itself is accepted: with 1, --threads 1 passes and
// --threads 0 is an error.
bool readNumber(const QStringList &args, int &i, qint64 minimum, qint64 &out, QString &error)
{
    const QString name = args[i];
    if (i + 1 >= args.size()) {
        error = QStringLiteral("%1 needs a number").arg(name);
        return false;
    }
    bool ok = false;
    // ok turns false for an empty word, for trailing letters and for a number beyond 64 bits. From
    // here args[i] is the value, which is why the option's name was copied first.
    const qint64 value = args[++i].toLongLong(&ok);
    if (!ok || value < minimum) {
        error = QStringLiteral("%1: \"%2\" is not a number of at least %3").arg(name, args[i]).arg(minimum);
        return false;
    }
    out = value;
    return true;
}

} // namespace

TyaRunnerOptions yParseRunnerOptions(const QStringList &arguments)
{
    TyaRunnerOptions options;
    const QStringList args = arguments.mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        qint64 number = 0;
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.RunMode = TyaRunnerOptions::Help;
            return options;
        } else if (arg == QLatin1String("--download")) {
            options.RunMode = TyaRunnerOptions::Download;
            // With no word to take, the list just stays empty; the check after the loop reports
            // it.
            while (i + 1 < args.size() && !args[i + 1].startsWith(QLatin1String("--")))
                options.Urls << args[++i];
        } else if (arg == QLatin1String("--output")) {
            if (i + 1 >= args.size()) {
                options.Error = QStringLiteral("--output needs a folder");
                return options;
            }
            options.OutputFolder = args[++i];
        } else if (arg == QLatin1String("--threads")) {
            if (!readNumber(args, i, 1, number, options.Error))
                return options;
            // Larger counts are lowered to 1024 without an error. The minimum is taken in 64 bits
            // before the cast, as 5000000000 would not fit an int.
            options.Threads = int(qMin<qint64>(number, 1024));
        } else if (arg == QLatin1String("--parallel")) {
            if (!readNumber(args, i, 1, number, options.Error))
                return options;
            options.Parallel = int(qMin<qint64>(number, 1024));
        } else if (arg == QLatin1String("--limit-rate") || arg == QLatin1String("--limit-rate-each")) {
            // Looks ahead without moving i. The -1 for a missing word and the -1 for an unreadable
            // rate share one message, and i moves on only after success.
            const qint64 rate = i + 1 < args.size() ? yParseRate(args[i + 1]) : -1;
            if (rate < 0) {
                options.Error = QStringLiteral("%1 needs a rate such as 500k or 2M").arg(arg);
                return options;
            }
            ++i;
            (arg == QLatin1String("--limit-rate") ? options.LimitRate : options.LimitRateEach) = rate;
        } else if (arg == QLatin1String("--per-host")) {
            // The minimum is 0 here because 0 means no cap.
            if (!readNumber(args, i, 0, number, options.Error))
                return options;
            options.PerHost = int(qMin<qint64>(number, 1024));
        } else if (arg == QLatin1String("--chunk")) {
            if (!readNumber(args, i, 0, number, options.Error))
                return options;
            options.ChunkBytes = number;
        } else {
            options.Error = QStringLiteral("Unknown argument: %1").arg(arg);
            return options;
        }
    }
    // Help has returned earlier, so None means that no mode was named: --threads 4 alone ends as
    // "Nothing to do".
    if (options.RunMode == TyaRunnerOptions::Download && options.Urls.isEmpty())
        options.Error = QStringLiteral("--download needs at least one URL");
    else if (options.RunMode == TyaRunnerOptions::None)
        options.Error = QStringLiteral("Nothing to do");
    return options;
}

qint64 yParseRate(const QString &text)
{
    QString t = text.trimmed().toLower();
    // The b goes first so that the unit letter is last: 500KB becomes 500kb, then 500k, and gives
    // 500 * 1024 = 512000.
    if (t.endsWith(u'b'))
        t.chop(1);
    double unit = 1;
    if (t.endsWith(u'k'))
        unit = 1024;
    else if (t.endsWith(u'm'))
        unit = 1024.0 * 1024;
    else if (t.endsWith(u'g'))
        unit = 1024.0 * 1024 * 1024;
    // A unit above 1 means that a letter was found and has to go before the number is read.
    if (unit > 1)
        t.chop(1);
    bool ok = false;
    const double value = t.toDouble(&ok);
    // Empty text fails the conversion and gives -1. The limit of 1e15 applies after the unit and
    // lies far below the largest qint64, about 9.2e18.
    if (!ok || value < 0 || value * unit > 1e15)
        return -1;
    // The cast drops the fraction: 0.1k is 102.4 and gives 102.
    return qint64(value * unit);
}

QString yRunnerUsage()
{
    return QStringLiteral(
        "Usage: trawlex-run --download <url>... [--output <folder>] [--threads N] [--chunk BYTES]\n"
        "                   [--parallel N] [--limit-rate RATE] [--limit-rate-each RATE] [--per-host N]\n"
        "  --download   files to fetch (HTTP, HTTPS, FTP); an interrupted run resumes\n"
        "  --output     folder for the files (default: the current folder)\n"
        "  --threads    connections per file (default 12)\n"
        "  --chunk      bytes per request (default 102400; 0: one request per file)\n"
        "  --parallel   files at the same time (default 20)\n"
        "  --limit-rate       speed of all files together, bytes/s (500k, 2M; default: none)\n"
        "  --limit-rate-each  speed of each file (default: none)\n"
        "  --per-host   connections to one host across files (default: no cap)\n");
}
