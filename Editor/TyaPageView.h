#pragma once
// "Page": the loaded page as a browser shows it, for pointing. A click on
// an element (links are not followed) reports the element by its tag name
// and its place among the elements of that name, which is its place in the
// page's source; the window answers with the conditions that select what
// was clicked, listed beside the page for the section the caret is in, and
// with the elements the rule takes text from, outlined.

#include "Editor/TyaPageMap.h"

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QWebEngineView;

class TyaPageView : public QWidget
{
    Q_OBJECT
public:
    explicit TyaPageView(QWidget *parent = nullptr);

    QWebEngineView *Web() const { return FWeb; }
    QListWidget *Offers() const { return FOffers; }
    QPushButton *UseButton() const { return FUse; }
    bool PageReady() const { return FReady; }

    // Shows the page (only when it differs from the one shown).
    void ShowPage(const QString &html, const QString &url);
    // The offers for section (empty: the caret is in no section).
    void ShowOffers(const QString &section, const std::vector<TyaPickCondition> &offers, const QString &picked);
    // Outlines these elements (tag name, ordinal) and nothing else.
    void Highlight(const std::vector<std::pair<QString, int>> &elements);
    // Chooses the offer at row (as a double click does).
    void UseOffer(int row);

    // The web engine's switches for this platform (before the application
    // object exists): no GPU under the offscreen platform, no sandbox as root.
    static void PrepareEngine();

Q_SIGNALS:
    void ElementPicked(const QString &name, int ordinal);
    void OfferChosen(const QStringList &lines);
    void PicksCleared();
    void Ready();

private:
    void OnConsole(const QString &message);
    void ApplyHighlight();

    QWebEngineView *FWeb;
    QLabel *FCaption;
    QListWidget *FOffers;
    QPushButton *FUse;
    QPushButton *FClear;
    QString FShown;
    bool FReady = false;
    std::vector<std::pair<QString, int>> FHighlight;
    std::vector<TyaPickCondition> FOfferList;
};
