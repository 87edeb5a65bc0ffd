/*
 * Prints the program name and version and exits with 0, either without arguments or with --version
 * anywhere among them; other arguments give exit code 2.
 */
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Trawlex"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TRAWLEX_VERSION));
    const QStringList args = app.arguments();
    // The list starts with the program's own name, so a size of 1 means no arguments.
    if (args.contains(QStringLiteral("--version")) || args.size() <= 1) {
        std::printf("Trawlex %s\n", TRAWLEX_VERSION);
        return 0;
    }
    std::fprintf(stderr, "trawlex: unknown arguments\n");
    return 2;
}
