/*
 * Checks a rule set and the rule files of its steps without fetching a page, and collects what it
 * finds as a list of problems. Checker::Run goes through the rule set's sections and options
 * first, then through each step's keys and its rule file; its helpers append to one shared list
 * through Add, so problems stand in the order found. Unknown names are compared with the tables of
 * known names by edit distance to offer a likely spelling. The same comparison is open to other
 * callers through yNearestRuleSection and yNearestRuleKey, and yRuleCheckStatus reduces the list
 * to one number.
 */
#include "core/pagekinds/yRuleCheck.h"

#include "core/rules/TyaConditionLine.h"
#include "core/rules/yResultParams.h"
#include "core/rules/yRuleFile.h"
#include "shared/TyaIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <climits>

namespace {

// Splits at single spaces only. Where a table is written as several joined literals, each but the
// last needs a trailing space, or two names run together into one.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

const QStringList &optionKeys()
{
    static const QStringList keys = words("Visible DisplayName RuleIndex Predefined StandardLinks DecodeEntities MaxPagesPerHost HostDelay RobotsTxt RetryAfter");
    return keys;
}

const QStringList &stepKeys()
{
    static const QStringList keys = words(
        "RuleType ParseType Output OutputLog CheckURL MultiMode Depth ThreadCount UseCookie UseReferer UseHead "
        "UseRedirects WriteToFile RetryCount UseDecode NoSave SaveFile DisplayName Verify URLVerify JsonLines "
        "Render RenderWaitFor RenderTimeout RenderQuiet RenderScroll RenderPages");
    return keys;
}

// The rule items the engine and its page kinds ask for by name.
const QStringList &ruleItemNames()
{
    // Built once, on first use. The order counts too: yNearestName keeps the first of equally near
    // names.
    static const QStringList names = [] {
        QStringList n = words(
            "EmptyElement TextDequoted SupperMode TextSepStr Suppers SuppersSepStr BannedStr LimitedCount ItemText "
            "ItemTitle ItemDate ItemTime ItemTextValue ItemTitleValue ItemCheck ResultCheck Disabled CustomItems "
            "PageFmtStr PageFmtSign PageCalcStr StartIndex DeleteSign PlusZero Max Items ListItemStart ListItemEnd "
            "TextStart TextEnd TextGet GetText GetTitle GetTitleEx ReGet ReGetFile ReGetFinal ReGetIndex ReGetSign "
            "NextUrl ValueList Options Fields Files");
        const QStringList machine = words("Start End ItemStart ItemEnd ItemTextStart ItemTextEnd ItemTitleStart "
                                          "ItemTitleEnd ItemTitleEx ItemTitleCheck TextGetEnd ItemGetText OutputIndex "
                                          "OutputType");
        // Gives each machine name twice, plain and with the prefix, such as ItemStart and
        // URLItemStart.
        for (const char *prefix : {"", "URL"})
            for (const QString &m : machine)
                n << QLatin1String(prefix) + m;
        // Gives 4 x 8 names, from TotalPage and TotalPageStart to HtmlItemValue.
        for (const char *prefix : {"TotalPage", "TotalCount", "PerPageCount", "HtmlItem"})
            for (const char *suffix : {"", "Start", "End", "TextStart", "TextEnd", "TextGet", "Calc", "Value"})
                n << QLatin1String(prefix) + QLatin1String(suffix);
        return n;
    }();
    return names;
}

// Keys with one value: a second one is never read.
const QStringList &singleValueKeys()
{
    // In rule items only these keys are tested for repetition, since condition lines may name the
    // same parameter several times.
    static const QStringList keys = words("Value Or ItemListIndex ItemListName GetText GetTextProc DefaultValue Unique "
                                          "CheckValue CheckTextProc Fixed Name Check @File Limited LimitedCheck");
    return keys;
}

// Keys of rule items that are not condition lines, and the parameters a
// condition line may name.
const QStringList &ruleKeys()
{
    static const QStringList keys = [] {
        QStringList k = singleValueKeys();
        k << words("PrevText PrevAttriName PrevAttri PrevElementName PrevElement CurText Text Url CurUrl ParentUrl "
                   "ParentTitle Suppers Host URLHost Parent AttriName Attri Element ElementName CurItemText ItemText "
                   "SupperText CurItemTitle ItemTitle CurItem SupperItem UrlLimited InternalUrl IUrl ExternalUrl EUrl "
                   "IsEmpty Now Date CurUrlExt SaveIndex FileIndex ReGet ReGetFile ReGetFinal ReGetIndex ReGetSign "
                   "IsLink NumStart Quoted OnlyOnce IsList Ended NextUrl Share ValueList AddTags GetTags");
        k << ruleItemNames();
        return k;
    }();
    return keys;
}

// Sections whose keys are not condition lines.
bool isListSection(const QString &name)
{
    static const QStringList lists = words("ResultCheck CustomItems Items Fields Files Options");
    return lists.contains(name, Qt::CaseInsensitive);
}

// Levenshtein distance without regard to case: an insertion, a deletion and a replacement cost 1
// each, so "Ouput" to "Output" is 1 and two swapped letters cost 2. One row is enough: after round
// i, row[j] is the distance between the first i letters of x and the first j of y.
int editDistance(const QString &a, const QString &b)
{
    const QString x = a.toCaseFolded();
    const QString y = b.toCaseFolded();
    std::vector<int> row(size_t(y.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            // The old row[j] is saved before it is overwritten, because the next column needs it
            // as its diagonal.
            const int up = row[size_t(j)];
            row[size_t(j)] = std::min({up + 1, row[size_t(j - 1)] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row.back();
}

// Meant for one run: FProblems and FCheckedFiles only grow and are never reset.
class Checker
{
public:
    explicit Checker(const QString &ruleSet) : FRuleSet(ruleSet), FFolder(QFileInfo(ruleSet).absolutePath()) {}
    std::vector<TyaRuleProblem> Run();

private:
    void Add(TyaRuleProblem::Severity level, const QString &file, const QString &section, const QString &text)
    {
        FProblems.push_back({level, Shown(file), section, text});
    }
    // Paths below the rule set's folder are shown relative to it, others as they were passed in.
    // The slash in the test keeps a folder "rules2" from counting as part of "rules".
    QString Shown(const QString &file) const
    {
        const QString absolute = QFileInfo(file).absoluteFilePath();
        return absolute.startsWith(FFolder + QLatin1Char('/')) ? absolute.mid(FFolder.size() + 1) : file;
    }
    void CheckDuplicates(const QString &file, const TyaIniFile::Section &section, bool everyKey);
    void CheckNumber(const TyaIniFile &ini, const QString &section, const QString &key, qint64 low, qint64 high,
                     const QString &why);
    void CheckStep(const TyaIniFile &ini, const QString &step);
    void CheckRuleFile(const QString &step, const QString &file);

    QString FRuleSet;
    QString FFolder;
    std::vector<TyaRuleProblem> FProblems;
    // Rule files already checked; steps that share one get its problems reported once.
    QSet<QString> FCheckedFiles;
};

// Reports a repeated key once, at its second appearance: of three Value lines the second gives the
// warning and the third is silent. Lines without an equals sign do not count. everyKey is for
// sections whose keys are not condition lines, where any repetition is worth a warning.
void Checker::CheckDuplicates(const QString &file, const TyaIniFile::Section &section, bool everyKey)
{
    QSet<QString> seen;
    QSet<QString> told;
    for (const TyaIniFile::Key &key : section.keys) {
        if (!key.hasEquals)
            continue;
        const QString folded = key.name.toCaseFolded();
        if (!everyKey && !singleValueKeys().contains(key.name, Qt::CaseInsensitive))
            continue;
        if (seen.contains(folded) && !told.contains(folded)) {
            told.insert(folded);
            Add(TyaRuleProblem::Warning, file, section.name,
                QStringLiteral("%1 is given more than once; only the first value is used").arg(key.name));
        }
        seen.insert(folded);
    }
}

// A missing key gives no problem. An unreadable number is reported as such and skips the range
// test. Callers that only want to know whether the text is a number pass the full qint64 range;
// the range test then cannot fail, and why may be empty.
void Checker::CheckNumber(const TyaIniFile &ini, const QString &section, const QString &key, qint64 low,
                          qint64 high, const QString &why)
{
    if (!ini.valueExists(section, key))
        return;
    const QString text = ini.readString(section, key);
    qint64 value = 0;
    if (!TyaIniFile::parseInteger(text, value)) {
        Add(TyaRuleProblem::Warning, FRuleSet, section,
            QStringLiteral("%1=%2 is not a number; the default is used").arg(key, text));
        return;
    }
    if (value < low || value > high)
        Add(TyaRuleProblem::Warning, FRuleSet, section, QStringLiteral("%1=%2 %3").arg(key, text, why));
}

// A step without a section of its own passes without warnings, since the checks below ignore keys
// that do not exist. Unlike in rule files, an unknown key is reported here even when no known name
// is near, as the set of step keys is closed.
void Checker::CheckStep(const TyaIniFile &ini, const QString &step)
{
    const TyaIniFile::Section *section = ini.findSection(step);
    if (section) {
        for (const TyaIniFile::Key &key : section->keys) {
            if (!key.hasEquals || stepKeys().contains(key.name, Qt::CaseInsensitive))
                continue;
            const QString near = yNearestName(key.name, stepKeys());
            Add(TyaRuleProblem::Warning, FRuleSet, step,
                QStringLiteral("unknown key %1").arg(key.name) +
                    (near.isEmpty() ? QString() : QStringLiteral(" \u2014 did you mean %1?").arg(near)));
        }
    }
    for (const char *key : {"Output", "OutputLog", "CheckURL", "MultiMode", "UseCookie", "UseReferer", "UseHead",
                            "UseRedirects", "WriteToFile", "UseDecode", "NoSave", "JsonLines"})
        CheckNumber(ini, step, QLatin1String(key), LLONG_MIN, LLONG_MAX, QString());
    // ParseType is looked at only when RuleType is missing, so a step with both is judged by
    // RuleType. The values -1 and 0 name no page kind but give no warning.
    const QString typeKey = ini.valueExists(step, u"RuleType") ? QStringLiteral("RuleType") : QStringLiteral("ParseType");
    CheckNumber(ini, step, typeKey, -1, 6, QStringLiteral("is no page kind (1 to 6); the plain result parser is used"));
    CheckNumber(ini, step, QStringLiteral("ThreadCount"), 1, 64, QStringLiteral("is outside 1 to 64"));
    CheckNumber(ini, step, QStringLiteral("RetryCount"), 1, 20,
                QStringLiteral("is outside 1 to 20 (attempts per page)"));
    // The word "auto" is accepted in any case and with blanks around it; other values have to be
    // numbers.
    if (ini.valueExists(step, u"Render") &&
        ini.readString(step, u"Render").trimmed().compare(QLatin1String("auto"), Qt::CaseInsensitive) != 0)
        CheckNumber(ini, step, QStringLiteral("Render"), LLONG_MIN, LLONG_MAX, QString());
    CheckNumber(ini, step, QStringLiteral("RenderTimeout"), 1, 3600, QStringLiteral("is outside 1 to 3600 (seconds)"));
    CheckNumber(ini, step, QStringLiteral("RenderScroll"), 0, 1000, QStringLiteral("is outside 0 to 1000"));
    CheckNumber(ini, step, QStringLiteral("RenderPages"), 1, 64, QStringLiteral("is outside 1 to 64"));
    CheckNumber(ini, step, QStringLiteral("Depth"), -1, 100,
                QStringLiteral("is more than 100 repetitions of the step; it is capped at 100"));
    if (ini.valueExists(step, u"SaveFile")) {
        const QString written = ini.readString(step, u"SaveFile");
        // The test runs on the name after yReadIniString and yRulePath, while the message quotes
        // the text as written in the rule set.
        const QString name = yRulePath(yReadIniString(step, QStringLiteral("SaveFile"), FRuleSet, QString()));
        bool escapes = yPathHasDriveLetter(name);
        if (!escapes) {
            // Cleaning resolves inner ".." parts first: "a/../x.csv" becomes "x.csv" and passes,
            // "a/../../x.csv" becomes "../x.csv" and is refused. The slash in "../" lets a name
            // such as "..data/x.csv" through.
            const QString clean = QDir::cleanPath(name);
            escapes = yPathHasDrive(name) ? !clean.startsWith(FFolder + QLatin1Char('/'))
                                          : clean == QLatin1String("..") || clean.startsWith(QLatin1String("../"));
        }
        if (escapes)
            Add(TyaRuleProblem::Warning, FRuleSet, step,
                QStringLiteral("SaveFile=%1 would leave the output folder and is refused; the step's results go "
                               "to its default file in the output folder")
                    .arg(written));
    }
}

// Sets of folded names are gathered over the whole file first, because a section may be mentioned
// before or after the place where it stands. Only then are the sections judged one by one.
void Checker::CheckRuleFile(const QString &step, const QString &file)
{
    if (FCheckedFiles.contains(file))
        return;
    FCheckedFiles.insert(file);
    const auto ini = TyaIniFile::open(file);
    QSet<QString> referenced; // folded names any value mentions
    // Values are cut at commas, semicolons, bars, percent signs and blanks, so "%Price%,Title"
    // yields "price" and "title". A section named this way anywhere in the file is taken as the
    // rule's own and not as a misspelling.
    for (const TyaIniFile::Section &section : ini->sections())
        for (const TyaIniFile::Key &key : section.keys)
            for (const QString &part : key.value.split(QRegularExpression(QStringLiteral("[,;|%\\s]")),
                                                       Qt::SkipEmptyParts))
                referenced.insert(TyaIniFile::unquoteValue(part).toCaseFolded());
    QSet<QString> sectionNames;
    for (const TyaIniFile::Section &section : ini->sections())
        sectionNames.insert(section.name.toCaseFolded());

    // True when there is no [Start], or when its one line is Value=1. The content then does not
    // wait for a condition, and the ElementEnd warning below would have no ground.
    const bool startIsConstant = [&] {
        const TyaIniFile::Section *start = ini->findSection(u"Start");
        if (!start)
            return true;
        return start->keys.size() == 1 && start->keys.front().name.compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0
               && start->keys.front().value == QLatin1String("1");
    }();

    for (const TyaIniFile::Section &section : ini->sections()) {
        const QString &name = section.name;
        const bool elementEnd = name.startsWith(QLatin1String("ElementEnd-"), Qt::CaseInsensitive);
        const bool list = isListSection(name);
        CheckDuplicates(file, section, list);
        // Rules may have sections with names of their own, so an unknown name alone is no problem.
        // It is reported only if a known name is near and the file lacks that one: [TextStrt]
        // gives a warning without [TextStart] and none beside it.
        if (!elementEnd && !ruleItemNames().contains(name, Qt::CaseInsensitive) &&
            !referenced.contains(name.toCaseFolded())) {
            const QString near = yNearestName(name, ruleItemNames());
            if (!near.isEmpty() && !sectionNames.contains(near.toCaseFolded()))
                Add(TyaRuleProblem::Warning, file, name,
                    QStringLiteral("not a rule item the engine asks for \u2014 did you mean %1?").arg(near));
        }
        // Looks for sections such as [ElementEnd-div] with Name=End and no Check. The text after
        // the 11 characters of "ElementEnd-" is the element shown in the message.
        if (elementEnd) {
            const QString target = ini->readString(name, u"Name").trimmed();
            if (target.compare(QLatin1String("End"), Qt::CaseInsensitive) == 0 && !ini->valueExists(name, u"Check") &&
                !startIsConstant)
                Add(TyaRuleProblem::Warning, file, name,
                    QStringLiteral("ends the content at every </%1>, also before [Start] holds (then the page "
                                   "gives nothing): add Check=%Start%")
                        .arg(name.mid(11)));
        }
        // Stands before the jump below, so that list and ElementEnd sections have their @File
        // tested too.
        if (const QString listFile = ini->readString(name, u"@File"); !listFile.isEmpty()) {
            QString why;
            if (yResolveListFile(file, listFile, why).isEmpty())
                Add(TyaRuleProblem::Warning, file, name, why + QStringLiteral("; the section's own lines are used"));
        }
        if (list || elementEnd)
            continue;
        // A reserved key first keeps its place: the conditions after it are
        // joined (AND) to the caller's start value, false for the regions.
        if (!section.keys.isEmpty() && name.compare(QLatin1String("ItemCheck"), Qt::CaseInsensitive) != 0) {
            // The line is put together again because parse takes the whole text, name and value.
            const TyaConditionLine first = TyaConditionLine::parse(section.keys.front().name + QLatin1Char('=') +
                                                                   section.keys.front().value);
            // The first condition decides: joined with OR it still can hold.
            bool andJoined = false;
            // Without a comparison in the section andJoined stays false, so a section of reserved
            // keys alone gives no warning.
            for (const TyaIniFile::Key &key : section.keys) {
                const TyaConditionLine line = TyaConditionLine::parse(key.name + QLatin1Char('=') + key.value);
                if (line.kind == TyaConditionLine::Compare) {
                    andJoined = !line.orJoin;
                    break;
                }
            }
            if (first.kind == TyaConditionLine::Reserved && andJoined)
                Add(TyaRuleProblem::Warning, file, name,
                    QStringLiteral("starts with %1: the conditions after it start from false and never hold "
                                   "\u2014 put it after them")
                        .arg(section.keys.front().name));
        }
        for (const TyaIniFile::Key &key : section.keys) {
            // Also guards the front() call further down, which must not meet an empty name.
            if (!key.hasEquals || key.name.isEmpty())
                continue;
            // A key that begins with Sub refers to another section by its value, so the value is
            // looked up and the key itself is not compared with the known ones. An empty value is
            // passed over.
            if (key.name.startsWith(QLatin1String("Sub"), Qt::CaseInsensitive)) {
                const QString target = TyaIniFile::unquoteValue(key.value).trimmed();
                if (!target.isEmpty() && !sectionNames.contains(target.toCaseFolded()))
                    Add(TyaRuleProblem::Warning, file, name,
                        QStringLiteral("%1=%2 names a section the file does not have (the line is false)")
                            .arg(key.name, target));
                continue;
            }
            // Expansions, keys that begin with a digit, known keys and result parameters are
            // accepted. What is left is reported only with a near name to suggest; a key unlike
            // anything known passes in silence.
            if (key.name.startsWith(u'%') || key.name.front().isDigit() ||
                ruleKeys().contains(key.name, Qt::CaseInsensitive) || yResultParamId(key.name) != ypUnknown)
                continue;
            const QString near = yNearestName(key.name, ruleKeys());
            if (!near.isEmpty())
                Add(TyaRuleProblem::Warning, file, name,
                    QStringLiteral("%1 is no parameter or key the engine knows (the line compares an empty text) "
                                   "\u2014 did you mean %2?")
                        .arg(key.name, near));
        }
    }
    Q_UNUSED(step);
}

std::vector<TyaRuleProblem> Checker::Run()
{
    const auto ini = TyaIniFile::open(FRuleSet);
    // Nothing else can be checked without the file, so this is the one early return. A rule set
    // with no steps is an error too, but its sections and options are still examined.
    if (!ini->exists()) {
        Add(TyaRuleProblem::Error, FRuleSet, QString(), QStringLiteral("rule set not found"));
        return FProblems;
    }
    const QStringList steps = ini->keyNames(u"Rules");
    if (steps.isEmpty())
        Add(TyaRuleProblem::Error, FRuleSet, QStringLiteral("Rules"), QStringLiteral("the rule set lists no steps"));
    QStringList knownSections = {QStringLiteral("Options"), QStringLiteral("Rules")};
    knownSections << steps;
    for (const TyaIniFile::Section &section : ini->sections()) {
        // Every key counts here, so a step listed twice in [Rules] is reported as well.
        CheckDuplicates(FRuleSet, section, true);
        if (knownSections.contains(section.name, Qt::CaseInsensitive))
            continue;
        const QString near = yNearestName(section.name, knownSections);
        Add(TyaRuleProblem::Warning, FRuleSet, section.name,
            QStringLiteral("not a step of [Rules]; its keys are not read") +
                (near.isEmpty() ? QString() : QStringLiteral(" \u2014 did you mean %1?").arg(near)));
    }
    if (const TyaIniFile::Section *options = ini->findSection(u"Options"))
        for (const TyaIniFile::Key &key : options->keys)
            if (key.hasEquals && !optionKeys().contains(key.name, Qt::CaseInsensitive)) {
                const QString near = yNearestName(key.name, optionKeys());
                Add(TyaRuleProblem::Warning, FRuleSet, QStringLiteral("Options"),
                    QStringLiteral("unknown key %1").arg(key.name) +
                        (near.isEmpty() ? QString() : QStringLiteral(" \u2014 did you mean %1?").arg(near)));
            }
    // Pages are not fetched here, so whether the traditional joining hurts
    // cannot be told; that it is in use can.
    if (ini->readString(u"Options", u"StandardLinks").trimmed().isEmpty())
        Add(TyaRuleProblem::Info, FRuleSet, QStringLiteral("Options"),
            QStringLiteral("StandardLinks is not set: links are joined the traditional way (plain relative links "
                           "against the site's root); set StandardLinks=1 to resolve them as a browser does"));
    for (const QString &problem : yMissingStepRuleFiles(FRuleSet))
        Add(TyaRuleProblem::Error, FRuleSet, QStringLiteral("Rules"), problem);
    for (const QString &step : steps) {
        CheckStep(*ini, step);
        const QString file = yGetRuleFile(FRuleSet, step);
        // Rule files that are missing are left to yMissingStepRuleFiles above; here they are just
        // passed over.
        if (!file.isEmpty() && QFileInfo(file).isFile())
            CheckRuleFile(step, file);
    }
    return FProblems;
}

} // namespace

// Gives one line of text such as "warning: shop.ini [List]: unknown key Ouput"; the brackets are
// left out when the problem belongs to no section.
QString TyaRuleProblem::Line() const
{
    QString where = File;
    if (!Section.isEmpty())
        where += QStringLiteral(" [") + Section + QLatin1Char(']');
    const QString level = Level == Error ? QStringLiteral("error: ")
                          : Level == Info ? QStringLiteral("note: ")
                                          : QStringLiteral("warning: ");
    return level + where + QStringLiteral(": ") + Text;
}

std::vector<TyaRuleProblem> yCheckRuleSet(const QString &ruleSetFile)
{
    return Checker(ruleSetFile).Run();
}

// The worst problem decides: 2 with at least one error, 1 with warnings but no error, 0 for an
// empty list or one of notes only.
int yRuleCheckStatus(const std::vector<TyaRuleProblem> &problems)
{
    int status = 0;
    for (const TyaRuleProblem &p : problems)
        if (p.Level != TyaRuleProblem::Info)
            status = std::max(status, p.Level == TyaRuleProblem::Error ? 2 : 1);
    return status;
}

// Empty when the name is empty, already known or too far from all known names, so callers can use
// the result as the test for a likely misspelling.
QString yNearestName(const QString &name, const QStringList &known)
{
    if (name.isEmpty() || known.contains(name, Qt::CaseInsensitive))
        return QString();
    // Short names get less room, as two changes would turn them into almost anything: up to 4
    // letters one change is allowed, beyond that two. "ThreadCnt" still finds "ThreadCount" at
    // distance 2.
    const int limit = name.size() <= 4 ? 1 : 2;
    QString best;
    int bestDistance = limit + 1;
    for (const QString &k : known) {
        const int d = editDistance(name, k);
        // Strictly less, so on a tie the earlier name in the table stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

// The part after "ElementEnd-" is an element name and not from the table, so these sections get no
// suggestion.
QString yNearestRuleSection(const QString &name)
{
    if (name.startsWith(QLatin1String("ElementEnd-"), Qt::CaseInsensitive))
        return QString();
    return yNearestName(name, ruleItemNames());
}

// Leaves out the same kinds of key as CheckRuleFile does. Known rule keys need no test here,
// because yNearestName returns an empty text for them.
QString yNearestRuleKey(const QString &name)
{
    if (name.isEmpty() || name.startsWith(u'%') || name.front().isDigit() ||
        name.startsWith(QLatin1String("Sub"), Qt::CaseInsensitive) || yResultParamId(name) != ypUnknown)
        return QString();
    return yNearestName(name, ruleKeys());
}
