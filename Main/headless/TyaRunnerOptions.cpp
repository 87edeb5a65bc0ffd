#include "TyaRunnerOptions.h"

namespace {

bool readNumber(const QStringList &args, int &i, qint64 minimum, qint64 &out, QString &error)
{
    const QString name = args[i];
    if (i + 1 >= args.size()) {
        error = QStringLiteral("%1 needs a number").arg(name);
        return false;
    }
    bool ok = false;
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
            options.Threads = int(qMin<qint64>(number, 1024));
        } else if (arg == QLatin1String("--parallel")) {
            if (!readNumber(args, i, 1, number, options.Error))
                return options;
            options.Parallel = int(qMin<qint64>(number, 1024));
        } else if (arg == QLatin1String("--chunk")) {
            if (!readNumber(args, i, 0, number, options.Error))
                return options;
            options.ChunkBytes = number;
        } else {
            options.Error = QStringLiteral("Unknown argument: %1").arg(arg);
            return options;
        }
    }
    if (options.RunMode == TyaRunnerOptions::Download && options.Urls.isEmpty())
        options.Error = QStringLiteral("--download needs at least one URL");
    else if (options.RunMode == TyaRunnerOptions::None)
        options.Error = QStringLiteral("Nothing to do");
    return options;
}

QString yRunnerUsage()
{
    return QStringLiteral(
        "Usage: trawlex-run --download <url>... [--output <folder>] [--threads N] [--chunk BYTES]\n"
        "                   [--parallel N]\n"
        "  --download   files to fetch (HTTP, HTTPS, FTP); an interrupted run resumes\n"
        "  --output     folder for the files (default: the current folder)\n"
        "  --threads    connections per file (default 12)\n"
        "  --chunk      bytes per request (default 102400; 0: one request per file)\n"
        "  --parallel   files at the same time (default 20)\n");
}
