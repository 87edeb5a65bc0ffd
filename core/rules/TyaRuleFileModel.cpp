/*
 * Builds rule items from a parsed INI file and shares the finished models by path. The constructor
 * makes an item for each section, collects the ElementEnd rules and then sorts the items that are
 * not Fixed. Open and DerivedOf both build outside their lock, so two threads may make the same
 * thing at once; Open then caches the later one, DerivedOf keeps the first.
 */
#include "core/rules/TyaRuleFileModel.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

QMutex cacheLock;

QHash<QString, std::shared_ptr<const TyaRuleFileModel>> &cache()
{
    static QHash<QString, std::shared_ptr<const TyaRuleFileModel>> c;
    return c;
}

} // namespace

TyaRuleFileModel::TyaRuleFileModel(std::shared_ptr<const TyaIniFile> ini)
    : FIni(std::move(ini))
{
    const QList<TyaIniFile::Section> &sections = FIni->sections();
    FSections.reserve(size_t(sections.size()));
    for (const TyaIniFile::Section &s : sections) {
        auto item = std::make_shared<TyaRuleItem>(s.name);
        item->SetItemList(FIni->sectionValues(s.name));
        // The "Or" key belongs to the section named by the line, so it is looked up in the whole
        // file; a missing key counts as true and gives 1. This happens before the item is stored
        // as const.
        for (TyaConditionLine &line : item->MutableConditions())
            if (line.kind == TyaConditionLine::SubItem)
                line.subOr = FIni->readBool(line.subName, u"Or", true) ? 1 : 0;
        FSections.push_back(Section{std::move(item), FIni->readBool(s.name, u"Fixed", false)});
        if (s.name.startsWith(QLatin1String("ElementEnd-"), Qt::CaseInsensitive)) {
            TyaElementEndRule rule;
            rule.section = s.name;
            // "ElementEnd-" has 11 characters, so "ElementEnd-td" leaves "td".
            rule.tag = s.name.mid(11);
            rule.name = FIni->readString(s.name, u"Name").trimmed();
            rule.check = TyaParamRef::make(FIni->readString(s.name, u"Check"));
            rule.value = FIni->readString(s.name, u"Value");
            FElementEndRules.push_back(std::move(rule));
        }
    }
    for (const Section &s : FSections)
        if (!s.fixed)
            FSortedItems.push_back(s.item);
    // Stable, so names that differ only in case keep their file order.
    std::stable_sort(FSortedItems.begin(), FSortedItems.end(), [](const auto &a, const auto &b) {
        return QStringView(a->ItemName()).compare(QStringView(b->ItemName()), Qt::CaseInsensitive) < 0;
    });
}

std::shared_ptr<const TyaRuleFileModel> TyaRuleFileModel::Open(const QString &path)
{
    std::shared_ptr<const TyaIniFile> ini = TyaIniFile::open(path);
    QMutexLocker lock(&cacheLock);
    auto it = cache().constFind(path);
    // Compares the INI objects by address. The cached model holds its own INI alive, so a new one
    // cannot turn up at the same address.
    if (it != cache().constEnd() && (*it)->Ini() == ini)
        return *it;
    lock.unlock();
    auto model = std::make_shared<const TyaRuleFileModel>(ini);
    lock.relock();
    // Tested before the insert, so the cache can reach 257 entries; the next insert empties it
    // first. Models still in use live on through their shared pointers.
    if (cache().size() > 256)
        cache().clear();
    cache().insert(path, model);
    return model;
}

std::shared_ptr<const void> TyaRuleFileModel::DerivedOf(DerivedKey kind,
                                                        const std::function<std::shared_ptr<const void>()> &make) const
{
    {
        std::lock_guard<std::mutex> lock(FDerivedLock);
        const auto it = FDerived.find(kind);
        if (it != FDerived.end())
            return it->second;
    }
    // Made outside the lock (it reads the file's sections); the first one
    // made is the one kept.
    std::shared_ptr<const void> made = make();
    // When another thread stored its result meanwhile, emplace leaves that one in place and
    // returns it, so callers with the same key share one object.
    std::lock_guard<std::mutex> lock(FDerivedLock);
    return FDerived.emplace(kind, std::move(made)).first->second;
}

void TyaRuleFileModel::ClearCache()
{
    QMutexLocker lock(&cacheLock);
    cache().clear();
}
