#pragma once
// A token text that the parser keeps beyond the token (the current element
// and attribute names, the current and previous text). Most tokens are
// slices of the page being read, which stays unchanged while it is read:
// those are kept as views and cost nothing; anything else (a name the
// tokenizer lower-cased into its own buffer, a text set from outside) is
// copied into storage that is reused from token to token.

#include <QString>
#include <QStringView>

#include <cstring>
#include <utility>

class TyaTokenText
{
public:
    QStringView view() const { return FView; }
    QString toString() const
    {
        return FView.data() == FStorage.constData() && FView.size() == FStorage.size() ? FStorage
                                                                                       : FView.toString();
    }
    bool isEmpty() const { return FView.isEmpty(); }

    // page: the text the tokens are taken from.
    void assign(QStringView text, QStringView page)
    {
        const auto begin = reinterpret_cast<quintptr>(page.data());
        const auto at = reinterpret_cast<quintptr>(text.data());
        if (!text.isEmpty() && at >= begin &&
            at + quintptr(text.size()) * sizeof(QChar) <= begin + quintptr(page.size()) * sizeof(QChar)) {
            FView = text;
            return;
        }
        if (text.data() != FStorage.constData() || text.size() != FStorage.size()) {
            FStorage.resize(text.size());
            if (!text.isEmpty())
                std::memmove(FStorage.data(), text.data(), size_t(text.size()) * sizeof(QChar));
        }
        FView = FStorage;
    }
    void assign(const QString &text)
    {
        FStorage = text;
        FView = FStorage;
    }
    void clear() { FView = QStringView(); }
    // Views into storage stay valid: the buffers move with the storage.
    void swap(TyaTokenText &other)
    {
        std::swap(FView, other.FView);
        FStorage.swap(other.FStorage);
    }

private:
    QStringView FView;
    QString FStorage;
};
