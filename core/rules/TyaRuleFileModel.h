#pragma once
// A rule file parsed into rule items once and shared: every section becomes
// a TyaRuleItem with its condition lines split, and "Sub" lines learn their
// section's "Or" key. Models are cached by the parsed INI file, which the INI
// layer re-reads when the file changes on disk, so a rule master that asks
// for the model at every page sees a changed file at the next page and
// splits nothing when it has not changed. Models are read-only and safe to
// share between threads.

#include "shared/TyaIniFile.h"

#include "core/rules/TyaElementEndRule.h"
#include "core/rules/TyaRuleItem.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>
#include <vector>

class TyaRuleFileModel
{
public:
    struct Section {
        std::shared_ptr<const TyaRuleItem> item; // the section as a rule item
        bool fixed = false;                      // key "Fixed" is true
    };

    // The model of the file as it is on disk now; a missing file gives an
    // empty model whose Ini()->exists() is false. Never null.
    static std::shared_ptr<const TyaRuleFileModel> Open(const QString &path);
    // Drops every cached model (tests).
    static void ClearCache();

    explicit TyaRuleFileModel(std::shared_ptr<const TyaIniFile> ini);

    const std::shared_ptr<const TyaIniFile> &Ini() const { return FIni; }
    // One per INI section, in file order.
    const std::vector<Section> &Sections() const { return FSections; }
    // The sections that are not Fixed, sorted as TyaRuleItemList keeps its
    // items (by name, ignoring case): a rule master takes them per page
    // without sorting again.
    const std::vector<std::shared_ptr<const TyaRuleItem>> &SortedItems() const { return FSortedItems; }
    // The "ElementEnd-<tag>" sections, in file order.
    const std::vector<TyaElementEndRule> &ElementEndRules() const { return FElementEndRules; }

    // What a reader derives from this file alone (one per type T), made by
    // make on first use and kept with the model, so a changed file gives a
    // new one and pages of an unchanged file read nothing again.
    template <class T>
    std::shared_ptr<const T> Derived(const std::function<std::shared_ptr<const T>()> &make) const
    {
        return std::static_pointer_cast<const T>(DerivedOf({typeid(T), typeid(void)}, [&] { return make(); }));
    }
    // The same, one per type T and reader class: what a reader derives from
    // the file and its own (fixed) view of it.
    template <class T>
    std::shared_ptr<const T> DerivedFor(std::type_index reader,
                                        const std::function<std::shared_ptr<const T>()> &make) const
    {
        return std::static_pointer_cast<const T>(DerivedOf({typeid(T), reader}, [&] { return make(); }));
    }

private:
    using DerivedKey = std::pair<std::type_index, std::type_index>;
    std::shared_ptr<const void> DerivedOf(DerivedKey kind,
                                          const std::function<std::shared_ptr<const void>()> &make) const;

    std::shared_ptr<const TyaIniFile> FIni;
    std::vector<Section> FSections;
    std::vector<std::shared_ptr<const TyaRuleItem>> FSortedItems;
    std::vector<TyaElementEndRule> FElementEndRules;
    mutable std::mutex FDerivedLock;
    mutable std::map<DerivedKey, std::shared_ptr<const void>> FDerived;
};
