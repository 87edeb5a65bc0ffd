/*
 * Checks on real files where TyaResultWriter puts a step's results and which bytes end up there.
 * The fixture keeps one result list and one shared output state; source() ties both to a rule
 * section, from which a writer takes its path. Tests fill the list, call Write, and clear the list
 * before the next page, since writing appends whatever the list holds. The last two tests drive
 * TyaAppendedFiles directly, to see how it treats encodings and files that change between appends.
 */
#include "core/output/TyaResultWriter.h"
#include "core/items/TyaUrlList.h"
#include "core/output/TyaOutputState.h"

#include "LogCapture.h"
#include "QtPrinters.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {

// A file that cannot be opened gives an empty array and no failure here; the tests would then miss
// their rule sections.
QByteArray readFixture(const QString &name)
{
    QFile f(QStringLiteral(TRAWLEX_TEST_DATA "/results/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A package folder holding the fixture rule set, and an output folder.
class ResultWriter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This section is added at run time because its path lies in the temp folder, outside both
        // the package and the output folder. The output folder itself is not made here, which lets
        // a test check who creates it.
        const QByteArray extra = "\r\n[Elsewhere]\r\nSaveFile=" + tmp.file(QStringLiteral("other/x.csv")).toUtf8()
                                 + "\r\n";
        topRule = tmp.write(QStringLiteral("pkg/Rules.ini"), readFixture(QStringLiteral("Rules.ini")) + extra);
        outputPath = tmp.file(QStringLiteral("out"));
    }

    // The source points at the fixture's list rather than holding its items, so the list can be
    // refilled for the next writer. The output state is shared by each source made here.
    TyaWriterSource source(const QString &rule) const { return {&results, rule, topRule, outputPath, output, {}, nullptr}; }

    TempDir tmp;
    std::shared_ptr<TyaOutputState> output = std::make_shared<TyaOutputState>();
    QString topRule;
    QString outputPath;
    TyaUrlList results;
};

class UrlsWriter : public TyaResultWriter
{
public:
    using TyaResultWriter::TyaResultWriter;

protected:
    // Takes the place of the rule's own name: the section Plain, written to Plain.csv by the base
    // class, goes to Urls.csv here.
    QString DefaultFileName() const override { return QStringLiteral("Urls.csv"); }
};

TEST_F(ResultWriter, SaveFileLandsInTheOutputOrThePackageFolderOnly)
{
    const struct {
        const char *rule;
        const char *expected;  // relative to the temp folder; "" nothing written
        bool logged;
    } cases[] = {
        {"Links", "out/links.csv", false},
        {"Sub", "out/sub/pages.csv", false},
        {"Plain", "out/Plain.csv", false},
        {"Quiet", "", false},
        {"Package", "pkg/data/pkg.csv", false},
        // a refused name: the step's default file in the output folder
        {"Escape", "out/Escape.csv", true},
        {"PackageEscape", "out/PackageEscape.csv", true},
        {"Elsewhere", "out/Elsewhere.csv", true},
        {"Drive", "out/Drive.csv", true},
    };
    for (const auto &c : cases) {
        // A fresh capture for each case, so that a refusal logged for one rule is not counted for
        // the next.
        LogCapture log;
        TyaResultWriter writer(source(QString::fromLatin1(c.rule)));
        // An empty expectation stays an empty path; passed through tmp.file it would name
        // something inside the temp folder.
        const QString expected = *c.expected ? tmp.file(QString::fromLatin1(c.expected)) : QString();
        EXPECT_EQ(writer.SaveFile(), expected) << c.rule;
        EXPECT_EQ(!log.linesStartingWith(QStringLiteral("[Output file")).isEmpty(), c.logged) << c.rule;
    }

    UrlsWriter urls(source(QStringLiteral("Plain")));
    EXPECT_EQ(urls.DefSaveFile(), QStringLiteral("Urls.csv"));
    EXPECT_EQ(urls.SaveFile(), tmp.file(QStringLiteral("out/Urls.csv")));
}

TEST_F(ResultWriter, AppendsOneLinePerItemAcrossPages)
{
    // The quote inside the text is doubled in the CSV, while the quotes around the whole title 'q'
    // below are dropped. A fourth column is written only for the item that has a TitleEx.
    TyaStringItem *a = results.Add(QStringLiteral("a\"b"), QStringLiteral("t"));
    a->Suppers = QStringLiteral("s");
    results.Add(QStringLiteral("http://h/x"))->TitleEx = QStringLiteral("2024-01-02");

    TyaResultWriter first(source(QStringLiteral("Sub")));
    ASSERT_TRUE(first.Write()) << first.LastError().toStdString();
    // Without clearing, the second writer would append the first page's two lines again.
    results.Clear();
    results.Add(QStringLiteral("é"), QStringLiteral("'q'"));
    TyaResultWriter second(source(QStringLiteral("Sub")));
    ASSERT_TRUE(second.Write()) << second.LastError().toStdString();

    EXPECT_EQ(tmp.read(QStringLiteral("out/sub/pages.csv")),
              QByteArray("\"a\"\"b\",\"t\",\"s\"\r\n"
                         "\"http://h/x\",\"\",\"\",\"2024-01-02\"\r\n"
                         "\"\xC3\xA9\",\"q\",\"\"\r\n"));
}

// Both cases succeed without a file, but differ in the folder: Quiet leaves the disk untouched,
// while an empty list still gets its output folder made.
TEST_F(ResultWriter, NoSaveOrNoResultsWriteNoFile)
{
    results.Add(QStringLiteral("x"));
    TyaResultWriter quiet(source(QStringLiteral("Quiet")));
    EXPECT_TRUE(quiet.Write());
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("out"))));

    results.Clear();
    TyaResultWriter empty(source(QStringLiteral("Links")));
    EXPECT_TRUE(empty.Write());
    EXPECT_TRUE(QFileInfo(tmp.file(QStringLiteral("out"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("out/links.csv"))));
}

TEST_F(ResultWriter, RefusedPathWritesToTheDefaultFileInstead)
{
    results.Add(QStringLiteral("x"));
    for (const char *rule : {"Escape", "PackageEscape", "Elsewhere"}) {
        TyaResultWriter writer(source(QString::fromLatin1(rule)));
        EXPECT_TRUE(writer.Write());
        EXPECT_EQ(tmp.read(QStringLiteral("out/") + QLatin1String(rule) + QStringLiteral(".csv")),
                  QByteArray("\"x\",\"\",\"\"\r\n")) << rule;
    }
    // None of the places outside the output folder may have been written to, nor may the bare name
    // outside.csv turn up inside it.
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("outside.csv"))));
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("beside.csv"))));
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("other/x.csv"))));
    EXPECT_FALSE(QFileInfo::exists(tmp.file(QStringLiteral("out/outside.csv"))));
}

// JSON Lines keep every value exactly (the CSV drops quotes that enclose a
// whole value); a header row starts a new CSV file only.
TEST_F(ResultWriter, JsonLinesRoundTripAndHeaderRow)
{
    // Each value is awkward for one of the formats: enclosing quotes, a comma, a line break,
    // characters beyond Latin-1, a backslash with a tab.
    const QStringList values = {QStringLiteral("\"quoted\""), QStringLiteral("a, b"), QStringLiteral("line1\r\nline2"),
                                QStringLiteral("caf\u00e9 \u65e5\u672c \U0001F600"), QStringLiteral("back\\slash\ttab"),
                                QStringLiteral("'single'")};
    for (const QString &v : values)
        results.Add(v, v + QStringLiteral("-title"));
    // With both options on, a .jsonl file appears beside the CSV and the CSV starts with a header.
    // They are set on the shared state, before the writers are made.
    output->Options = {true, true};
    TyaResultWriter writer(source(QStringLiteral("Links")));
    const bool written = writer.Write();
    TyaResultWriter again(source(QStringLiteral("Links")));
    const bool writtenAgain = again.Write();
    ASSERT_TRUE(written && writtenAgain) << writer.LastError().toStdString();

    // Splitting at the line feed leaves the carriage return on each piece. One value holds a line
    // break itself, so pieces are not records, and only the header is counted.
    const QList<QByteArray> csv = tmp.read(QStringLiteral("out/links.csv")).split('\n');
    EXPECT_EQ(csv.front(), QByteArray("\"Text\",\"Title\",\"Suppers\"\r"));
    EXPECT_EQ(csv.count(QByteArray("\"Text\",\"Title\",\"Suppers\"\r")), 1);

    const QList<QByteArray> lines = tmp.read(QStringLiteral("out/links.jsonl")).split('\n');
    // JSON escapes line breaks, so here a line is a record: two passes over 6 values give 12
    // lines, plus the empty piece after the last break, 13 in all.
    ASSERT_EQ(lines.size(), 2 * values.size() + 1); // CR LF after each, nothing after the last
    for (qsizetype i = 0; i < 2 * values.size(); ++i) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(lines[i], &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i].toStdString();
        const QString v = values[i % values.size()];
        EXPECT_EQ(doc.object().value(u"Text").toString(), v);
        EXPECT_EQ(doc.object().value(u"Title").toString(), v + QStringLiteral("-title"));
    }
}

TEST_F(ResultWriter, UnwritableFileIsReported)
{
    // A folder in the file's place makes opening fail even for a user whom file permissions would
    // not stop.
    tmp.write(QStringLiteral("out/links.csv/blocker"), "x");  // a folder where the file belongs
    results.Add(QStringLiteral("x"));
    TyaResultWriter writer(source(QStringLiteral("Links")));
    EXPECT_FALSE(writer.Write());
    EXPECT_FALSE(writer.LastError().isEmpty());
}

// An existing file keeps its encoding; appending never rewrites its lines.
TEST(TyaAppendedFiles, KeepsTheEncodingOfAnExistingFile)
{
    TempDir tmp;
    TyaAppendedFiles files;
    const QStringList lines{QStringLiteral("\"ü\",\"b\",\"\"")};

    // The length is given because the bytes contain zeros, and the literal is split because
    // "\xFEa" would read the a as part of the hex number.
    const QString utf16 = tmp.write(QStringLiteral("le.csv"), QByteArray("\xFF\xFE" "a\0", 4));  // no line break
    ASSERT_TRUE(files.Append(utf16, lines));
    EXPECT_EQ(tmp.read(QStringLiteral("le.csv")),
              QByteArray("\xFF\xFE" "a\0\r\0\n\0\"\0\xFC\0\"\0,\0\"\0b\0\"\0,\0\"\0\"\0\r\0\n\0", 32));

    // The mark must stay single: the appended line follows in UTF-8 without another one.
    const QString bom = tmp.write(QStringLiteral("bom.csv"), "\xEF\xBB\xBFx\r\n");
    ASSERT_TRUE(files.Append(bom, lines));
    EXPECT_EQ(tmp.read(QStringLiteral("bom.csv")), QByteArray("\xEF\xBB\xBFx\r\n\"\xC3\xBC\",\"b\",\"\"\r\n"));

    // A legacy code page file becomes UTF-8 once instead of mixing encodings.
    const QString legacy = tmp.write(QStringLiteral("legacy.csv"), "caf\xE9\r\n");
    // The second append finds a file that is already UTF-8. Converting it again would turn the two
    // bytes C3 A9 into four.
    ASSERT_TRUE(files.Append(legacy, lines));
    ASSERT_TRUE(files.Append(legacy, lines));
    EXPECT_EQ(tmp.read(QStringLiteral("legacy.csv")),
              QByteArray("caf\xC3\xA9\r\n\"\xC3\xBC\",\"b\",\"\"\r\n\"\xC3\xBC\",\"b\",\"\"\r\n"));
}

// Appends after the first reuse what this process knows of the file; a file
// changed, replaced or removed by someone else meanwhile is read again.
TEST(TyaAppendedFiles, SeesChangesMadeByOthersBetweenAppends)
{
    TempDir tmp;
    TyaAppendedFiles files;
    const QString file = tmp.file(QStringLiteral("sub/x.csv"));
    const QStringList a{QStringLiteral("a")};
    const QStringList b{QStringLiteral("b")};
    ASSERT_TRUE(files.MakeFolderOf(file));
    ASSERT_TRUE(files.Append(file, a));
    ASSERT_TRUE(files.Append(file, b));
    EXPECT_EQ(tmp.read(QStringLiteral("sub/x.csv")), QByteArray("a\r\nb\r\n"));

    // Grown in place without a line break: the break comes first.
    {
        // The inner block closes the file, so the "c" is on disk before the next append looks at
        // it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("c");
    }
    ASSERT_TRUE(files.Append(file, a));
    EXPECT_EQ(tmp.read(QStringLiteral("sub/x.csv")), QByteArray("a\r\nb\r\nc\r\na\r\n"));

    // Replaced by a file with a byte-order mark (another inode).
    const QString other = tmp.write(QStringLiteral("other.csv"), QByteArray("\xFF\xFE" "z\0\r\0\n\0", 8));
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::rename(other, file));
    ASSERT_TRUE(files.Append(file, b));
    EXPECT_EQ(tmp.read(QStringLiteral("sub/x.csv")), QByteArray("\xFF\xFE" "z\0\r\0\n\0b\0\r\0\n\0", 14));

    // The folder removed: made again, the file starts anew with its header.
    ASSERT_TRUE(files.Append(file, a));
    ASSERT_TRUE(QDir(tmp.file(QStringLiteral("sub"))).removeRecursively());
    ASSERT_TRUE(files.MakeFolderOf(file));
    // The file before this one was UTF-16. The new one must be plain UTF-8, so nothing remembered
    // of the old encoding may carry over.
    ASSERT_TRUE(files.Append(file, b, nullptr, QStringLiteral("H")));
    EXPECT_EQ(tmp.read(QStringLiteral("sub/x.csv")), QByteArray("H\r\nb\r\n"));

    // Released between runs: the next append opens it again.
    files.Release();
    ASSERT_TRUE(files.Append(file, a));
    EXPECT_EQ(tmp.read(QStringLiteral("sub/x.csv")), QByteArray("H\r\nb\r\na\r\n"));

    // Lines counted per run: another run's object knows nothing of them.
    EXPECT_EQ(files.LineCounts().value(file), 7);
    // The 7 above are the lines passed to Append: a, b, a, b, a, b, a. The header and the c and z
    // written by others do not count, and neither removing the file nor Release sets the count
    // back.
    EXPECT_TRUE(TyaAppendedFiles().LineCounts().isEmpty());
}

} // namespace
